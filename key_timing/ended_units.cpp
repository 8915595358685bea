/*
 * Keeps an ended unit's results in two steps: the tally and gaps are copied at once, and the rate
 * is read from the copy when Pending first returns that slot.
 */
#include "ended_units.h"

namespace keyboard_tester {

EndedUnits::EndedUnits()
    : gaps_(std::make_unique<KeyGaps[]>(kMaxPending)), lastTested_(std::make_unique<KeyTiming>()) {}

void EndedUnits::UnitEnding(const KeyTiming& timing, int32_t layout) {
    // With 8 units pending, a ninth overwrites slot 7 and pending_ stays 8.
    const int slot = pending_ < kMaxPending ? pending_++ : kMaxPending - 1;
    EndedUnit& ended = slots_[slot];
    ended.tally = TallyCounts(timing);
    ended.layout = layout;
    gaps_[slot] = timing.gaps();
    // A reused slot may still say true, and Pending would then skip reading the new unit's rate.
    ended.rateRead = false;
    if (!slots_[slot].tally.anythingTested()) return;
    *lastTested_ = timing;
    lastTestedLayout_ = layout;
    anyTested_ = true;
}

const EndedUnit& EndedUnits::Pending(int i) {
    EndedUnit& ended = slots_[i];
    if (!ended.rateRead) {
        ReadUnitRate(ended.tally, gaps_[i]);
        ended.rateRead = true;
    }
    return ended;
}

EndedUnits::Reported EndedUnits::ReportAtClose(const KeyTiming& current, int32_t layout) const {
    if (TallyCounts(current).anythingTested() || !anyTested_) return Reported{current, layout, true};
    return Reported{*lastTested_, lastTestedLayout_, false};
}

}  // namespace keyboard_tester
