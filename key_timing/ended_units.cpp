/*
 * Queues the tally of each ended unit and keeps a full copy of the last tested unit's statistics
 * for the report.
 */
#include "ended_units.h"

namespace keyboard_tester {

EndedUnits::EndedUnits() : lastTested_(std::make_unique<KeyTiming>()) {}

void EndedUnits::UnitEnding(const KeyTiming& timing, int32_t layout) {
    const int slot = pending_ < kMaxPending ? pending_++ : kMaxPending - 1;
    slots_[slot] = EndedUnit{TallyUnit(timing), layout};
    if (!slots_[slot].tally.anythingTested()) return;
    *lastTested_ = timing;
    lastTestedLayout_ = layout;
    anyTested_ = true;
}

// The result refers to `current` or to lastTested_, so it must not outlive either.
EndedUnits::Reported EndedUnits::ReportAtClose(const KeyTiming& current, int32_t layout) const {
    if (TallyUnit(current).anythingTested() || !anyTested_) return Reported{current, layout, true};
    return Reported{*lastTested_, lastTestedLayout_, false};
}

}  // namespace keyboard_tester
