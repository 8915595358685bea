/*
 * Keeps a window's place per user and applies it to a live window. Saving reads the window's
 * placement, shifts it from workspace to screen coordinates and writes the text to the registry,
 * or to the INI file when that fails. Restoring goes the other way: the place is fitted to the
 * current work areas in screen coordinates and then shifted back. Both directions must use the
 * same offset, or the window would creep by the taskbar's width from one start to the next.
 */
#include "window_place_win.h"

#include <vector>

#include "data_exchange.h"

namespace dialogkit {

namespace {

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        auto* list = reinterpret_cast<std::vector<LayoutRect>*>(areas);
        const LayoutRect area{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
        // The primary monitor first.
        if (info.dwFlags & MONITORINFOF_PRIMARY) {
            list->insert(list->begin(), area);
        } else {
            list->push_back(area);
        }
    }
    // Going on after a monitor that gave no information keeps the others in the list.
    return TRUE;
}

// GetWindowPlacement's normal place is in workspace coordinates: relative to
// the primary monitor's work area, which differs from the screen's origin
// when the taskbar sits at the left or top. The offset from one to the other.
POINT WorkspaceOffset() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The primary monitor holds the point 0,0; a taskbar 48 pixels wide at its left gives an
    // offset of {48, 0}.
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return {info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}

}  // namespace

WindowPlaceStore::WindowPlaceStore(std::wstring maker, std::wstring program, std::wstring window)
    : maker_(std::move(maker)), program_(std::move(program)), window_(std::move(window)) {}

std::wstring WindowPlaceStore::iniPath() const {
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
    return folder + program_ + L".ini";
}

std::optional<WindowPlace> WindowPlaceStore::Load() const {
    wchar_t text[128] = L"";
    // One character less than the buffer; a longer value makes the call fail, and the INI file is
    // read instead.
    DWORD bytes = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, registryKey().c_str(), window_.c_str(), RRF_RT_REG_SZ, nullptr, text,
                     &bytes) == ERROR_SUCCESS) {
        // A registry value that does not parse yields nothing; the INI file is not asked then.
        return ParseWindowPlace(WideToUtf8(text));
    }
    GetPrivateProfileStringW(window_.c_str(), L"Place", L"", text, 128, iniPath().c_str());
    return ParseWindowPlace(WideToUtf8(text));
}

WindowPlaceStore::Where WindowPlaceStore::Save(const WindowPlace& place) const {
    const std::wstring text = Utf8ToWide(FormatWindowPlace(place));
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, registryKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        // The size is in bytes and counts the terminating NUL: 17 characters make 36 bytes.
        const LSTATUS written = RegSetValueExW(key, window_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        if (written == ERROR_SUCCESS) return Where::kRegistry;
    }
    if (WritePrivateProfileStringW(window_.c_str(), L"Place", text.c_str(), iniPath().c_str())) return Where::kIniFile;
    return Where::kNowhere;
}

bool RestoreWindowPlace(HWND window, const WindowPlaceStore& store, LayoutSize minimum) {
    const std::optional<WindowPlace> saved = store.Load();
    if (!saved) return false;
    std::vector<LayoutRect> workAreas;
    // The callback runs before this call returns, so it may fill the local vector.
    EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&workAreas));
    const WindowPlace place = FitOnScreen(*saved, workAreas, minimum);
    const POINT offset = WorkspaceOffset();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // Filled in first so that the fields not set below keep the window's own values.
    GetWindowPlacement(window, &placement);
    placement.rcNormalPosition = {place.normal.left - offset.x, place.normal.top - offset.y,
                                  place.normal.right - offset.x, place.normal.bottom - offset.y};
    // A window not yet shown stays hidden until its owner shows it, then maximised if it was.
    const bool visible = IsWindowVisible(window) != FALSE;
    placement.showCmd = place.maximized ? SW_SHOWMAXIMIZED : (visible ? SW_SHOWNORMAL : SW_HIDE);
    placement.flags = 0;
    SetWindowPlacement(window, &placement);
    return true;
}

WindowPlaceStore::Where SaveWindowPlace(HWND window, const WindowPlaceStore& store) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return WindowPlaceStore::Where::kNowhere;
    const POINT offset = WorkspaceOffset();
    const RECT& r = placement.rcNormalPosition;
    WindowPlace place;
    // Windows keeps the normal rectangle while the window is maximised or minimised, so the place
    // to return to is saved, not the full-screen one.
    place.normal = {r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
    place.maximized = IsZoomed(window) != FALSE;
    return store.Save(place);
}

}  // namespace dialogkit
