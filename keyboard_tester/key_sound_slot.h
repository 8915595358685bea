// The hand-over of key sounds from the keyboard hook to the sound thread.
//
// The hook only records the latest sound asked for and, when no wake-up is on
// its way to the sound thread yet, wakes it; it never waits. The thread starts
// what it finds. A sound asked for while the thread is busy starting another
// replaces any that is still waiting, so the latest key wins; and once the
// thread is idle again, nothing asked for is left unplayed.
#pragma once

#include <atomic>
#include <cstdint>

namespace keyboard_tester {

class KeySoundSlot {
public:
    // Hook side. soundId is not 0; askedAt is the caller's clock (ticks).
    // True when the caller must wake the sound thread.
    bool Put(int soundId, int64_t askedAt);
    // Sound thread side: the sound to start now, 0 when none waits. askedAt,
    // when given, receives the time the sound was asked for.
    int Take(int64_t* askedAt = nullptr);

private:
    std::atomic<int> pending_{0};
    std::atomic<int64_t> askedAt_{0};
};

// The sound thread's loop: `wait()` blocks until woken and returns false when
// the thread is to end; after each wake-up every waiting sound is started with
// `play(soundId, askedAt)` until the slot is empty.
template <class Wait, class Play>
void RunKeySoundLoop(KeySoundSlot& slot, Wait&& wait, Play&& play) {
    while (wait()) {
        int64_t askedAt = 0;
        while (const int soundId = slot.Take(&askedAt)) play(soundId, askedAt);
    }
}

}  // namespace keyboard_tester
