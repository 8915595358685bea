// The "Keyboard timing" window: how the keyboard reports, read from the
// times of its key presses. A modeless window owned by Taplore's main window,
// opened from the system menu: the report rate and how sure it is in large
// type, the gaps it was read from, the chord line, the plot of the gaps from
// 0 to 20 ms and the plot of the rate's fit; each plot opens large in a
// window of its own. The reading is redone from a timer while the window is
// visible and only when new gaps have come (never in the hook). Keys typed
// while it is in front are test keys. Closing it only hides it.
#pragma once

#include <windows.h>

#include <string>

#include "anchor_layout_win.h"
#include "dialog.h"
#include "key_rate_plot_win.h"
#include "key_timing.h"
#include "key_timing_window_win.h"

namespace keyboard_tester {

// One plot in a window of its own, resizable; owned by the Keyboard timing
// window, which draws it again whenever it draws its own.
class KeyRatePlotWindow : public dialogkit::Dialog {
public:
    KeyRatePlotWindow(KeyRatePlot which, const KeyRatePlotData& data, KeyUnitEnder& ender);

    void Open(HWND owner);
    void Redraw() const;

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    dialogkit::Reply OnDrawItem(const dialogkit::Message& m);
    dialogkit::Reply OnActivate(const dialogkit::Message& m);
    dialogkit::Reply OnDestroy(const dialogkit::Message& m);

    KeyRatePlot which_;
    const KeyRatePlotData& data_;
    KeyUnitEnder& ender_;
    dialogkit::AnchorLayoutWin layout_;
};

class KeyRateWindow : public dialogkit::Dialog {
public:
    KeyRateWindow(KeyTiming& timing, KeyUnitEnder& ender);
    ~KeyRateWindow() override;

    // Builds the window at the first call, then shows it in front.
    void Open(HWND owner);
    // Replaces the presses read by a timing log's (`/load-timing`, "Open
    // timing log..."); "" on success, else what went wrong.
    std::wstring OpenTimingLog(const std::wstring& path);

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter ends nothing: keys typed here are test keys.
    void OnOK() override {}
    void OnCancel() override;

private:
    dialogkit::Reply OnShowWindow(const dialogkit::Message& m);
    dialogkit::Reply OnTimer(const dialogkit::Message& m);
    dialogkit::Reply OnDrawItem(const dialogkit::Message& m);
    dialogkit::Reply OnFitRate(const dialogkit::Message& m);
    dialogkit::Reply OnGapLarge(const dialogkit::Message& m);
    dialogkit::Reply OnFitLarge(const dialogkit::Message& m);
    dialogkit::Reply OnSaveLog(const dialogkit::Message& m);
    dialogkit::Reply OnOpenLog(const dialogkit::Message& m);
    dialogkit::Reply OnActivate(const dialogkit::Message& m);
    dialogkit::Reply OnDestroy(const dialogkit::Message& m);

    // Reads the rate again when gaps came or went, and shows it.
    void Refresh(bool always);

    KeyTiming& timing_;
    wchar_t logPath_[MAX_PATH] = L"";  // the timing log saved or opened last
    KeyUnitEnder& ender_;
    KeyRatePlotData data_;
    ChordReading chords_;
    uint32_t readAt_ = 0;  // the gaps' count at the last reading
    int fitChoice_ = 0;    // the fit combo: 0 the rate read, then 125 Hz .. 8000 Hz
    HFONT largeFont_ = nullptr;
    dialogkit::AnchorLayoutWin layout_;
    KeyRatePlotWindow gapWindow_;
    KeyRatePlotWindow fitWindow_;
};

// Inserts the "Keyboard timing" item (IDM_KEY_RATE) into the window's system
// menu just before the About item.
void InsertKeyRateMenuItem(HWND window, HINSTANCE instance);

}  // namespace keyboard_tester
