// Key sounds: WAVE resources of the program, played asynchronously.
//
// Even with SND_ASYNC, PlaySoundW takes milliseconds before it returns (it
// finds, loads and opens the sound first), and the low-level keyboard hook
// that asks for the sounds must return promptly. So the calls are made on a
// thread of their own: Play only hands the sound over (KeySoundSlot) and wakes
// that thread when it may be asleep, and never waits for it.
#pragma once

#include <windows.h>

#include "key_sound_slot.h"

namespace keyboard_tester {

class KeySoundPlayer {
public:
    explicit KeySoundPlayer(HINSTANCE instance);
    ~KeySoundPlayer();
    KeySoundPlayer(const KeySoundPlayer&) = delete;
    KeySoundPlayer& operator=(const KeySoundPlayer&) = delete;

    // Has PlaySoundW(soundId, instance, SND_RESOURCE | SND_NODEFAULT |
    // SND_ASYNC) called on the sound thread. A sound asked for while the
    // thread is still starting the previous one replaces it; a new sound cuts
    // the playing one short anyway.
    void Play(int soundId);

private:
    static DWORD WINAPI SoundThread(LPVOID self);

    HINSTANCE instance_;
    KeySoundSlot slot_;
    HANDLE wake_ = nullptr;    // auto-reset event: a sound is waiting, or stop
    HANDLE thread_ = nullptr;
    volatile LONG stop_ = 0;
};

}  // namespace keyboard_tester
