#include "key_sound_win.h"

#include <mmsystem.h>

#include "hook_timing_win.h"

namespace keyboard_tester {

void KeySoundPlayer::Play(int soundId) {
    SoundTimer timer;
    // No default sound when the resource is missing; the call returns at once.
    PlaySoundW(MAKEINTRESOURCEW(soundId), instance_, SND_RESOURCE | SND_NODEFAULT | SND_ASYNC);
}

}  // namespace keyboard_tester
