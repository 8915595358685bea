#include "hook_watchdog_win.h"

#include <wtsapi32.h>

#include <cwchar>

#include "hook_timing_win.h"
#include "keyboard_hook_win.h"
#include "tester_ids.h"

namespace keyboard_tester {

namespace {

// The line lies on the plain band at the foot of the picture, below the
// keyboard's frame and above the controls (the picture: 850 x 350 at 5, 5).
constexpr int kNoticeLeft = 10, kNoticeTop = 334, kNoticeWidth = 840, kNoticeHeight = 16;

int64_t Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t Frequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace

HookWatch::HookWatch(KeyTiming& timing) : timing_(timing), watchdog_(Frequency()) {}

void HookWatch::Attach(HWND window) {
    window_ = window;
    // Raw input is registered per process and usage: one registration of the
    // keyboard, to this window. With RIDEV_INPUTSINK it comes while another
    // window is in front too, which is when a lost hook matters most.
    RAWINPUTDEVICE keyboard{0x01, 0x06, RIDEV_INPUTSINK, window};
    rawInput_ = RegisterRawInputDevices(&keyboard, 1, sizeof keyboard) != FALSE;
    sessionNotices_ = WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
    notice_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, kNoticeLeft, kNoticeTop,
                              kNoticeWidth, kNoticeHeight, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdHookNotice)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
    if (notice_ != nullptr) SendMessageW(notice_, WM_SETFONT, SendMessageW(window, WM_GETFONT, 0, 0), FALSE);
}

void HookWatch::Detach() {
    if (timerRunning_) KillTimer(window_, kTimerHookWatch);
    timerRunning_ = false;
    if (rawInput_) {
        RAWINPUTDEVICE remove{0x01, 0x06, RIDEV_REMOVE, nullptr};
        RegisterRawInputDevices(&remove, 1, sizeof remove);
        rawInput_ = false;
    }
    if (sessionNotices_) WTSUnRegisterSessionNotification(window_);
    sessionNotices_ = false;
    watchdog_.OnHookRemoved();
    // The notice line is a child of the window and goes with it.
}

void HookWatch::HookInstalled() { watchdog_.OnHookInstalled(GetTickCount()); }

void HookWatch::HookRemoved() { watchdog_.OnHookRemoved(); }

void HookWatch::OnInput(LPARAM rawInput) {
    StepTimer<TimedStep::RawInput> timer;
    RAWINPUT input;
    UINT size = sizeof input;
    // A 32-bit program under WOW64 gets the 32-bit layout here, as it asks.
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(rawInput), RID_INPUT, &input, &size,
                        sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1) ||
        input.header.dwType != RIM_TYPEKEYBOARD) {
        return;
    }
    const RAWKEYBOARD& key = input.data.keyboard;
    // 0xFF: a key the keyboard could not name (an overrun, or one half of
    // the Pause key's sequence); the hook does not see it as such.
    if (key.VKey == 0xFF || key.VKey == 0) return;
    const uint32_t vk = HookWatchdog::RawKeyVk(key.VKey, key.MakeCode, (key.Flags & RI_KEY_E0) != 0);
    // The message's stamp is the key's own, on the clock of the hook's
    // KBDLLHOOKSTRUCT.time.
    watchdog_.OnRawKey(vk, (key.Flags & RI_KEY_BREAK) != 0, static_cast<uint32_t>(GetMessageTime()), Now());
    if (watchdog_.waiting() > 0 && !timerRunning_) {
        timerRunning_ = SetTimer(window_, kTimerHookWatch, kHookWatchPeriodMs, nullptr) != 0;
    }
}

void HookWatch::OnTimer() {
    const HookWatchdog::Overdue overdue = watchdog_.TakeOverdue(Now());
    if (overdue.missed > 0) {
        timing_.CountEventsMissedByHook(static_cast<uint32_t>(overdue.missed));
        // A new loss starts the notice's count; keys read late add to it.
        missedSinceLast_ = overdue.hookLost ? overdue.missed : missedSinceLast_ + overdue.missed;
        if (overdue.hookLost) {
            Reinstall(Cause::KeysMissed);
        } else {
            ShowNotice();  // keys from before the reinstall, read late
        }
    }
    if (watchdog_.waiting() == 0 && timerRunning_) {
        KillTimer(window_, kTimerHookWatch);
        timerRunning_ = false;
    }
}

void HookWatch::OnSessionChange(WPARAM event) {
    // Tools in the field lose the hook across a screen lock.
    if (event == WTS_SESSION_UNLOCK) Reinstall(Cause::SessionUnlocked);
}

void HookWatch::OnPowerBroadcast(WPARAM event) {
    // Resumed by itself (a timer, the network), then by the user: the hook is
    // put back at the first; the second reinstalls it once more.
    if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND) Reinstall(Cause::Resumed);
}

void HookWatch::Reinstall(Cause cause) {
    // Only a hook the window wants: after Stop there is none to mend.
    if (!watchdog_.armed()) return;
    RemoveKeyboardHook();
    lastInstalled_ = InstallKeyboardHook();
    if (lastInstalled_) {
        watchdog_.OnHookReinstalled(GetTickCount());
        timing_.CountHookReinstall();
    } else {
        watchdog_.OnHookRemoved();  // Start tries again
    }
    if (cause != Cause::KeysMissed) missedSinceLast_ = 0;
    lastCause_ = cause;
    GetLocalTime(&lastTime_);
    ShowNotice();
}

void HookWatch::ShowNotice() {
    if (notice_ == nullptr) return;
    wchar_t why[64];
    switch (lastCause_) {
        case Cause::KeysMissed:
            std::swprintf(why, 64, L"%d key event%ls had gone past it", missedSinceLast_,
                          missedSinceLast_ == 1 ? L"" : L"s");
            break;
        case Cause::SessionUnlocked:
            std::swprintf(why, 64, L"the session was unlocked");
            break;
        case Cause::Resumed:
            std::swprintf(why, 64, L"the PC resumed from sleep");
            break;
    }
    wchar_t text[128];
    std::swprintf(text, 128, L"%ls %02u:%02u:%02u: %ls", lastInstalled_ ? L"Key hook reinstalled at" : L"Key hook LOST at",
                  lastTime_.wHour, lastTime_.wMinute, lastTime_.wSecond, why);
    SetWindowTextW(notice_, text);
    // From now on the picture's drawing leaves the line alone; until a
    // notice is shown the window draws as it always has.
    SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) | WS_CLIPCHILDREN);
    ShowWindow(notice_, SW_SHOWNA);
}

}  // namespace keyboard_tester
