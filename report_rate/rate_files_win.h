// The Report rate window's files and messages: the common file boxes for CSV
// logs and pictures, a whole text file written at once, and the message box
// captioned "<program> report rate".
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "raw_report.h"

namespace mouse_tester {

// The file's name without its folder.
std::wstring FileNameOf(const std::wstring& path);

// A warning in a message box captioned "Trackmere report rate".
void ShowRateMessage(HWND owner, const std::wstring& text);

// The common file box's fields for a CSV log: `path` (MAX_PATH characters)
// is where the box starts and what it fills in.
OPENFILENAMEW CsvLogBox(HWND owner, wchar_t* path, const wchar_t* title, DWORD flags);
// The same for a PNG picture, to be saved.
OPENFILENAMEW PngPictureBox(HWND owner, wchar_t* path, const wchar_t* title);

// The whole of `text` to `path`; false when the file cannot be written.
bool WriteFileText(const std::wstring& path, const std::string& text);

// Asks where, then writes `reports` of the device as a CSV log; the status
// line's text for what was saved, empty when nothing was (cancelled, or
// said in a message box).
std::string SaveCsvLog(HWND owner, const std::string& deviceName, int cpi, const std::vector<RawReport>& reports,
                       int64_t frequency);

// `text` as the clipboard's Unicode text.
void CopyToClipboard(HWND owner, const std::wstring& text);

}  // namespace mouse_tester
