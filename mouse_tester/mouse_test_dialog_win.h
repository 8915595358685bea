// Trackmere's main window (dialog 102): the window's handlers, its data
// exchange, and the Win32 side of the measurement core's control operations
// and of starting and ending sampling runs.
#pragma once

#include <windows.h>

#include <string>

#include "data_exchange.h"
#include "dialog.h"
#include "mouse_measurements.h"
#include "rate_dialog_win.h"
#include "sampling_run.h"

namespace mouse_tester {

class MouseTestDialog : public dialogkit::Dialog, private MouseControls, private TraceCanvas, private RunHost {
public:
    MouseTestDialog();

    // The "Report rate" window: F2 or the system menu; /rate and /load open
    // it at start.
    void OpenRateAtStart(const RateOptions& options) { rateStart = options; }
    std::string RateSummary() const { return rateWindow.Summary(); }
    unit_verdict::ExitCode RateExitCode() const { return rateWindow.BenchExitCode(); }

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateMessage(MSG& message) override;

private:
    dialogkit::Reply OnOpenRateAtStart(const dialogkit::Message& m);
    dialogkit::Reply OnSysCommand(const dialogkit::Message& m);
    dialogkit::Reply OnPaint(const dialogkit::Message& m);
    dialogkit::Reply OnQueryDragIcon(const dialogkit::Message& m);
    dialogkit::Reply OnMouseMove(const dialogkit::Message& m);
    dialogkit::Reply OnStart(const dialogkit::Message& m);
    dialogkit::Reply OnStop(const dialogkit::Message& m);
    dialogkit::Reply OnResClicked(const dialogkit::Message& m);
    dialogkit::Reply FocusStart(const dialogkit::Message& m);
    dialogkit::Reply OnTimer(const dialogkit::Message& m);
#ifdef BUILD_BENCH_COUNTERS
    dialogkit::Reply OnQueryPolls(const dialogkit::Message& m);
    dialogkit::Reply OnQueryGoodPolls(const dialogkit::Message& m);
#endif

    // MouseControls, on the GUI thread: called by the handlers, and by the
    // update queue as it carries out the sampling thread's updates.
    void SetText(int id, const char* text) override;
    intptr_t Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void Show(int id, bool visible) override;
    void Enable(int id, bool enable) override;
    void Focus(int id) override;
    void SetVisibleStyle(int id, bool visible) override;
    void Invalidate(int id) override;
    void ExchangeFromControls() override;

    // TraceCanvas, on the GUI thread as the queue carries out the sampling
    // thread's trace: a device context held from a run's start to its end.
    // The window does not clip its children, so the trace runs over the
    // controls.
    void Open() override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Close() override;

    // RunHost
    void RedrawWindow() override;
    void WaitStep() override;
    void* CreateSamplingThread() override;
    void SetHighestPriority(void* thread) override;
    void ReportThreadFailure() override;

    static DWORD WINAPI SamplingThreadEntry(LPVOID window);

    ControlUpdateQueue updates;      // the sampling thread's control updates
    MouseMeasurements measurements;  // the measurement members and options
    SamplingRun run;

    dialogkit::Control balanceSlider;
    dialogkit::Control wheelUpGauge;
    dialogkit::Control wheelDownGauge;
    std::string statusText;
    std::string wheelDownText = "0";
    std::string wheelUpText = "0";
    std::string sumXText = "0";
    std::string sumYText = "0";
    std::string cpiText;
    std::string maxXText = "0";
    std::string maxYText = "0";
    std::string balanceText = "0";
    std::string angleText;
    HICON appIcon;
    RateDialog rateWindow;
    RateOptions rateStart;
    HDC traceDc = nullptr;
};

}  // namespace mouse_tester
