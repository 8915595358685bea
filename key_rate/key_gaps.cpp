#include "key_gaps.h"

#include <algorithm>
#include <iterator>

namespace keyboard_tester {

void KeyGaps::SetFrequency(int64_t frequency) {
    if (frequency <= 0) frequency = 1000;
    // Rounded up, so that a whole number of microseconds in ticks comes out
    // whole, not a microsecond short.
    const auto f = static_cast<uint64_t>(frequency);
    usScale_ = ((uint64_t{1000000} << 32) + f - 1) / f;
    maxGapTicks_ = frequency * kRateGapMaxUs / 1000000;
}

void KeyGaps::Reset() {
    havePress_ = false;
    lastKey_ = -1;
    lastTicks_ = 0;
    lastSystemMs_ = 0;
    recorded_ = rateGaps_ = heldBack_ = chordsClosed_ = 0;
    open_ = ChordGaps{};
    std::fill(std::begin(folded_), std::end(folded_), 0u);
    std::fill(std::begin(shortGaps_), std::end(shortGaps_), 0u);
}

int KeyGaps::chordCount() const {
    const int closed = static_cast<int>(std::min<uint32_t>(chordsClosed_, kChordRingSize));
    return closed + (open_.presses >= 2 ? 1 : 0);
}

ChordGaps KeyGaps::Chord(int i) const {
    const int closed = static_cast<int>(std::min<uint32_t>(chordsClosed_, kChordRingSize));
    if (i >= closed) return open_;
    const uint32_t first = chordsClosed_ - static_cast<uint32_t>(closed);
    return ring_[(first + static_cast<uint32_t>(i)) % kChordRingSize];
}

}  // namespace keyboard_tester
