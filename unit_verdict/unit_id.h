// The unit's ID: a serial number typed into the Unit box or scanned (a barcode
// scanner types like a keyboard, often with a Tab or Enter after the code),
// or given with `/unit`. Portable.
#pragma once

#include <cstddef>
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

// The IDs of units tested one after another, so that each unit's ledger row
// gets that unit's ID in either order of the operator's: scan the next ID,
// then "Next unit"; or "Next unit", then scan.
// - Until the unit's first key is tested, the unit's ID is what the Unit box
//   shows.
// - An ID entered once keys of the unit were tested is the next unit's: the
//   unit keeps its own. A unit that had no ID when its test began takes it
//   (it was scanned late).
// - An ID entered late is frozen once it is complete (Enter, Tab, the box
//   losing the focus): from then on the box holds the next unit's.
// - A unit ends with its ID; the next unit starts with what the box shows.
//   When the box still shows the ended unit's ID, "Next unit" empties it.
// Both tools follow this one rule.
class UnitIdFlow {
public:
    // The box's text, as typed, scanned or set; `unitTested`: keys (buttons,
    // motion) of the unit under test have been tested.
    void BoxChanged(std::string_view typed, bool unitTested);
    // The box's text is complete: a late ID is the unit's for good.
    void Complete();
    // The unit under test ends: its ID.
    std::string EndUnit();
    // The ID of the unit under test.
    const std::string& unitId() const { return unit_; }
    // Whether the box shows the ID of the unit that ended last.
    bool BoxShowsEndedUnit() const { return !box_.empty() && box_ == ended_; }

private:
    std::string box_;   // cleaned
    std::string unit_;  // the unit under test's
    std::string ended_;
    bool scannedLate_ = false;  // the unit had no ID when its test began
};

}  // namespace unit_verdict
