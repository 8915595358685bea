#include "key_gaps.h"

#include <algorithm>
#include <iterator>

namespace keyboard_tester {

void KeyGaps::SetFrequency(int64_t frequency) {
    frequency_ = frequency > 0 ? frequency : 1000;
    maxGapTicks_ = frequency_ * kRateGapMaxUs / 1000000;
    queuedTicks_ = std::max<int64_t>(1, frequency_ * kQueuedUs / 1000000);
}

void KeyGaps::Reset() {
    const int64_t frequency = frequency_;
    // Keeps the hook's state (the last call's end): a reset inside a call
    // must not make the next queued call look on time.
    const int64_t lastExit = lastExit_, callTicks = callTicks_, anchor = anchorTicks_;
    const bool haveExit = haveExit_, queued = queued_;
    havePress_ = false;
    lastKey_ = -1;
    lastTicks_ = 0;
    lastSystemMs_ = 0;
    presses_ = heldBack_ = 0;
    SetFrequency(frequency);
    lastExit_ = lastExit, callTicks_ = callTicks, anchorTicks_ = anchor;
    haveExit_ = haveExit, queued_ = queued;
}

PressStamp KeyGaps::Stamp(int i) const {
    const int count = stampCount();
    const uint32_t first = presses_ - static_cast<uint32_t>(count);
    PressStamp s = ring_[(first + static_cast<uint32_t>(i)) % kPressRing];
    if (i == 0 && first != 0) s.flags = static_cast<uint8_t>((s.flags & ~kPressSameKey) | kPressAfterBreak);
    return s;
}

}  // namespace keyboard_tester
