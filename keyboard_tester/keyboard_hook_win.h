// The process-wide low-level keyboard hook and the window it reports to.
#pragma once

namespace keyboard_tester {

class KeyboardTestDialog;

// The one main window; the hook procedure reaches the window only through it.
// Set at window initialisation, cleared as the window goes.
extern KeyboardTestDialog* mainDialog;

// SetWindowsHookExW(WH_KEYBOARD_LL) for the whole desktop; false on failure.
// Does nothing while a hook is installed.
bool InstallKeyboardHook();
// UnhookWindowsHookEx, result ignored; the handle becomes null either way.
void RemoveKeyboardHook();
bool KeyboardHookInstalled();

}  // namespace keyboard_tester
