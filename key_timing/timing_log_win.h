// Timing logs on Windows: the Keyboard timing window's "Save timing log..."
// and "Open timing log...", and `/load-timing` at start. The text is
// key_log.h's; a file is written only when the user saves one.
#pragma once

#include <string>

#include "key_gaps.h"

namespace keyboard_tester {

inline constexpr wchar_t kTimingLogFilter[] = L"Timing log (*.csv)\0*.csv\0All files (*.*)\0*.*\0";

// Writes the kept presses to `path`, whole or not at all; "" on success,
// else why not.
std::wstring SaveTimingLogFile(const std::wstring& path, const KeyGaps& gaps);

// Replaces the kept presses by the log at `path`; "" on success, else what
// is wrong (the presses are then cleared).
std::wstring OpenTimingLogFile(const std::wstring& path, KeyGaps& gaps);

}  // namespace keyboard_tester
