// The "Report rate" window (dialog 110): a modeless window owned by the main
// window that shows the report rate, interval statistics, bounces and wheel
// figures of raw mouse input, with two plots, and copies the summary, saves
// and opens CSV logs. It reads raw input only while it is open, whatever the
// main window's run does.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data_exchange.h"
#include "diagnostics_dialog_win.h"
#include "dialog.h"
#include "plot_series.h"
#include "exit_code.h"
#include "ledger.h"
#include "mouse_verdict.h"
#include "rate_analysis.h"
#include "rate_log.h"
#include "rate_options.h"
#include "raw_input_reader_win.h"
#include "rate_plot_win.h"

namespace mouse_tester {

class RateDialog : public dialogkit::Dialog {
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
    // The last unit's outcome, for the exit code of /rate and /ledger.
    unit_verdict::ExitCode BenchExitCode() const { return outcome.Code(); }

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter completes the threshold's box; the window stays open.
    void OnOK() override;

private:
    dialogkit::Reply OnTimer(const dialogkit::Message& m);
    dialogkit::Reply OnDestroy(const dialogkit::Message& m);
    dialogkit::Reply OnDrawItem(const dialogkit::Message& m);
    dialogkit::Reply OnDeviceChosen(const dialogkit::Message& m);
    dialogkit::Reply OnThresholdCompleted(const dialogkit::Message& m);
    dialogkit::Reply OnThresholdSpin(const dialogkit::Message& m);
    dialogkit::Reply OnCopy(const dialogkit::Message& m);
    dialogkit::Reply OnSave(const dialogkit::Message& m);
    dialogkit::Reply OnOpenLog(const dialogkit::Message& m);
    dialogkit::Reply OnReset(const dialogkit::Message& m);
    dialogkit::Reply OnLoadCancel(const dialogkit::Message& m);
    dialogkit::Reply OnLoadDone(const dialogkit::Message& m);
    // The verdict panel.
    dialogkit::Reply OnVerdictSettings(const dialogkit::Message& m);
    dialogkit::Reply OnNextUnit(const dialogkit::Message& m);
    dialogkit::Reply OnCtlColorStatic(const dialogkit::Message& m);

    // The plots' controls, a loaded log's time range and the comparison.
    dialogkit::Reply OnPlotChosen(const dialogkit::Message& m);
    dialogkit::Reply OnRangeCompleted(const dialogkit::Message& m);
    dialogkit::Reply OnSavePicture(const dialogkit::Message& m);
    dialogkit::Reply OnCompare(const dialogkit::Message& m);
    dialogkit::Reply OnClearComparison(const dialogkit::Message& m);
    void InitPlotControls();
    // Cuts the figures to the range boxes (a loaded log only); says what it
    // cannot read.
    void ApplyRange();
    // The analysis that the figures show: the range's, or the whole session's.
    const RateAnalysis& Shown() const;
    std::vector<PlotLayer> PlotLayers() const;
    PlotView CurrentPlotView() const;
    PlotFrame DrawLeftPlot(HDC dc, const RECT& area) const;
    // A drag on the left plot of a loaded log picks the range.
    static LRESULT CALLBACK PlotProc(HWND plot, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    void DragRange(int fromX, int toX);
    void RefreshComparison(const RateFigures& shown);
    dialogkit::Reply OnSysCommand(const dialogkit::Message& m);

    struct LogLoadJob;
    void StartLive();
    // Starts reading the log on a worker thread; false when the file cannot
    // be opened. `atStart`: /load, whose log the summary at close is of;
    // `compare`: the log goes beside the window's ("Compare with log...").
    bool LoadLog(const std::wstring& path, bool atStart = false, bool compare = false);
    void EndLoad(bool apply);
    void ShowLoadProgress();
    void WatchReader();
    void CompleteThreshold();
    void Drain();
    void Refresh();
    void RefreshReaderState();
    void RefreshDevices();
    int SelectedDevice() const;
    std::string SelectedName() const;
    int64_t Now() const;
    int Cpi() const;
    // `fromReader`: the reader's state, which its next state may replace.
    void SetStatus(const std::string& text, bool fromReader = false);
    void SetTextIfChanged(int id, const std::string& text);
    // The verdict panel.
    void LocalizeBench();
    MouseVerdictSettings VerdictSettings() const;
    // Every input of the verdict, from the figures shown.
    MouseVerdictInputs VerdictInputs(const RateFigures& f) const;
    unit_verdict::Verdict CurrentVerdict() const;
    // The summary of what the window shows now (analysis set).
    std::string CurrentSummary() const;
    void ShowVerdict(const RateFigures& f);
    // The unit ends (Reset, Next unit, close): its outcome, and its ledger row.
    void EndUnit();

    RawInputReader reader;
    std::unique_ptr<RateAnalysis> analysis;
    bool showingLog = false;
    std::string logName;       // the loaded log's description
    RawInputReader::State shownReaderState = RawInputReader::State::Stopped;
    int readerRestartsLeft = 1;  // a reader that dies is started again once
    uint64_t readerLostAtStart = 0;  // the reader's lost count when the session began
    bool readerGone = false;     // it died again: the figures stay as they were
    int64_t readerGoneTicks = 0;
    std::string readerNote;      // the restart, said after the reader's state
    bool statusFromReader = true;
    std::unique_ptr<LogLoadJob> loadJob;
    unsigned loadSerial = 0;
    std::vector<std::string> deviceNames;  // by slot of the analysis
    std::vector<RawReport> drained;        // the window's side of the hand-over
    std::string lastSummary;
    HWND owner = nullptr;

    dialogkit::Control deviceCombo;
    dialogkit::Control thresholdSpin;
    BounceThresholdEntry threshold;  // in force; the box's text applies when complete
    int deviceChoice = 0;  // 0 the last reporting device, 1 all, 2.. a device
    std::string thresholdText = "30";
    std::string statusText;
    std::array<std::string, 64> shownTexts;  // what each figure control shows

    // The plots' choices (combo indexes), the range and the compared log.
    int plotType = 0, plotAxis = 0, plotStyle = 0;
    std::string rangeFromText, rangeToText;
    TimeRange range;
    std::unique_ptr<RateAnalysis> rangeAnalysis;  // the loaded log's reports in the range
    std::unique_ptr<RateAnalysis> compared;       // a second log, over the plots and beside the figures
    std::unique_ptr<RateAnalysis> comparedRange;  // its reports in the range
    std::string comparedName;
    PlotFrame shownPlot;       // where the left plot was drawn last
    int dragStartX = -1;       // a drag on it: where it started
    std::array<std::string, 50> shownPlotTexts;  // from IDC_RATE_PLOT_TYPE on
    // The verdict panel: its settings as the controls show them, the unit,
    // the ledger and the outcome of the units so far.
    int buttonsChoice = 2;  // 2, 3, 5 buttons
    int noWheel = 0;
    int rateChoice = 0;     // 0 none, then kNominalRates
    std::string unitText;
    std::wstring ledgerPath;
    unit_verdict::LedgerWriter ledger;
    unit_verdict::BenchOutcome outcome;
    HFONT verdictFont = nullptr;  // the window's font, large and bold; made and deleted with the window
    bool verdictPassed = false;
    std::string shownVerdict, shownReasons;
    int diagnosticsCpi = 0;  // the passes' mean CPI taken for saved logs; 0 none
    DiagnosticsDialog diagnosticsWindow;
};

}  // namespace mouse_tester
