// Key sounds: WAVE resources of the program, played asynchronously.
#pragma once

#include <windows.h>

namespace keyboard_tester {

class KeySoundPlayer {
public:
    explicit KeySoundPlayer(HINSTANCE instance) : instance_(instance) {}
    KeySoundPlayer(const KeySoundPlayer&) = delete;
    KeySoundPlayer& operator=(const KeySoundPlayer&) = delete;

    // PlaySoundW(soundId, instance, SND_RESOURCE | SND_NODEFAULT | SND_ASYNC).
    void Play(int soundId);

private:
    HINSTANCE instance_;
};

}  // namespace keyboard_tester
