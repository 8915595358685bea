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
    switch (mainDialog->OnKeyboardHook(nCode, wParam, event, entry.QuadPart)) {
        case Verdict::Pass:
            return 0;
        case Verdict::Swallow:
            return 1;
        case Verdict::Chain:
            break;
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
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
