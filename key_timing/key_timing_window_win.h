// The "Key timing" window: a modeless window owned by Taplore's main window,
// opened from the system menu. It shows the key timing statistics and the
// unit's verdict over the key profile, refreshed from a timer about ten times
// a second while it is visible (never from the hook), and copies, saves or
// resets them; it sets the profile, takes the unit's ID and ends the unit.
// Closing it only hides it.
#pragma once

#include <windows.h>

#include <string>

#include "anchor_layout_win.h"
#include "data_exchange.h"
#include "dialog.h"
#include "key_bench_win.h"
#include "key_routing.h"
#include "key_table_panel_win.h"
#include "key_timing.h"
#include "key_timing_panel_win.h"
#include "key_verdict_panel_win.h"
#include "window_place_win.h"

namespace keyboard_tester {

// What the window asks of the keyboard window: "Next unit" ends the unit (its
// ledger row) and starts the test over; and where keys go, as this window's
// activation and focus change.
class KeyUnitEnder {
public:
    virtual ~KeyUnitEnder() = default;
    virtual void EndUnitAndRestart() = 0;
    virtual void RouteKeys(WindowInFront front) = 0;
    // A control that takes text got or lost the focus in this window.
    virtual void TextFocusChanged(bool textFocus) = 0;
};

class KeyTimingWindow : public dialogkit::Dialog, private KeyPanelHost {
public:
    // `layoutIndex`: the main window's selected layout, read for the report.
    KeyTimingWindow(KeyTiming& timing, const int32_t& layoutIndex, KeyBench& bench, KeyUnitEnder& ender);
    ~KeyTimingWindow() override;

    // Builds the window at the first call, then shows it in front.
    void Open(HWND owner);

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& message) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // KeyPanelHost
    HWND window() const override { return hwnd(); }
    std::wstring Caption(int stringId) const override;
    void RepaintOwner() override;
    void Refresh() override;
    void Exchange(bool fromControls) override { UpdateData(fromControls); }

    dialogkit::Reply OnShowWindow(const dialogkit::Message& message);
    dialogkit::Reply OnTimer(const dialogkit::Message& message);
    dialogkit::Reply OnThresholdLeft(const dialogkit::Message& message);
    dialogkit::Reply OnThresholdSpin(const dialogkit::Message& message);
    dialogkit::Reply OnTextFocus(const dialogkit::Message& message);
    dialogkit::Reply OnTextFocusLost(const dialogkit::Message& message);
    dialogkit::Reply OnUnitFocus(const dialogkit::Message& message);
    dialogkit::Reply OnActivate(const dialogkit::Message& message);
    dialogkit::Reply OnCopy(const dialogkit::Message& message);
    dialogkit::Reply OnSave(const dialogkit::Message& message);
    dialogkit::Reply OnReset(const dialogkit::Message& message);
    dialogkit::Reply OnProfileSelected(const dialogkit::Message& message);
    dialogkit::Reply OnLayoutChosen(const dialogkit::Message& message);
    dialogkit::Reply OnLearn(const dialogkit::Message& message);
    dialogkit::Reply OnUnitLeft(const dialogkit::Message& message);
    dialogkit::Reply OnUnitLeftWhere(const dialogkit::Message& message);
    dialogkit::Reply OnTestingLeft(const dialogkit::Message& message);
    dialogkit::Reply OnUnitChanged(const dialogkit::Message& message);
    dialogkit::Reply OnNextUnit(const dialogkit::Message& message);
    dialogkit::Reply OnCtlColorStatic(const dialogkit::Message& message);
    dialogkit::Reply OnDestroy(const dialogkit::Message& message);

    // The captions of the controls in the system's language.
    void Localize();
    // The first time it opens: wide enough for every column of the list.
    void WidenForColumns();
    void PlaceBeside(HWND owner);

    KeyUnitEnder& ender_;
    int captionOffset_ = 0;
    KeyVerdictPanel verdict_;
    KeyTablePanel table_;
    dialogkit::AnchorLayoutWin layout_;
    // Its size and place for the next start, saved when it is destroyed.
    const dialogkit::WindowPlaceStore place_{L"Brannoc", L"Taplore", L"Key timing"};
};

// The window that becomes active as one of the program's windows goes
// inactive: the keyboard window, the tool window, another of the program's
// (a modal box or dialog), or another program's.
WindowInFront WindowTakingOver(HWND other, HWND keyboardWindow, HWND toolWindow);
// Another modeless window of the program whose keys are test keys, as the
// tool window's (the Keyboard timing window and its plots): marked while it
// exists (the mark is removed before the window goes).
void MarkToolWindow(HWND window, bool mark);

// Inserts the "Key timing" item (IDM_KEY_TIMING) into the window's system
// menu just before the About item; its text comes from the string table.
void InsertKeyTimingMenuItem(HWND window, HINSTANCE instance);

// A red frame 2 px wide just inside the rectangle (client coordinates),
// drawn with the DC brush: nothing is created, so it may run in the hook.
void DrawChatterFrame(HDC dc, int left, int top, int width, int height);

}  // namespace keyboard_tester
