// The hook watchdog on Win32: raw keyboard input registered for the main
// window beside the low-level hook, the session and power notices, the
// reinstall of the hook on the thread that owns it, and the notice line.
#pragma once

#include <windows.h>

#include "hook_watchdog.h"
#include "key_timing.h"

namespace keyboard_tester {

class HookWatch {
public:
    // `timing`: the unit's statistics, which count reinstalls and missed keys.
    explicit HookWatch(KeyTiming& timing);

    // Window initialisation: raw keyboard input (RIDEV_INPUTSINK) and the
    // session notices for `window`, and its notice line. Paired with Detach,
    // which the destroy handler calls.
    void Attach(HWND window);
    void Detach();

    // The window installed or removed the hook on purpose.
    void HookInstalled();
    void HookRemoved();

    // Inside the hook: one call of a key event (counters only).
    void OnHookCall(WPARAM wParam, const KBDLLHOOKSTRUCT& event) {
        if (wParam >= WM_KEYDOWN && wParam <= WM_SYSKEYUP) {
            watchdog_.OnHookCall(event.vkCode, wParam == WM_KEYUP || wParam == WM_SYSKEYUP, event.time);
        }
    }

    void OnInput(LPARAM rawInput);            // WM_INPUT
    void OnTimer();                           // kTimerHookWatch
    void OnSessionChange(WPARAM event);       // WM_WTSSESSION_CHANGE
    void OnPowerBroadcast(WPARAM event);      // WM_POWERBROADCAST

private:
    enum class Cause { KeysMissed, SessionUnlocked, Resumed };
    // Removes and installs the hook again, on this thread, which owns it.
    void Reinstall(Cause cause);
    void ShowNotice();

    KeyTiming& timing_;
    HookWatchdog watchdog_;
    HWND window_ = nullptr;
    HWND notice_ = nullptr;
    bool rawInput_ = false;
    bool sessionNotices_ = false;
    bool timerRunning_ = false;
    // What the notice line tells: the latest reinstall, its time, and the
    // key events found missing since the one before it.
    Cause lastCause_ = Cause::KeysMissed;
    SYSTEMTIME lastTime_{};
    bool lastInstalled_ = false;
    int missedSinceLast_ = 0;
};

}  // namespace keyboard_tester
