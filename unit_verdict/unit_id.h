// The unit's ID: a serial number typed into the Unit box or scanned (a barcode
// scanner types like a keyboard, often with a Tab or Enter after the code),
// or given with `/unit`. Portable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace unit_verdict {

// The longest ID kept, in characters (code points); the Unit box takes no more.
inline constexpr std::size_t kMaxUnitIdChars = 64;

// The ID as it goes into the ledger, from UTF-8 text as typed: control
// characters (C0, DEL, C1, the scanner's Tab, CR and LF among them) and bytes
// that are not UTF-8 are removed, white space is trimmed at both ends (the
// space, no-break space and ideographic space too), and the rest is cut after
// kMaxUnitIdChars characters. Spaces inside the ID are kept. "" when nothing
// is left: a unit without an ID.
std::string CleanUnitId(std::string_view typed);

// How a scanner types: a keyboard-wedge scanner sends a whole code in tens
// of milliseconds, a character every 1 to 10 ms (a key press and release
// per character, a USB poll or two each), while a person types 100 ms or
// more apart. Characters that come at most kScanGapMs after one another, at
// least kScanMinChars of them, are a scan; one kScanPauseMs after its last
// character is complete even without a suffix (Tab, Enter). A paste of
// kScanMinChars or more characters at once counts as a scan.
inline constexpr int kScanGapMs = 25;
inline constexpr int kScanMinChars = 4;
inline constexpr int kScanPauseMs = 150;

// The IDs of units tested one after another, so that each unit's ledger row
// gets that unit's ID in either order of the operator's: scan the next ID,
// then "Next unit"; or "Next unit", then scan.
// - Until the unit's first key is tested, the unit's ID is what the Unit box
//   shows.
// - An ID entered once keys of the unit were tested is the next unit's: the
//   unit keeps its own. A unit that had no ID when its test began takes it
//   (it was scanned late).
// - An ID entered late is frozen once it is complete: Enter, Tab, a
//   deliberate move to another control of the window (the window tells),
//   or a scan's pause (Poll). The box losing the focus to another window
//   freezes nothing: a half-typed ID stays open. From then on the box holds
//   the next unit's.
// - The ID of the unit under test, once frozen, is shown (Frozen, unitId)
//   and can be corrected (Correct) from its own box, never from the Unit
//   box: the next unit's ID stays as it is.
// - A unit ends with its ID; the next unit starts with what the box shows.
//   When the box still shows the ended unit's ID (as first entered, before a
//   correction, too), "Next unit" empties it.
// Both tools follow this one rule. Times are performance-counter ticks.
class UnitIdFlow {
public:
    explicit UnitIdFlow(int64_t ticksPerSecond = 10'000'000) : ticksPerMs_(std::max<int64_t>(1, ticksPerSecond / 1000)) {}

    // The box's text, as typed, scanned or set, at `ticks`; `unitTested`:
    // keys (buttons, motion) of the unit under test have been tested.
    void BoxChanged(std::string_view typed, bool unitTested, int64_t ticks);
    // The box's text is complete: a late ID is the unit's for good.
    void Complete();
    // Ten times a second or so: a scan that paused is complete. True when
    // this froze the unit's ID (the window then selects the box's text, so
    // that the next scan replaces it).
    bool Poll(int64_t ticks);
    // The ID of the unit under test corrected, from its own box (complete:
    // Enter, Tab, a deliberate move away); it is frozen. An empty correction
    // changes nothing.
    void Correct(std::string_view typed);
    // The unit under test ends: its ID.
    std::string EndUnit();
    // The ID of the unit under test.
    const std::string& unitId() const { return unit_; }
    // Whether the unit's ID is frozen: the box no longer changes it.
    bool Frozen(bool unitTested) const { return !unit_.empty() && (frozen_ || (unitTested && !late_)); }
    // Whether the box shows the ID of the unit that ended last.
    bool BoxShowsEndedUnit() const { return !box_.empty() && (box_ == ended_ || box_ == endedAsEntered_); }

private:
    int64_t ticksPerMs_;
    std::string box_;   // cleaned
    std::string unit_;  // the unit under test's
    std::string asEntered_;  // the unit's ID before any correction
    std::string ended_, endedAsEntered_;
    bool late_ = false;    // the unit had no ID when its test began
    bool frozen_ = false;  // completed, scanned or corrected once its test began
    // The scan being typed: its characters so far, all at a scanner's pace.
    int64_t lastChangeTicks_ = 0;
    std::size_t boxChars_ = 0;
    int scanChars_ = 0;  // characters of the scan being typed; 0 when none
    bool boxIsUnits_ = false;  // the last change went to the unit under test
};

}  // namespace unit_verdict
