// A window's size and place remembered per user for the next start
// (window_place.h holds the saved text and how it is fitted to the screens).
//
// Where: the registry value `<window>` (REG_SZ) under
// HKEY_CURRENT_USER\Software\<maker>\<program>, as Windows programs keep
// their settings; when that key cannot be written (a locked-down account),
// the INI file `<program>.ini` next to the program, section [<window>], key
// Place. Reading takes the registry's value, else the INI file's.
//
//   dialogkit::WindowPlaceStore place(L"Lumivex", L"Trackmere", L"Report rate");
//   // OnInitDialog, after the layout's Capture:
//   dialogkit::RestoreWindowPlace(hwnd(), place, layout.minimumWindow());
//   // WM_DESTROY (the window closes; never on a key or a timer):
//   dialogkit::SaveWindowPlace(hwnd(), place);
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "window_place.h"

namespace dialogkit {

class WindowPlaceStore {
public:
    enum class Where { kRegistry, kIniFile, kNowhere };

    WindowPlaceStore(std::wstring maker, std::wstring program, std::wstring window);

    std::optional<WindowPlace> Load() const;
    Where Save(const WindowPlace& place) const;

    std::wstring registryKey() const { return L"Software\\" + maker_ + L"\\" + program_; }
    // `<program>.ini` in the program's folder.
    std::wstring iniPath() const;

private:
    std::wstring maker_, program_, window_;
};

// Moves `window` (not yet shown, or shown) to its saved place fitted to the
// screens there are now, maximised if it was; false when nothing was saved.
bool RestoreWindowPlace(HWND window, const WindowPlaceStore& store, LayoutSize minimum);
// Saves `window`'s normal place and whether it is maximised.
WindowPlaceStore::Where SaveWindowPlace(HWND window, const WindowPlaceStore& store);

}  // namespace dialogkit
