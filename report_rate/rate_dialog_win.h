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
#include "rate_analysis.h"
#include "rate_log.h"
#include "rate_options.h"
#include "raw_input_reader_win.h"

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
    dialogkit::Reply OnSysCommand(const dialogkit::Message& m);

    struct LogLoadJob;
    void StartLive();
    // Starts reading the log on a worker thread; false when the file cannot
    // be opened. `atStart`: /load, whose log the summary at close is of.
    bool LoadLog(const std::wstring& path, bool atStart = false);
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

    RawInputReader reader;
    std::unique_ptr<RateAnalysis> analysis;
    bool showingLog = false;
    std::string logName;       // the loaded log's description
    RawInputReader::State shownReaderState = RawInputReader::State::Stopped;
    int readerRestartsLeft = 1;  // a reader that dies is started again once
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
    int diagnosticsCpi = 0;  // the passes' mean CPI taken for saved logs; 0 none
    DiagnosticsDialog diagnosticsWindow;
};

}  // namespace mouse_tester
