// Reference for the keyboard benchmarks: a dialog whose low-level keyboard hook
// counts every event and swallows it. Nothing is drawn per event, so the cost
// measured is the platform's delivery of one hook call.
#include <windows.h>

#include "reference_dialog_win.h"

namespace {

HHOOK hook = nullptr;
LONG_PTR eventsSeen = 0;

LRESULT CALLBACK SwallowAll(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode != HC_ACTION) return CallNextHookEx(nullptr, nCode, wParam, lParam);
    ++eventsSeen;
    return 1;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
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
    bench::RunReferenceDialog(instance, L"Bench Swallow Hook", DialogProc);
    return 0;
}
