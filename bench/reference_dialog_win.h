// The small window every reference program of the benchmarks shows: a modal
// dialog built from an in-memory template (no resource script), so that the
// programs measure the platform's cost and nothing of ours.
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

namespace bench {

// A popup dialog with a caption, a system menu and a minimise box, no
// controls, of the given size in dialog units.
inline std::vector<WORD> BuildDialogTemplate(const wchar_t* title, short cx, short cy) {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE header{};
    header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE | DS_MODALFRAME;
    header.dwExtendedStyle = WS_EX_APPWINDOW;
    header.cdit = 0;
    header.x = 10;
    header.y = 10;
    header.cx = cx;
    header.cy = cy;
    std::memcpy(words.data(), &header, sizeof header);
    words.push_back(0);  // no menu
    words.push_back(0);  // the predefined dialog class
    for (const wchar_t* p = title; *p; ++p) words.push_back(static_cast<WORD>(*p));
    words.push_back(0);
    if (words.size() % 2) words.push_back(0);  // DWORD alignment for tidiness
    return words;
}

inline INT_PTR RunReferenceDialog(HINSTANCE instance, const wchar_t* title, DLGPROC proc,
                                  short cx = 200, short cy = 60) {
    std::vector<WORD> words = BuildDialogTemplate(title, cx, cy);
    return DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                   nullptr, proc, 0);
}

// Answers a query message of the benchmark driver with a value.
inline INT_PTR AnswerQuery(HWND dialog, LONG_PTR value) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, value);
    return TRUE;
}

// Query messages the driver sends to the reference programs.
inline constexpr UINT kQueryCount = WM_APP + 1;      // hook events seen / polls made
inline constexpr UINT kQueryGoodPolls = WM_APP + 2;  // polls whose device read succeeded
inline constexpr UINT kQuerySumX = WM_APP + 3;
inline constexpr UINT kQuerySumY = WM_APP + 4;
inline constexpr UINT kQueryWheel = WM_APP + 5;      // sum of lZ
inline constexpr UINT kQueryProcessCpuMs = WM_APP + 6;

// Ids shared with the programs measured, so one driver command serves both.
inline constexpr int kStartButtonId = 1002;
inline constexpr int kStopButtonId = 1003;

inline LONG_PTR ProcessCpuMilliseconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<LONG_PTR>((ticks(kernel) + ticks(user)) / 10000);
}

}  // namespace bench
