// Timing logs: the presses the reading has kept, in a file the user saves
// and opens again ("Save timing log...", "Open timing log...", `/load-timing`).
// The format, documented in the README:
//
//     press_us,key,held
//     0,1,0
//     58971,2,1
//
// one key press a line, in time order: its time in whole microseconds since
// the first press, a key number that tells only whether the press is of the
// key pressed before (the same number) or of another (the other of 1 and 2),
// and how many other keys were down. Nothing names a key, so a log keeps no
// text that was typed. Logs from elsewhere may number keys 1 to 65535; only
// equality with the press before is read. Portable.
#pragma once

#include <string>

#include "key_gaps.h"

namespace keyboard_tester {

inline constexpr const char* kTimingLogHeader = "press_us,key,held";

// The kept presses as a log (lines end in CRLF); only the header when none.
std::string TimingLogText(const KeyGaps& gaps);

// Replaces what `gaps` holds by the log's presses. False, with the line and
// what is wrong with it in `error`, when the text is no timing log; `gaps`
// is then left empty.
bool LoadTimingLog(const std::string& text, KeyGaps& gaps, std::string* error);

}  // namespace keyboard_tester
