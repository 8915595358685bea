// Reference for the start-up benchmark: the least a dialog program does before
// its window is on the screen.
#include <windows.h>

#include "reference_dialog_win.h"

namespace {

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case bench::kQueryProcessCpuMs:
        return bench::AnswerQuery(dialog, bench::ProcessCpuMilliseconds());
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    bench::RunReferenceDialog(instance, L"Bench Minimal Dialog", DialogProc);
    return 0;
}
