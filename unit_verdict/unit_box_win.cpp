#include "unit_box_win.h"

namespace unit_verdict {

int64_t CounterFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? frequency.QuadPart : 1000;
}

int64_t CounterNow() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t MessageTimeTicks() {
    // GetMessageTime is GetTickCount's clock, in ms, wrapping at 2^32: the
    // message's age from the two, then taken off the counter's now. An age
    // beyond 10 s is a message not from input (sent, not posted): now.
    const DWORD age = GetTickCount() - static_cast<DWORD>(GetMessageTime());
    const int64_t ageMs = age > 10'000 ? 0 : static_cast<int64_t>(age);
    return CounterNow() - ageMs * CounterFrequency() / 1000;
}

bool FocusInWindow(HWND window) {
    const HWND focus = GetFocus();
    return focus != nullptr && (focus == window || IsChild(window, focus));
}

void ShowTestingId(HWND box, const std::string& id) {
    if (box == nullptr || GetFocus() == box) return;
    const int length = MultiByteToWideChar(CP_UTF8, 0, id.data(), static_cast<int>(id.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, id.data(), static_cast<int>(id.size()), text.data(), length);
    wchar_t shown[128] = L"";
    GetWindowTextW(box, shown, 128);
    if (text != shown) SetWindowTextW(box, text.c_str());
    EnableWindow(box, id.empty() ? FALSE : TRUE);  // nothing to correct before an ID is frozen
}

}  // namespace unit_verdict
