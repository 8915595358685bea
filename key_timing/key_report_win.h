// The key report on Windows: the text as of now, the clipboard, and files
// written whole or not at all.
#pragma once

#include <windows.h>

#include <string>

#include "key_profile.h"
#include "key_timing.h"

namespace keyboard_tester {

// The report with the local date and time and the counter read now.
std::string CurrentKeyReport(const KeyTiming& timing, int32_t layout, const KeyProfile& profile,
                             const std::string& unit);

// The report as Unicode text on the clipboard; false when it is not there.
bool CopyReportToClipboard(HWND owner, const std::string& report);

// Writes the UTF-8 text to a temporary file beside `path` and renames it to
// `path`, so that no half-written report is ever left there. False when any
// step failed (the temporary file is then removed); GetLastError then tells
// the failed step's reason.
bool WriteReportFile(const std::wstring& path, const std::string& report);

// The system's text for an error code, one line ("Access denied."); the code
// in hexadecimal when the system has none.
std::wstring SystemErrorText(DWORD error);

// Whether a report can be written to `path` later: a temporary file beside it
// can be created (and is removed at once), and `path` is no folder.
bool CanWriteReportFile(const std::wstring& path);

}  // namespace keyboard_tester
