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

}  // namespace unit_verdict
