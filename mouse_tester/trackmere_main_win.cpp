// Trackmere start-up: one modal main window; the program ends when it closes.
#include <windows.h>
#include <commctrl.h>

#include "mouse_test_dialog_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The gauges and the balance slider are common controls.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);

    mouse_tester::MouseTestDialog dialog;
    dialog.RunModal();  // its result is not looked at
    // The DirectInput objects are left to the end of the process.
    return 0;
}
