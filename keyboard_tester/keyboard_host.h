// What the keyboard tester core needs from the platform. The Win32 layer
// implements it with real calls; the unit tests with a recording fake.
#pragma once

#include <cstdint>

namespace keyboard_tester {

// Bands of the picture sheet, as row offsets from a key's idle image.
enum class Band : int { Idle = 0, Pressed = 325, Tested = 585 };

class KeyboardHost {
public:
    virtual ~KeyboardHost() = default;

    // --- low-level keyboard hook
    // SetWindowsHookExW(WH_KEYBOARD_LL, ...); false when it returned null.
    virtual bool InstallHook() = 0;
    // UnhookWindowsHookEx(hookHandle), result ignored; hookHandle becomes null.
    virtual void RemoveHook() = 0;
    // hookHandle is not null.
    virtual bool HookInstalled() const = 0;
    // Modal "hook failure!" box (OK, warning icon, title = executable name).
    virtual void ShowHookFailure() = 0;

    // --- sound: PlaySoundW(soundId, instance, SND_RESOURCE|SND_NODEFAULT|SND_ASYNC)
    virtual void PlayKeySound(int soundId) = 0;

    // --- controls
    virtual void SetStatusText(const char* text) = 0;  // edit 1002
    virtual void SetCountText(const char* text) = 0;   // static 1006
    virtual void EnableStopButton(bool enable) = 0;    // button 1001
    // Loads string (id) from the string table into the control's caption.
    virtual void SetCaptionFromString(int controlId, int stringId) = 0;
    virtual uint32_t SystemDefaultLcid() = 0;

    // --- data exchange between the bound fields and the controls
    virtual void ExchangeToControls() = 0;
    virtual void ExchangeFromControls() = 0;

    // --- picture sheet
    // DeleteObject(pictureBitmap); false when it failed (e.g. nothing loaded).
    virtual bool DeletePicture() = 0;
    // "unable to delete objedt" box (OK, title = executable name), posted to
    // the window: it opens once the current call has returned. A layout switch
    // runs inside the keyboard hook, and a modal loop there would outlast the
    // system's hook timeout, after which the hook is removed silently.
    virtual void PostDeletePictureFailure() = 0;
    // LoadBitmapW(module, resourceId) into pictureBitmap; false on failure.
    virtual bool LoadPicture(int resourceId) = 0;
    // InvalidateRect(window, null, FALSE).
    virtual void InvalidateWindow() = 0;

    // --- one drawing frame, in this order:
    //   AcquireWindowDC (GetDC) or BeginPaint, CreateMemoryDC, SelectPicture,
    //   BlitFromSheet..., RestoreSelection, DeleteMemoryDC,
    //   ReleaseWindowDC or EndPaint.
    virtual void AcquireWindowDC() = 0;
    virtual void ReleaseWindowDC() = 0;
    virtual void BeginPaint() = 0;
    virtual void EndPaint() = 0;
    virtual void CreateMemoryDC() = 0;
    virtual void DeleteMemoryDC() = 0;
    virtual void SelectPicture() = 0;
    virtual void RestoreSelection() = 0;
    // BitBlt(SRCCOPY) of width x height from sheet (left, top + band) to
    // client (left + 5, top + 5).
    virtual void BlitFromSheet(int left, int top, int width, int height, Band band) = 0;

    // --- keyboard state and synthetic input
    // Bit 0 of GetKeyState(vk).
    virtual bool IsToggled(int vk) = 0;
    // Lets the thread take in the input waiting for it, so that the toggle
    // states read next are the system's, not those of an event still queued.
    virtual void CatchUpInput() = 0;
    // The key is down now, whichever window it goes to: the high bit of
    // GetAsyncKeyState(vk). Read outside the hook only.
    virtual bool IsKeyDown(int vk) {
        (void)vk;
        return false;
    }
    // keybd_event(vk, 0, flags, 0); extended adds KEYEVENTF_EXTENDEDKEY,
    // keyUp adds KEYEVENTF_KEYUP.
    virtual void SendKeyEvent(int vk, bool extended, bool keyUp) = 0;

    // --- timers of the main window (WM_TIMER, no callback)
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void StopTimer(int id) = 0;

    // --- key timing: a red frame 2 px wide just inside a key's rectangle
    // (sheet coordinates, shown at client + 5), drawn in the open drawing
    // frame after the key's blit, for a key that chattered.
    virtual void FrameKey(int left, int top, int width, int height) {
        (void)left, (void)top, (void)width, (void)height;
    }
    // --- key profiles: a key outside the profile is dimmed (a light stipple
    // over its rectangle, sheet coordinates shown at client + 5) while a test
    // runs, drawn in the open drawing frame after the key's blit.
    virtual void DimKey(int left, int top, int width, int height) {
        (void)left, (void)top, (void)width, (void)height;
    }
    // --- units: a start or restart is about to clear the key timing, and the
    // unit tested so far ends. Called from the hook too: the host takes what
    // it needs without waiting, and writes its record later.
    virtual void UnitEnding() {}
};

}  // namespace keyboard_tester
