// The "Report rate" window (dialog 110): a modeless window owned by the main
// window that shows the report rate, interval statistics, bounces and wheel
// figures of raw mouse input, with two plots, and copies the summary, saves
// and opens CSV logs. It reads raw input only while it is open, whatever the
// main window's run does.
//
// The window keeps the message map, the raw-input reader, the device list,
// the status line and the log loading job; each panel is a class of its own
// that the window hands its controls: the figures (rate_figures_win), the
// plots and their range (rate_plots_panel_win), the comparison
// (rate_comparison_win) and the verdict with the unit and the ledger
// (rate_verdict_win). What they show is the RateView (rate_view, portable).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data_exchange.h"
#include "diagnostics_dialog_win.h"
#include "dialog.h"
#include "exit_code.h"
#include "rate_analysis.h"
#include "rate_comparison_win.h"
#include "rate_figures_win.h"
#include "rate_log_load_win.h"
#include "rate_options.h"
#include "rate_panel_host_win.h"
#include "rate_plot_window_win.h"
#include "rate_plots_panel_win.h"
#include "rate_verdict_win.h"
#include "rate_window_layout_win.h"
#include "window_place_win.h"
#include "rate_reader_watch_win.h"
#include "station_window_win.h"

namespace mouse_tester {

class RateDialog : public dialogkit::Dialog, private RatePanelHost {
public:
    RateDialog();
    ~RateDialog() override;

    // Adds "&Report rate..." to `window`'s system menu, before the About item.
    static void AddMenuItem(HWND window);

    // Opens the window owned by `owner`, or brings it to the front.
    void Open(HWND owner);
    // For /rate and /load: opens the window at start (on the log if given)
    // and says in a message box what cannot be read or written.
    void OpenAtStart(HWND owner, const RateOptions& options);
    // The summary of what the window shows, or showed when it closed; empty
    // when it never opened.
    std::string Summary() const;
    bool isOpen() const { return hwnd() != nullptr; }
    // The window is closing by a left click, its own or its owner's: that
    // press is no test of the unit.
    void CloseClicked() { verdict.CloseClicked(); }
    // Whether a WM_SYSCOMMAND is the caption's Close box clicked, and whether
    // a button's BN_CLICKED came from a left click on it.
    static bool IsCloseBoxClick(HWND window, WPARAM command, LPARAM point);
    static bool IsClickOn(HWND button);
    // The last unit's outcome, for the exit code of /rate and /ledger.
    unit_verdict::ExitCode BenchExitCode() const { return verdict.ExitCode(); }

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter completes the threshold's box; the window stays open.
    void OnOK() override;
    void OnCancel() override;

private:
    dialogkit::Reply OnTimer(const dialogkit::Message& m);
    dialogkit::Reply OnDestroy(const dialogkit::Message& m);
    dialogkit::Reply OnDrawItem(const dialogkit::Message& m);
    dialogkit::Reply OnThresholdCompleted(const dialogkit::Message& m);
    dialogkit::Reply OnThresholdSpin(const dialogkit::Message& m);
    dialogkit::Reply OnCopy(const dialogkit::Message& m);
    dialogkit::Reply OnSave(const dialogkit::Message& m);
    dialogkit::Reply OnOpenLog(const dialogkit::Message& m);
    dialogkit::Reply OnReset(const dialogkit::Message& m);
    dialogkit::Reply OnLoadCancel(const dialogkit::Message& m);
    dialogkit::Reply OnLoadDone(const dialogkit::Message& m);
    dialogkit::Reply OnSysCommand(const dialogkit::Message& m);
    // The panels' controls.
    dialogkit::Reply OnChoiceChanged(const dialogkit::Message& m);
    dialogkit::Reply OnRangeCompleted(const dialogkit::Message& m);
    dialogkit::Reply OnSavePicture(const dialogkit::Message& m);
    dialogkit::Reply OnShowLarge(const dialogkit::Message& m);
    dialogkit::Reply OnCompare(const dialogkit::Message& m);
    dialogkit::Reply OnClearComparison(const dialogkit::Message& m);
    dialogkit::Reply OnNextUnit(const dialogkit::Message& m);
    dialogkit::Reply OnUnitChanged(const dialogkit::Message& m);
    dialogkit::Reply OnUnitCompleted(const dialogkit::Message& m);
    dialogkit::Reply OnUnitLeftWhere(const dialogkit::Message& m);
    dialogkit::Reply OnTestingLeft(const dialogkit::Message& m);
    dialogkit::Reply OnCtlColorStatic(const dialogkit::Message& m);

    // RatePanelHost
    HWND window() const override { return hwnd(); }
    RateView& view() override { return view_; }
    const RateView& view() const override { return view_; }
    int SelectedDevice() const override;
    std::string SelectedName() const override;
    int JudgedDevice() const override;
    std::string JudgedName() const override;
    int TestedDevices() const override;
    // Left presses on this window: the bench's clicks, no test of a unit.
    dialogkit::Reply OnSetCursor(const dialogkit::Message& m);
    std::string NameOf(int device) const;
    int64_t Now() const override;
    int BounceThresholdMs() const override { return threshold.ms(); }
    // `fromReader`: the reader's state, which its next state may replace.
    void SetStatus(const std::string& text) override { SetStatus(text, false); }
    void SetStatus(const std::string& text, bool fromReader);
    void ExchangeFromControls() override { UpdateData(true); }
    void Refresh() override { Refresh(true); }
    // `plotsToo` false: the figures, the comparison and the verdict only.
    void Refresh(bool plotsToo);

    void StartLive();
    // Starts reading the log on a worker thread; false when the file cannot
    // be opened. `atStart`: /load, whose log the summary at close is of;
    // `compare`: the log goes beside the window's ("Compare with log...").
    bool LoadLog(const std::wstring& path, bool atStart = false, bool compare = false);
    void EndLoad(bool apply);
    void WatchReader();
    void CompleteThreshold();
    void Drain();
    void RefreshReaderState();
    void RefreshDevices();
    int Cpi() const;
    // The summary of what the window shows now (a session or log shown).
    std::string CurrentSummary() const;
    // The unit ends (Reset, Next unit), and live input starts anew.
    void NextSession();

    RateReaderWatch watch;
    RateView view_;
    bool statusFromReader = true;  // the status line says the reader's state
    uint64_t readerLostAtStart = 0;  // the reader's lost count when the session began
    std::unique_ptr<LogLoadJob> loadJob;
    unsigned loadSerial = 0;
    std::vector<std::string> deviceNames;  // by slot of the analysis
    std::string unitItemText;              // the Device box's first item as shown
    std::vector<RawReport> drained;        // the window's side of the hand-over
    std::string lastSummary;
    std::string lastTestedSummary;  // of the last unit ended with anything tested
    HWND owner = nullptr;

    dialogkit::Control deviceCombo;
    dialogkit::Control thresholdSpin;
    BounceThresholdEntry threshold;  // in force; the box's text applies when complete
    int deviceChoice = 0;  // kUnitUnderTestChoice, kAllDevicesChoice, then each device
    std::string thresholdText = "30";
    std::string statusText;
    int diagnosticsCpi = 0;  // the passes' mean CPI taken for saved logs; 0 none
    DiagnosticsDialog diagnosticsWindow;

    RateWindowLayout layout;
    // Its size and place for the next start, saved when it closes.
    const dialogkit::WindowPlaceStore place{L"Lumivex", L"Trackmere", L"Report rate"};
    RateFiguresPanel figures;
    RatePlotsPanel plots{*this};
    RateComparisonPanel comparison{*this};
    RateVerdictPanel verdict{*this, diagnosticsWindow};
    RatePlotWindow largePlot{plots, *this};
    unit_verdict::StationWindow stationWindow{[this] { return verdict.ledgerPath(); }};
};

}  // namespace mouse_tester
