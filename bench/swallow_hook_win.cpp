// Reference for the keyboard benchmarks: a dialog whose low-level keyboard hook
// counts every event and swallows it. Nothing is drawn per event, so the cost
// measured is the platform's delivery of one hook call.
//
// With "--status" on its command line ("Bench Status Hook") the hook also
// writes the event's codes into an edit control, as Taplore's status line
// shows them: the floor of a hook that shows each event.
#include <windows.h>

#include <cwchar>

#include "reference_dialog_win.h"

namespace {

HHOOK hook = nullptr;
LONG_PTR eventsSeen = 0;
HWND statusLine = nullptr;  // with --status

LRESULT CALLBACK SwallowAll(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode != HC_ACTION) return CallNextHookEx(nullptr, nCode, wParam, lParam);
    ++eventsSeen;
    if (statusLine != nullptr) {
        const auto& e = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        wchar_t text[64];
        std::swprintf(text, 64, L"VK: 0x%.02X  SC: 0x%.02X  Flags: 0x%.02X", static_cast<unsigned>(e.vkCode),
                      static_cast<unsigned>(e.scanCode), static_cast<unsigned>(e.flags));
        SetWindowTextW(statusLine, text);
    }
    return 1;
}

bool WithStatusLine() {
    return std::wcsstr(GetCommandLineW(), L"--status") != nullptr;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        if (WithStatusLine()) {
            // Taplore's status line: an edit 1002 of the same style.
            statusLine = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                         10, 10, 300, 24, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1002)),
                                         GetModuleHandleW(nullptr), nullptr);
        }
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, SwallowAll, GetModuleHandleW(nullptr), 0);
        return TRUE;
    case bench::kQueryCount:
        return bench::AnswerQuery(dialog, eventsSeen);
    case bench::kQueryProcessCpuMs:
        return bench::AnswerQuery(dialog, bench::ProcessCpuMilliseconds());
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case WM_DESTROY:
        // The hook goes with the window, so no event reaches a closed program.
        if (hook) UnhookWindowsHookEx(hook);
        hook = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (WithStatusLine()) {
        bench::RunReferenceDialog(instance, L"Bench Status Hook", DialogProc, 220, 60);
    } else {
        bench::RunReferenceDialog(instance, L"Bench Swallow Hook", DialogProc);
    }
    return 0;
}
