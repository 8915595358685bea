// The Report rate window's files and messages: the common file boxes for CSV
// logs and pictures, a whole text file written at once, and the message box
// captioned "<program> report rate".
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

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

// `text` as the clipboard's Unicode text.
void CopyToClipboard(HWND owner, const std::wstring& text);

}  // namespace mouse_tester
