// Key sounds: the program's WAVE resources, started on a thread of their own.
//
// The low-level keyboard hook that asks for the sounds must return promptly,
// and even with SND_ASYNC, PlaySoundW takes milliseconds before it returns (it
// finds, loads and opens the sound each time). So the sound thread reads every
// clip once, opens one output device once (waveOut, in the clips' format) and
// starts a key's sound by handing the device that clip's ready buffer; the
// latest key's sound replaces one still playing. The hook only hands the sound
// over (KeySoundSlot) and wakes the thread when it may be asleep; without an
// output device it does nothing at all.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "key_sound_slot.h"
#include "key_table.h"

namespace keyboard_tester {

class KeySoundPlayer {
public:
    explicit KeySoundPlayer(HINSTANCE instance);
    ~KeySoundPlayer();
    KeySoundPlayer(const KeySoundPlayer&) = delete;
    KeySoundPlayer& operator=(const KeySoundPlayer&) = delete;

    // Hook side: has the sound thread start soundId (a WAVE resource) in place
    // of whatever plays; nothing while no output device is open.
    void Play(int soundId);
    // Looks for an output device again if none is open (the sound option has
    // been switched on).
    void CheckDevice();

private:
    struct Clip {
        std::vector<char> samples;
        WAVEHDR header{};
    };

    static DWORD WINAPI SoundThread(LPVOID self);
    // On the sound thread.
    void ReadClips();
    void OpenDevice();
    void CloseDevice();
    void Start(int soundId, int64_t askedAt);

    HINSTANCE instance_;
    KeySoundSlot slot_;
    HANDLE wake_ = nullptr;  // auto-reset event: a sound waits, a device check, or stop
    HANDLE thread_ = nullptr;
    volatile LONG stop_ = 0;
    volatile LONG checkDevice_ = 0;
    volatile LONG deviceOpen_ = 0;  // read by the hook

    // Owned by the sound thread.
    Clip clips_[keymap::kSoundCount];
    WAVEFORMATEX format_{};
    bool haveFormat_ = false;
    HWAVEOUT device_ = nullptr;
};

}  // namespace keyboard_tester
