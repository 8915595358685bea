// Units as they end. A start or restart ends the unit under test, also from
// inside the keyboard hook (the Ctrl+Space restart); the window records the
// ended units (their ledger rows) later, outside the hook. The report at
// close describes the unit that the exit code judges: the last unit in which
// anything was tested, which need not be the one under test (after "Next
// unit", the unit under test may have nothing tested). Portable; after
// construction nothing here allocates.
#pragma once

#include <cstdint>
#include <memory>

#include "key_profile.h"
#include "key_timing.h"

namespace keyboard_tester {

struct EndedUnit {
    KeyUnitTally tally;
    int32_t layout = 0;
    bool rateRead = false;  // tally.rate and tally.chords are read
};

class EndedUnits {
public:
    EndedUnits();

    // The unit under test ends with `timing` on `layout`, before the
    // statistics are cleared. Called from the hook too: copies only.
    void UnitEnding(const KeyTiming& timing, int32_t layout);

    // The units ended and not yet recorded, oldest first. More than
    // kMaxPending between two records cannot happen by hand; the last slot
    // is then reused.
    static constexpr int kMaxPending = 8;
    int pending() const { return pending_; }
    // The unit's tally, its report rate read (outside the hook) on first use.
    const EndedUnit& Pending(int i);
    void ClearPending() { pending_ = 0; }

    // The statistics the report at close describes: those of the unit under
    // test (`current` on `layout`) when anything was tested in it, else those
    // of the last ended unit in which anything was tested, else `current`.
    struct Reported {
        const KeyTiming& timing;
        int32_t layout;
        bool unitUnderTest;  // false: an ended unit's
    };
    Reported ReportAtClose(const KeyTiming& current, int32_t layout) const;

private:
    EndedUnit slots_[kMaxPending];
    // Each slot's gaps, copied in the hook; the rate is read from them later.
    // Large: made once.
    std::unique_ptr<KeyGaps[]> gaps_;
    int pending_ = 0;
    std::unique_ptr<KeyTiming> lastTested_;  // large: made once, copied into
    int32_t lastTestedLayout_ = 0;
    bool anyTested_ = false;
};

}  // namespace keyboard_tester
