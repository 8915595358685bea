#include "key_sound_slot.h"

namespace keyboard_tester {

bool KeySoundSlot::Put(int soundId, int64_t askedAt) {
    askedAt_.store(askedAt, std::memory_order_relaxed);
    // An empty slot means the thread has taken everything before: it is idle
    // or about to look once more, and needs a wake-up. A full slot means a
    // wake-up is already on its way.
    return pending_.exchange(soundId, std::memory_order_acq_rel) == 0;
}

int KeySoundSlot::Take(int64_t* askedAt) {
    const int soundId = pending_.exchange(0, std::memory_order_acq_rel);
    if (askedAt != nullptr) *askedAt = askedAt_.load(std::memory_order_relaxed);
    return soundId;
}

}  // namespace keyboard_tester
