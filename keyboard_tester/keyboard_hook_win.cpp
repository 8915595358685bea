#include "keyboard_hook_win.h"

#include <windows.h>

#include "hook_timing_win.h"
#include "keyboard_test_dialog_win.h"

namespace keyboard_tester {

KeyboardTestDialog* mainDialog = nullptr;

namespace {

HHOOK hookHandle = nullptr;

// Runs on the GUI thread, called by the system between the messages that
// thread pumps. CallNextHookEx is called only when the event is left to the
// chain; a key event that passes returns 0 and one that is swallowed 1.
LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
    // Key timing: the event's time, read first.
    LARGE_INTEGER entry;
    QueryPerformanceCounter(&entry);
    // Before the window is set up and after it has gone, events go on
    // untouched.
    if (nCode != HC_ACTION || mainDialog == nullptr) return CallNextHookEx(nullptr, nCode, wParam, lParam);
    const auto& event = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    HookTimer timer;
    LRESULT result = 0;
    switch (mainDialog->OnKeyboardHook(nCode, wParam, event, entry.QuadPart)) {
        case Verdict::Pass:
            break;
        case Verdict::Swallow:
            result = 1;
            break;
        case Verdict::Chain:
            result = CallNextHookEx(nullptr, nCode, wParam, lParam);
            break;
    }
    // Key timing: the call's end, read last. An event that came while this
    // call ran (drawing, the status line, the sound) enters right after it;
    // the timing knows it by this and keeps its press at its report's time.
    LARGE_INTEGER exit;
    QueryPerformanceCounter(&exit);
    if (mainDialog != nullptr) mainDialog->OnKeyboardHookExit(exit.QuadPart);
    return result;
}

}  // namespace

bool InstallKeyboardHook() {
    if (hookHandle == nullptr) {
        hookHandle = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHookProc, GetModuleHandleW(nullptr), 0);
    }
    return hookHandle != nullptr;
}

void RemoveKeyboardHook() {
    UnhookWindowsHookEx(hookHandle);
    hookHandle = nullptr;
}

bool KeyboardHookInstalled() { return hookHandle != nullptr; }

}  // namespace keyboard_tester
