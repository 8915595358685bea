// Taplore's main window: the dialog that hosts the keyboard tester core and
// carries out its platform calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "data_exchange.h"
#include "dialog.h"
#include "key_sound_win.h"
#include "sheet_context_win.h"
#include "keyboard_host.h"
#include "ended_units.h"
#include "hook_watchdog_win.h"
#include "key_rate_window_win.h"
#include "key_timing.h"
#include "key_timing_window_win.h"
#include "keyboard_tester.h"
#include "station_window_win.h"

namespace keyboard_tester {

class KeyboardTestDialog : public dialogkit::Dialog, private KeyboardHost, private KeyUnitEnder {
public:
    // `bench`: the key profile, unit and ledger, read from the command line.
    explicit KeyboardTestDialog(KeyBench& bench);
    ~KeyboardTestDialog() override;

    // One call of the low-level keyboard hook for a key event; `ticks`: the
    // performance counter read at hook entry.
    Verdict OnKeyboardHook(int nCode, WPARAM wParam, const KBDLLHOOKSTRUCT& event, LONGLONG ticks);
    // The counter at the end of each hook call (bookkeeping only).
    void OnKeyboardHookExit(LONGLONG ticks) { timing_->OnHookExit(ticks); }

    // The program closes: units still waiting to be recorded and the last
    // one end (their ledger rows). The error text of rows not written, or "".
    std::wstring EndLastUnit();
    // After EndLastUnit, the key report for /report: that of the last unit
    // in which anything was tested, the unit the exit code judges.
    std::string ReportAtClose() const;

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& message) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool PreTranslateMessage(MSG& message) override;
    bool OnInitDialog() override;

private:
    // Handlers, in the order of the handler table.
    dialogkit::Reply OnSysCommand(const dialogkit::Message& message);
    dialogkit::Reply OnPaint(const dialogkit::Message& message);
    dialogkit::Reply OnQueryDragIcon(const dialogkit::Message& message);
    dialogkit::Reply OnStart(const dialogkit::Message& message);
    dialogkit::Reply OnStop(const dialogkit::Message& message);
    dialogkit::Reply OnPowerBroadcast(const dialogkit::Message& message);
    dialogkit::Reply OnQueryEndSession(const dialogkit::Message& message);
    dialogkit::Reply OnDestroy(const dialogkit::Message& message);
    dialogkit::Reply OnLayoutSelected(const dialogkit::Message& message);
    dialogkit::Reply OnTimer(const dialogkit::Message& message);
    dialogkit::Reply OnOptionClicked(const dialogkit::Message& message);
    dialogkit::Reply OnCtlColorStatic(const dialogkit::Message& message);
    dialogkit::Reply OnDeletePictureFailure(const dialogkit::Message& message);
    dialogkit::Reply OnStatusChanged(const dialogkit::Message& message);
    dialogkit::Reply OnActivate(const dialogkit::Message& message);
    dialogkit::Reply OnActivateApp(const dialogkit::Message& message);
    dialogkit::Reply OnUnitsEnded(const dialogkit::Message& message);
    dialogkit::Reply OnInput(const dialogkit::Message& message);
    dialogkit::Reply OnSessionChange(const dialogkit::Message& message);

    // KeyboardHost
    bool InstallHook() override;
    void RemoveHook() override;
    bool HookInstalled() const override;
    void ShowHookFailure() override;
    void PlayKeySound(int soundId) override;
    void SetStatusText(const char* text) override;
    void SetCountText(const char* text) override;
    void EnableStopButton(bool enable) override;
    void SetCaptionFromString(int controlId, int stringId) override;
    uint32_t SystemDefaultLcid() override;
    void ExchangeToControls() override;
    void ExchangeFromControls() override;
    bool DeletePicture() override;
    void PostDeletePictureFailure() override;
    bool LoadPicture(int resourceId) override;
    void InvalidateWindow() override;
    void AcquireWindowDC() override;
    void ReleaseWindowDC() override;
    void BeginPaint() override;
    void EndPaint() override;
    void CreateMemoryDC() override;
    void DeleteMemoryDC() override;
    void SelectPicture() override;
    void RestoreSelection() override;
    void BlitFromSheet(int left, int top, int width, int height, Band band) override;
    bool IsToggled(int vk) override;
    bool IsKeyDown(int vk) override;
    void CatchUpInput() override;
    void SendKeyEvent(int vk, bool extended, bool keyUp) override;
    void StartTimer(int id, int milliseconds) override;
    void StopTimer(int id) override;
    void FrameKey(int left, int top, int width, int height) override;  // key timing
    void DimKey(int left, int top, int width, int height) override;    // key profiles
    void UnitEnding() override;

    // KeyUnitEnder: "Next unit", and where keys go.
    void EndUnitAndRestart() override;
    void RouteKeys(WindowInFront front) override;
    void TextFocusChanged(bool textFocus) override;
    // Tells the core where keys go now.
    void FollowKeyRoute();
    // Records the units ended since the last call: their rows go to the
    // ledger's worker, never written on this thread, which runs the hook.
    void RecordEndedUnits();
    // While rows wait, a timer asks how they fare; a row not written is told
    // in a message box.
    void WatchLedger();

    void CreateCountFont();
    // Sets an ASCII text, unless the control shows it already. `shown` is the
    // text last set (empty: unknown).
    void SetTextIfChanged(HWND control, const char* text, std::string& shown);

    HICON appIcon_;
    HBITMAP pictureBitmap_ = nullptr;
    HFONT countFont_ = nullptr;
    KeyboardTester core_;  // the portable fields and the test logic
    KeySoundPlayer sounds_;

    // The drawing frame in progress; the sheet's context outlives it.
    HDC windowDc_ = nullptr;
    HDC memoryDc_ = nullptr;
    SheetContext sheet_;
    PAINTSTRUCT paint_{};

    // Key timing: the statistics (large, so not on the stack) and their window.
    std::unique_ptr<KeyTiming> timing_;
    KeyBench& bench_;
    KeyTimingWindow timingWindow_;
    KeyRateWindow rateWindow_;  // Keyboard timing: how the keyboard reports
    unit_verdict::StationWindow stationWindow_;  // the ledger's yields and reasons
    KeyRouting routing_;
    // Key profiles: the stipple that dims keys outside the profile, made once
    // so that the hook's drawing creates nothing.
    HBITMAP dimPattern_ = nullptr;
    HBRUSH dimBrush_ = nullptr;
    // Units ended by a start or restart (the hook's among them), taken there
    // and recorded outside it; the last tested one for the report at close.
    EndedUnits endedUnits_;
    // The hook watchdog: raw keyboard input beside the hook.
    HookWatch hookWatch_;

    // The texts last set into the status line and the count display: a text
    // that has not changed is not set again. Only the hook sets the count;
    // the status line's is forgotten whenever anything else changes it.
    HWND statusLine_ = nullptr;    // edit 1002
    HWND countDisplay_ = nullptr;  // static 1006
    std::string statusShown_;
    std::string countShown_;
    bool settingStatus_ = false;
};

}  // namespace keyboard_tester
