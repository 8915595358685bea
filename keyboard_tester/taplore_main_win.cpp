// Taplore: the keyboard tester. One modal dialog; the program ends when it closes.
#include <windows.h>

#include <commctrl.h>

#include "keyboard_test_dialog_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    InitCommonControls();
    keyboard_tester::KeyboardTestDialog dialog;
    dialog.RunModal();
    return 0;
}
