#include "mouse_test_dialog_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include "about_dialog_win.h"
#include "direct_input_win.h"
#include "sampling_win.h"
#include "trackmere_resource.h"

namespace mouse_tester {

// Send hands message numbers to SendMessageA unchanged, so the constants used without the SDK
// headers must equal the SDK's.
static_assert(kWmSetRedraw == WM_SETREDRAW);
static_assert(kPbmSetRange == PBM_SETRANGE && kPbmSetPos == PBM_SETPOS);
static_assert(kPbmSetStep == PBM_SETSTEP && kPbmStepIt == PBM_STEPIT);
static_assert(kTbmSetPos == TBM_SETPOS && kTbmSetRange == TBM_SETRANGE);
static_assert(IDM_ABOUTBOX == dialogkit::kAboutCommandId);

namespace {
constexpr wchar_t kCaption[] = L"Trackmere V0.1";
// While a run goes on, and until its last updates are on screen, a timer
// carries out the sampling thread's queued control updates. 10 ms is the
// shortest period the system keeps and quicker than the screen's refresh.
constexpr UINT_PTR kApplyTimerId = 1;
constexpr UINT kApplyPeriodMs = 10;
#ifdef BUILD_BENCH_COUNTERS
// Benchmark builds answer these with the sampling run's poll counters.
constexpr UINT kQueryPolls = WM_APP + 1;
constexpr UINT kQueryGoodPolls = WM_APP + 2;
#endif
// Posted from OnInitDialog: open the report-rate window once the main window is up.
constexpr UINT kOpenRateAtStart = WM_APP + 20;
}  // namespace

// The members refer to each other: measurements holds on to updates, and run to both. The class
// declares them in that order, which is the order of construction whatever this list says.
MouseTestDialog::MouseTestDialog()
    : Dialog(IDD_TRACKMERE_DIALOG),
      updates(static_cast<MouseControls&>(*this), static_cast<TraceCanvas&>(*this)),
      measurements(updates),
      run(measurements, *this, *this, &updates),
      appIcon(LoadIconW(instance(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

dialogkit::Reply MouseTestDialog::HandleMessage(const dialogkit::Message& m) {
    using H = dialogkit::Handler<MouseTestDialog>;
    static constexpr H kHandlers[] = {
        H::OnMessage(WM_SYSCOMMAND, &MouseTestDialog::OnSysCommand),
        H::OnMessage(WM_PAINT, &MouseTestDialog::OnPaint),
        H::OnMessage(WM_QUERYDRAGICON, &MouseTestDialog::OnQueryDragIcon),
        H::OnMessage(WM_MOUSEMOVE, &MouseTestDialog::OnMouseMove),
        H::OnMessage(kOpenRateAtStart, &MouseTestDialog::OnOpenRateAtStart),
        H::OnCommand(IDC_START, BN_CLICKED, &MouseTestDialog::OnStart),
        H::OnCommand(IDC_STOP, BN_CLICKED, &MouseTestDialog::OnStop),
        H::OnCommand(IDC_RES, BN_CLICKED, &MouseTestDialog::OnResClicked),
        H::OnCommand(IDC_FIX, BN_CLICKED, &MouseTestDialog::FocusStart),
        H::OnCommand(IDC_DISTANCE, CBN_SELCHANGE, &MouseTestDialog::FocusStart),
        H::OnMessage(WM_TIMER, &MouseTestDialog::OnTimer),
#ifdef BUILD_BENCH_COUNTERS
        H::OnMessage(kQueryPolls, &MouseTestDialog::OnQueryPolls),
        H::OnMessage(kQueryGoodPolls, &MouseTestDialog::OnQueryGoodPolls),
#endif
    };
    // Messages that get no reply from the table go on to the base class.
    if (auto reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

// One list serves both directions: OnInitDialog fills the controls from the fields, and
// ExchangeFromControls reads the controls back. The options land in measurements.options; a run
// works on the copy that SamplingRun::OnStart makes, so an exchange during a run does not change
// what the sampling thread reads.
void MouseTestDialog::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.Bind(IDC_BALANCE_SLIDER, balanceSlider);
    dx.Bind(IDC_WHEEL_UP_GAUGE, wheelUpGauge);
    dx.Bind(IDC_WHEEL_DOWN_GAUGE, wheelDownGauge);
    dx.Text(IDC_STATUS, statusText);
    dx.Text(IDC_WHEEL_DOWN_TEXT, wheelDownText);
    dx.Text(IDC_WHEEL_UP_TEXT, wheelUpText);
    dx.Text(IDC_SUM_X, sumXText);
    dx.Text(IDC_SUM_Y, sumYText);
    dx.Text(IDC_CPI, cpiText);
    dx.Check(IDC_RES, measurements.options.resolutionMode);
    dx.Check(IDC_CLEAR, measurements.options.clearOnStart);
    dx.ComboSelectionText(IDC_DISTANCE, measurements.options.distanceText);
    dx.Text(IDC_MAX_X, maxXText);
    dx.Text(IDC_MAX_Y, maxYText);
    dx.Text(IDC_BALANCE_TEXT, balanceText);
    dx.Text(IDC_ANGLE, angleText);
    dx.Check(IDC_FIX, measurements.options.fixCursor);
}

bool MouseTestDialog::OnInitDialog() {
    Dialog::OnInitDialog();  // distance list items, then the fields into the controls
    AppendAboutItem(IDS_ABOUTBOX);
    RateDialog::AddMenuItem(hwnd());
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(appIcon));
    SetWindowTextW(hwnd(), kCaption);
    // Without DirectInput there is nothing to poll, so no run can be started.
    if (!InitDirectInput(instance(), hwnd())) EnableWindow(Item(IDC_START), FALSE);
    SendMessageW(hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // SamplingRun::OnStart waits for as long as this flag is set, so it must be clear before the
    // first start.
    run.stopRequested.store(0);
    // The range comes before the position, because a trackbar limits the position to its current
    // range.
    balanceSlider.Send(TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    balanceSlider.Send(TBM_SETPOS, TRUE, kSliderCentre);
    measurements.ClearButtonStates();
    // rateStart is read here, so OpenRateAtStart has to be called before the dialog comes up.
    // Options with an error are passed on as well, even when the window was not asked for.
    if (rateStart.openAtStart() || !rateStart.error.empty()) PostMessageW(hwnd(), kOpenRateAtStart, 0, 0);
    return true;  // the dialog manager focuses "&Start", or "&Exit" when it is disabled
}

void MouseTestDialog::OnOK() {
    // Waits until the sampling thread has let go of this object, then applies its last updates
    // while the controls still exist.
    run.EndRun();
    Dialog::OnOK();
}

void MouseTestDialog::OnCancel() {
    // Exit clicked: the Report rate window goes with this one.
    if (RateDialog::IsClickOn(Item(IDCANCEL))) rateWindow.CloseClicked();
    run.EndRun();
    Dialog::OnCancel();
}

bool MouseTestDialog::PreTranslateMessage(MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_F2) return false;
    rateWindow.Open(hwnd());
    return true;
}

dialogkit::Reply MouseTestDialog::OnOpenRateAtStart(const dialogkit::Message&) {
    rateWindow.OpenAtStart(hwnd(), rateStart);
    return dialogkit::kHandled;
}

dialogkit::Reply MouseTestDialog::OnSysCommand(const dialogkit::Message& m) {
    if (RateDialog::IsCloseBoxClick(hwnd(), m.wParam, m.lParam)) rateWindow.CloseClicked();
    if ((m.wParam & 0xFFF0) == IDM_RATE) {
        rateWindow.Open(hwnd());
        return dialogkit::kHandled;
    }
    if (!dialogkit::IsAboutCommand(m.wParam)) return dialogkit::kDefaultProcessing;
    AboutDialog about;
    about.RunModal(hwnd());
    return dialogkit::kHandled;
}

dialogkit::Reply MouseTestDialog::OnPaint(const dialogkit::Message&) {
    // The path trace is not stored, so ordinary painting does not redraw it.
    if (PaintMinimizedIcon(appIcon)) return dialogkit::kHandled;
    return dialogkit::kDefaultProcessing;
}

dialogkit::Reply MouseTestDialog::OnQueryDragIcon(const dialogkit::Message&) {
    return reinterpret_cast<LRESULT>(appIcon);
}

dialogkit::Reply MouseTestDialog::OnMouseMove(const dialogkit::Message& m) {
    // The coordinates are signed 16-bit halves of lParam: a low word of 0xFFFB is x = -5, not
    // 65531.
    run.OnMouseMove(static_cast<int16_t>(GET_X_LPARAM(m.lParam)), static_cast<int16_t>(GET_Y_LPARAM(m.lParam)));
    return dialogkit::kDefaultProcessing;
}

dialogkit::Reply MouseTestDialog::OnStart(const dialogkit::Message&) {
    run.OnStart();
    // No timer is needed when the thread could not be created. Setting the same id again replaces
    // a timer still left from the previous run.
    if (run.Running()) SetTimer(hwnd(), kApplyTimerId, kApplyPeriodMs, nullptr);
    return dialogkit::kHandled;
}

dialogkit::Reply MouseTestDialog::OnStop(const dialogkit::Message&) {
    // Only asks for the end and switches the controls; the thread clears the request after its
    // current poll. The timer goes on until the thread is gone.
    run.OnStop();
    return dialogkit::kHandled;
}

dialogkit::Reply MouseTestDialog::OnResClicked(const dialogkit::Message&) {
    measurements.OnResClicked();
    return dialogkit::kHandled;
}

dialogkit::Reply MouseTestDialog::FocusStart(const dialogkit::Message&) {
    Focus(IDC_START);
    return dialogkit::kHandled;
}

dialogkit::Reply MouseTestDialog::OnTimer(const dialogkit::Message& m) {
    if (m.wParam != kApplyTimerId) return dialogkit::kDefaultProcessing;
    // Read first: a thread seen gone has queued all it ever will.
    const bool running = run.Running();
    run.ApplyUpdates();
    // If the thread queues its last updates and ends just after ApplyUpdates, running is still
    // true here, so the timer lives for one more tick that shows them.
    if (!running) KillTimer(hwnd(), kApplyTimerId);
    return dialogkit::kHandled;
}

#ifdef BUILD_BENCH_COUNTERS
dialogkit::Reply MouseTestDialog::OnQueryPolls(const dialogkit::Message&) {
    return static_cast<LRESULT>(run.polls.load());
}

// Counts the polls whose read succeeded; the difference from OnQueryPolls is the failed reads.
dialogkit::Reply MouseTestDialog::OnQueryGoodPolls(const dialogkit::Message&) {
    return static_cast<LRESULT>(run.goodPolls.load());
}
#endif

// ------------------------------------------------------------ MouseControls

void MouseTestDialog::SetText(int id, const char* text) { SetWindowTextA(Item(id), text); }

intptr_t MouseTestDialog::Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return SendMessageA(Item(id), message, wParam, lParam);
}

void MouseTestDialog::Show(int id, bool visible) { ShowWindow(Item(id), visible ? SW_SHOW : SW_HIDE); }

void MouseTestDialog::Enable(int id, bool enable) { EnableWindow(Item(id), enable ? TRUE : FALSE); }

void MouseTestDialog::Focus(int id) {
    // Through the dialog manager, so that a focused push button also becomes
    // the default one and Enter then clicks it.
    SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

// Changes the style bit alone. Unlike ShowWindow this repaints nothing, so the screen keeps its
// old picture until the area is invalidated.
void MouseTestDialog::SetVisibleStyle(int id, bool visible) {
    const HWND control = Item(id);
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    SetWindowLongPtrA(control, GWL_STYLE, visible ? (style | WS_VISIBLE) : (style & ~static_cast<LONG_PTR>(WS_VISIBLE)));
}

void MouseTestDialog::Invalidate(int id) { InvalidateRect(Item(id), nullptr, TRUE); }

void MouseTestDialog::ExchangeFromControls() { UpdateData(true); }

// -------------------------------------------------------------- TraceCanvas

void MouseTestDialog::Open() { traceDc = GetDC(hwnd()); }

void MouseTestDialog::MoveTo(int32_t x, int32_t y) { MoveToEx(traceDc, x, y, nullptr); }

// The :: is needed: without it the call would look up this class's own LineTo.
void MouseTestDialog::LineTo(int32_t x, int32_t y) { ::LineTo(traceDc, x, y); }

// A window's device context must be released by the thread that got it; Open and Close both run on
// the GUI thread.
void MouseTestDialog::Close() {
    ReleaseDC(hwnd(), traceDc);
    traceDc = nullptr;
}

// ------------------------------------------------------------------ RunHost

void MouseTestDialog::RedrawWindow() {
    ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// SamplingRun calls this in a loop and checks its flag after each step, so a step must return soon
// even when no message comes: the wait ends after 1 ms.
void MouseTestDialog::WaitStep() {
    // The sampling thread queues its updates and sends nothing here. Messages
    // that other threads send are still carried out while waiting; posted
    // input stays in the queue, so no other handler runs in the middle of
    // this one.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
    // Looking into the queue is what delivers the waiting sent messages; nothing is taken out.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// Passes this to the thread, so the window object must outlive it. The thread closes the returned
// handle itself at the end of SamplingThreadProc; null means failure.
void* MouseTestDialog::CreateSamplingThread() {
    return CreateThread(nullptr, 0, &MouseTestDialog::SamplingThreadEntry, this, 0, nullptr);
}

void MouseTestDialog::SetHighestPriority(void* thread) {
    SetThreadPriority(static_cast<HANDLE>(thread), THREAD_PRIORITY_HIGHEST);
}

void MouseTestDialog::ReportThreadFailure() {
    const std::wstring caption = dialogkit::ExecutableBaseName();
    MessageBoxW(hwnd(), L"The measurement could not be started: no sampling thread.", caption.c_str(),
                MB_OK | MB_ICONERROR);
}

// The device and host live on this thread's stack for one run. SamplingThreadProc clears
// samplingThread as its last step, after which self may already be destroyed and must not be used.
DWORD WINAPI MouseTestDialog::SamplingThreadEntry(LPVOID window) {
    auto* self = static_cast<MouseTestDialog*>(window);
    DirectInputMouse device;
    WinSamplingHost host;
    // The trace goes through the queue too: the GUI thread draws it.
    return self->run.SamplingThreadProc(device, self->updates, host);
}

}  // namespace mouse_tester
