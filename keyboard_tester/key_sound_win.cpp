#include "key_sound_win.h"

#include <mmsystem.h>

#include "hook_timing_win.h"

namespace keyboard_tester {

namespace {

void PlayResourceSound(HINSTANCE instance, int soundId) {
    // No default sound when the resource is missing.
    PlaySoundW(MAKEINTRESOURCEW(soundId), instance, SND_RESOURCE | SND_NODEFAULT | SND_ASYNC);
}

}  // namespace

KeySoundPlayer::KeySoundPlayer(HINSTANCE instance) : instance_(instance) {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake_ != nullptr) thread_ = CreateThread(nullptr, 0, &KeySoundPlayer::SoundThread, this, 0, nullptr);
}

KeySoundPlayer::~KeySoundPlayer() {
    if (thread_ != nullptr) {
        InterlockedExchange(&stop_, 1);
        SetEvent(wake_);
        // The thread only ever waits for the event or for PlaySoundW.
        WaitForSingleObject(thread_, 2000);
        CloseHandle(thread_);
    }
    if (wake_ != nullptr) CloseHandle(wake_);
}

void KeySoundPlayer::Play(int soundId) {
    SoundTimer timer;
    if (thread_ == nullptr) {
        // No thread could be started: play from here, late rather than never.
        PlayResourceSound(instance_, soundId);
        return;
    }
    if (slot_.Put(soundId, HookEntryTicks())) SetEvent(wake_);
}

DWORD WINAPI KeySoundPlayer::SoundThread(LPVOID param) {
    auto* self = static_cast<KeySoundPlayer*>(param);
    RunKeySoundLoop(
        self->slot_,
        [self] {
            return WaitForSingleObject(self->wake_, INFINITE) == WAIT_OBJECT_0 &&
                   InterlockedCompareExchange(&self->stop_, 0, 0) == 0;
        },
        [self](int soundId, int64_t askedAt) {
            PlayResourceSound(self->instance_, soundId);
            if (askedAt != 0) RecordTiming(TimedStep::SoundLatency, NowTicks() - askedAt);
        });
    return 0;
}

}  // namespace keyboard_tester
