/*
 * Wraps the system's file dialogs and warning box for the window's panels, and writes a control's
 * text only when it changes. The file and message boxes are modal: each call returns once the user
 * has closed the box.
 */
#include "key_timing_panel_win.h"

#include <commdlg.h>

#include <iterator>

#include "data_exchange.h"
#include "dialog.h"

namespace keyboard_tester {

bool ChooseFile(HWND owner, FileDialog kind, const wchar_t* filter, wchar_t (&path)[MAX_PATH]) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    // The buffer is read as the suggested name and then receives the chosen path, so it must hold
    // a terminated string on entry.
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (kind == FileDialog::kOpen) {
        ofn.Flags |= OFN_FILEMUSTEXIST;
        return GetOpenFileNameW(&ofn) != FALSE;
    }
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    return GetSaveFileNameW(&ofn) != FALSE;
}

void ShowMessage(HWND owner, const wchar_t* text) {
    const std::wstring title = dialogkit::ExecutableBaseName();
    MessageBoxW(owner, text, title.c_str(), MB_OK | MB_ICONWARNING);
}

void SetTextIfChanged(HWND dialog, int id, const std::wstring& text) {
    // Up to 511 characters are read back; a longer text counts as changed and is set again.
    wchar_t shown[512];
    GetDlgItemTextW(dialog, id, shown, static_cast<int>(std::size(shown)));
    if (text != shown) SetDlgItemTextW(dialog, id, text.c_str());
}

}  // namespace keyboard_tester
