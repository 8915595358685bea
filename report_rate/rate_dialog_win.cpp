#include "rate_dialog_win.h"

#include "unit_box_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include "rate_files_win.h"
#include "trackmere_resource.h"

namespace mouse_tester {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr size_t kDrainBatch = 4096;
constexpr UINT kLoadDoneMessage = WM_APP + 19;  // wParam: the load's serial
constexpr UINT kUnitLeftMessage = WM_APP + 20;  // the Unit box has lost the focus

}  // namespace

RateDialog::RateDialog()
    : Dialog(IDD_RATE_DIALOG),
      drained(kDrainBatch),
      diagnosticsWindow({[this] { return view_.has() ? &view_.Shown() : nullptr; },
                         [this] { return SelectedDevice(); }, [this] { return SelectedName(); },
                         [this](int cpi) { diagnosticsCpi = cpi; }}) {}

// Ends the load before the reader, explicitly, instead of leaving both to the order in which the
// members are destroyed.
RateDialog::~RateDialog() {
    loadJob.reset();
    watch.reader().Stop();
}

// Puts the entry just before About in the window's system menu. GetSystemMenu with FALSE gives the
// window's own copy of the menu, which may be changed. Without a menu or the string nothing is
// added.
void RateDialog::AddMenuItem(HWND window) {
    const HMENU menu = GetSystemMenu(window, FALSE);
    const std::wstring text = dialogkit::LoadStringResource(GetModuleHandleW(nullptr), IDS_RATE_MENU);
    if (menu == nullptr || text.empty()) return;
    InsertMenuW(menu, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_RATE, text.c_str());
}

// At most one window: a second call restores the open one, brings it to the front and keeps its
// session.
void RateDialog::Open(HWND ownerWindow) {
    if (isOpen()) {
        ShowWindow(hwnd(), SW_RESTORE);
        SetForegroundWindow(hwnd());
        return;
    }
    // Kept for Cpi, which reads the measured resolution from a control of this window.
    owner = ownerWindow;
    // The threshold's spin control.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    CreateModeless(ownerWindow);
}

// Opens the window as the command line asks. The options go to the verdict before Open, because
// OnInitDialog sets up the verdict's controls. Errors are shown after it, when there is a window
// to own the message.
void RateDialog::OpenAtStart(HWND ownerWindow, const RateOptions& options) {
    verdict.ApplyOptions(options);
    Open(ownerWindow);
    if (!options.error.empty()) ShowRateMessage(hwnd(), options.error);
    if (!options.summaryPath.empty()) {
        // Check now that the summary can be written at the end.
        const std::wstring probe = options.summaryPath + L".tmp";
        // An empty file beside the target tests the folder without touching a summary that is
        // already there.
        if (WriteFileText(probe, {})) {
            DeleteFileW(probe.c_str());
        } else {
            ShowRateMessage(hwnd(), L"Cannot write the summary to " + options.summaryPath + L".");
        }
    }
    // Marked as a start load, so closing the window waits for it instead of cancelling it. False
    // here means that the job could not be started; a file that turns out not to be a log is
    // reported later, by EndLoad.
    if (!options.logPath.empty() && !LoadLog(options.logPath, true)) {
        ShowRateMessage(hwnd(), L"Cannot read the log " + options.logPath + L".");
    }
}

// With the window closed, or with no session, this is the text OnDestroy kept, so a caller can
// still ask after the window has gone.
std::string RateDialog::Summary() const {
    if (!isOpen() || !view_.has()) return lastSummary;
    return CurrentSummary();
}

std::string RateDialog::CurrentSummary() const {
    const unit_verdict::Verdict shownVerdict = verdict.Current();
    const DiagnosticFigures diagnostics = view_.Shown().Diagnostics(SelectedDevice());
    // A log cut to a range says so after the diagnostics' lines: its figures
    // are the range's, not the whole log's.
    RateFigures shown = view_.Shown().Figures(SelectedDevice(), Now());
    shown.readOneAtATime = !view_.showingLog() && watch.reader().blocksUnparsed();
    return FormatSummary(SelectedName(), shown, view_.amountsKnown(), &shownVerdict, &diagnostics, view_.RangeLine());
}

dialogkit::Reply RateDialog::HandleMessage(const dialogkit::Message& m) {
    using H = dialogkit::Handler<RateDialog>;
    static constexpr H kHandlers[] = {
        H::OnMessage(WM_TIMER, &RateDialog::OnTimer),
        H::OnMessage(WM_DESTROY, &RateDialog::OnDestroy),
        H::OnMessage(WM_DRAWITEM, &RateDialog::OnDrawItem),
        H::OnCommand(IDC_RATE_DEVICE, CBN_SELCHANGE, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_THRESHOLD, EN_KILLFOCUS, &RateDialog::OnThresholdCompleted),
        H::OnMessage(WM_VSCROLL, &RateDialog::OnThresholdSpin),
        H::OnCommand(IDC_RATE_COPY, BN_CLICKED, &RateDialog::OnCopy),
        H::OnCommand(IDC_RATE_SAVE, BN_CLICKED, &RateDialog::OnSave),
        H::OnCommand(IDC_RATE_OPEN, BN_CLICKED, &RateDialog::OnOpenLog),
        H::OnCommand(IDC_RATE_RESET, BN_CLICKED, &RateDialog::OnReset),
        H::OnCommand(IDC_RATE_LOAD_CANCEL, BN_CLICKED, &RateDialog::OnLoadCancel),
        H::OnMessage(kLoadDoneMessage, &RateDialog::OnLoadDone),
        H::OnCommand(IDC_RATE_PLOT_TYPE, CBN_SELCHANGE, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_PLOT_AXIS, CBN_SELCHANGE, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_PLOT_STYLE, CBN_SELCHANGE, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_RANGE_FROM, EN_KILLFOCUS, &RateDialog::OnRangeCompleted),
        H::OnCommand(IDC_RATE_RANGE_TO, EN_KILLFOCUS, &RateDialog::OnRangeCompleted),
        H::OnCommand(IDC_RATE_SAVE_PICTURE, BN_CLICKED, &RateDialog::OnSavePicture),
        H::OnCommand(IDC_RATE_PLOT_LARGE, BN_CLICKED, &RateDialog::OnShowLarge),
        H::OnCommand(IDC_RATE_INTERVAL_PLOT, STN_DBLCLK, &RateDialog::OnShowLarge),
        H::OnCommand(IDC_RATE_COMPARE, BN_CLICKED, &RateDialog::OnCompare),
        H::OnCommand(IDC_RATE_COMPARE_CLEAR, BN_CLICKED, &RateDialog::OnClearComparison),
        H::OnCommand(IDC_RATE_VERDICT_BUTTONS, CBN_SELCHANGE, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_VERDICT_RATE, CBN_SELCHANGE, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_VERDICT_NOWHEEL, BN_CLICKED, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_VERDICT_TILT, BN_CLICKED, &RateDialog::OnChoiceChanged),
        H::OnCommand(IDC_RATE_NEXT_UNIT, BN_CLICKED, &RateDialog::OnNextUnit),
        H::OnCommand(IDC_RATE_UNIT, EN_CHANGE, &RateDialog::OnUnitChanged),
        H::OnCommand(IDC_RATE_UNIT, EN_KILLFOCUS, &RateDialog::OnUnitCompleted),
        H::OnCommand(IDC_RATE_TESTING, EN_KILLFOCUS, &RateDialog::OnTestingLeft),
        H::OnMessage(kUnitLeftMessage, &RateDialog::OnUnitLeftWhere),
        H::OnMessage(WM_CTLCOLORSTATIC, &RateDialog::OnCtlColorStatic),
        H::OnMessage(WM_SYSCOMMAND, &RateDialog::OnSysCommand),
        H::OnMessage(WM_SETCURSOR, &RateDialog::OnSetCursor),
    };
    if (auto reply = layout.Sizing(m)) return reply;
    if (auto reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

void RateDialog::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.Bind(IDC_RATE_DEVICE, deviceCombo);
    dx.Bind(IDC_RATE_THRESHOLD_SPIN, thresholdSpin);
    dx.ComboIndex(IDC_RATE_DEVICE, deviceChoice);
    dx.Text(IDC_RATE_THRESHOLD, thresholdText);
    dx.Text(IDC_RATE_STATUS, statusText);
    dx.ComboIndex(IDC_RATE_PLOT_TYPE, plots.choices.type);
    dx.ComboIndex(IDC_RATE_PLOT_AXIS, plots.choices.axis);
    dx.ComboIndex(IDC_RATE_PLOT_STYLE, plots.choices.style);
    dx.Text(IDC_RATE_RANGE_FROM, plots.rangeFromText);
    dx.Text(IDC_RATE_RANGE_TO, plots.rangeToText);
    dx.ComboIndex(IDC_RATE_VERDICT_BUTTONS, verdict.buttonsChoice);
    dx.Check(IDC_RATE_VERDICT_NOWHEEL, verdict.noWheel);
    dx.Check(IDC_RATE_VERDICT_TILT, verdict.tilt);
    dx.ComboIndex(IDC_RATE_VERDICT_RATE, verdict.rateChoice);
    dx.Text(IDC_RATE_UNIT, verdict.unitText);
}

bool RateDialog::OnInitDialog() {
    deviceChoice = 0;
    thresholdText = threshold.text();
    figures.Attach(hwnd());
    comparison.Attach();
    verdict.Init();  // the combos' items, before the data exchange selects one
    plots.Init();
    Dialog::OnInitDialog();
    SendItemMessage(IDC_RATE_THRESHOLD, EM_LIMITTEXT, 3);
    thresholdSpin.Send(UDM_SETRANGE32, kMinBounceMs, kMaxBounceMs);
    thresholdSpin.Send(UDM_SETPOS32, 0, threshold.ms());
    layout.Capture(hwnd());  // the template's places, before the size changes
    layout.ShowComparison(false);
    dialogkit::RestoreWindowPlace(hwnd(), place, layout.minimumWindow());
    StartLive();
    SetTimer(hwnd(), kRefreshTimer, kRefreshMs, nullptr);
    DiagnosticsDialog::AddMenuItem(hwnd());
    unit_verdict::StationWindow::AddMenuItem(hwnd());
    return true;
}

dialogkit::Reply RateDialog::OnTimer(const dialogkit::Message& m) {
    if (m.wParam != kRefreshTimer) return dialogkit::kDefaultProcessing;
    Drain();
    WatchReader();
    ShowLoadProgress(hwnd(), loadJob.get(), IDC_RATE_LOAD_PROGRESS, IDC_RATE_LOAD_CANCEL, IDC_RATE_OPEN);
    // Live plots move with the time; a log's change only when something is
    // chosen, which refreshes them then (a maximised plot of 480,000 reports
    // takes over 100 ms to draw).
    Refresh(!view_.showingLog());
    verdict.ShowLedger();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnDestroy(const dialogkit::Message&) {
    KillTimer(hwnd(), kRefreshTimer);
    dialogkit::SaveWindowPlace(hwnd(), place);
    // A /load log is read to its end, so that /rate summarises it; a log
    // opened by hand is given up.
    if (loadJob && loadJob->atStart) loadJob->Wait();
    EndLoad(loadJob && loadJob->atStart);
    // The reader reads what input is left and ends, the window takes all of
    // it, and only then does the queue go.
    watch.reader().EndProcess();
    Drain();
    watch.reader().Stop();
    // The children still exist: the unit box is read as it is now.
    UpdateData(true);
    // The summary at close is of the last unit tested: after "Next unit" the
    // unit under test may have nothing tested.
    if (view_.has()) {
        lastSummary = verdict.UnitTested() || lastTestedSummary.empty() ? CurrentSummary() : lastTestedSummary;
    }
    verdict.EndUnit();
    verdict.FlushLedger();
    verdict.Detach();
    return dialogkit::kDefaultProcessing;
}

dialogkit::Reply RateDialog::OnDrawItem(const dialogkit::Message& m) {
    if (!plots.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam))) return dialogkit::kDefaultProcessing;
    return TRUE;
}

// Shared by the combos and the check box: UpdateData reads all of them at once, so it need not
// know which one changed.
dialogkit::Reply RateDialog::OnChoiceChanged(const dialogkit::Message&) {
    UpdateData(true);
    plots.ShowSelections();  // the large plot's selectors too
    Refresh();
    return dialogkit::kHandled;
}

void RateDialog::OnOK() {
    // Enter in the Unit box (a scanner's) completes the ID; the box's text
    // is selected, so that the next scan replaces it.
    if (GetFocus() == Item(IDC_RATE_TESTING)) {
        verdict.TestingCompleted();
        return;
    }
    if (GetFocus() == Item(IDC_RATE_UNIT)) {
        verdict.UnitCompleted();
        SendItemMessage(IDC_RATE_UNIT, EM_SETSEL, 0, -1);
        return;
    }
    CompleteThreshold();
    plots.ApplyRange();  // Enter in a range box
}

dialogkit::Reply RateDialog::OnThresholdCompleted(const dialogkit::Message&) {
    CompleteThreshold();
    return dialogkit::kHandled;
}

// WM_VSCROLL names its sender in lParam; a scroll from another control is left alone.
dialogkit::Reply RateDialog::OnThresholdSpin(const dialogkit::Message& m) {
    // The spin control has set the box's text before it scrolls.
    if (reinterpret_cast<HWND>(m.lParam) != thresholdSpin.hwnd()) return dialogkit::kDefaultProcessing;
    CompleteThreshold();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnCopy(const dialogkit::Message&) {
    CopyToClipboard(hwnd(), dialogkit::Utf8ToWide(Summary()));
    SetStatus("Summary copied to the clipboard.");
    return dialogkit::kHandled;
}

// Needs one device with reports. The test for All devices is on SelectedDevice, not on the combo,
// because "Last reporting device" has to be resolved to a device as well.
dialogkit::Reply RateDialog::OnSave(const dialogkit::Message&) {
    if (!view_.has() || view_.session().empty()) {
        SetStatus("No reports to save yet.");
        return dialogkit::kHandled;
    }
    if (SelectedDevice() == RateAnalysis::kAllDevices) {
        // A log is one device's timeline.
        ShowRateMessage(hwnd(), L"Save CSV saves one device's reports. Choose a device, not All devices, and save again.");
        return dialogkit::kHandled;
    }
    const std::string said = SaveCsvLog(hwnd(), SelectedName(), Cpi(), view_.session().RecentReports(SelectedDevice()),
                                        view_.session().frequency());
    // An empty answer leaves the status line as it was.
    if (!said.empty()) SetStatus(said);
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnOpenLog(const dialogkit::Message&) {
    wchar_t path[MAX_PATH] = L"";
    OPENFILENAMEW dialog =
        CsvLogBox(hwnd(), path, L"Open CSV log", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    // False when the user cancels, which is no error and says nothing.
    if (!GetOpenFileNameW(&dialog)) return dialogkit::kHandled;
    if (!LoadLog(path)) ShowRateMessage(hwnd(), std::wstring(L"Cannot read the log ") + path + L".");
    return dialogkit::kHandled;
}

void RateDialog::NextSession() {
    if (view_.has() && verdict.UnitTested()) lastTestedSummary = CurrentSummary();
    verdict.EndUnit();
    EndLoad(false);
    StartLive();
}

dialogkit::Reply RateDialog::OnReset(const dialogkit::Message&) {
    NextSession();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnNextUnit(const dialogkit::Message&) {
    // The old unit must be ended with its own figures before NextUnit moves on.
    NextSession();
    verdict.NextUnit();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnUnitChanged(const dialogkit::Message&) {
    verdict.UnitChanged();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnUnitCompleted(const dialogkit::Message&) {
    // Where the focus went is known once it is there.
    PostMessageW(hwnd(), kUnitLeftMessage, 0, 0);
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnUnitLeftWhere(const dialogkit::Message&) {
    // Enter, Tab or a click on another control completes the box; the focus
    // gone to another window leaves a half-typed ID open.
    if (unit_verdict::FocusInWindow(hwnd())) verdict.UnitCompleted();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnTestingLeft(const dialogkit::Message&) {
    // At once, before a click on Next unit ends the unit the correction is for.
    verdict.TestingCompleted();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnCtlColorStatic(const dialogkit::Message& m) {
    if (!verdict.Owns(reinterpret_cast<HWND>(m.lParam))) return dialogkit::kDefaultProcessing;
    // Default processing comes first, since it may set the device context's colours itself; Colour
    // then has the last word. The default brush is still the one returned.
    const LRESULT brush = DefaultWindowProc(m);
    verdict.Colour(reinterpret_cast<HDC>(m.wParam));
    return brush;
}

dialogkit::Reply RateDialog::OnLoadCancel(const dialogkit::Message&) {
    if (loadJob) loadJob->Cancel();  // the worker says when it has stopped
    return dialogkit::kHandled;
}

bool RateDialog::IsCloseBoxClick(HWND window, WPARAM command, LPARAM point) {
    // SC_CLOSE carries the cursor's screen position only when it was chosen
    // with the mouse; from Alt+F4 or the keyboard lParam is 0 or has -1 in its
    // high word. The position on the caption's Close box tells the box's click
    // from the window menu's Close item (which its opening click precedes).
    if ((command & 0xFFF0) != SC_CLOSE || point == 0 || HIWORD(point) == 0xFFFF) return false;
    return SendMessageW(window, WM_NCHITTEST, 0, point) == HTCLOSE;
}

bool RateDialog::IsClickOn(HWND button) {
    // A button says BN_CLICKED for a click, Space, Enter and Esc alike. The
    // position of the message being handled is on the button for a click
    // (its WM_LBUTTONUP); Enter and Esc are still down while their
    // WM_KEYDOWN is handled. Space over a hovered button is taken for a click.
    if (button == nullptr) return false;
    if (GetKeyState(VK_ESCAPE) < 0 || GetKeyState(VK_RETURN) < 0 || GetKeyState(VK_SPACE) < 0) return false;
    const DWORD at = GetMessagePos();
    const POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    RECT rect{};
    return GetWindowRect(button, &rect) && PtInRect(&rect, point);
}

void RateDialog::OnCancel() {
    if (IsClickOn(Item(IDCANCEL))) verdict.CloseClicked();
    Dialog::OnCancel();
}

dialogkit::Reply RateDialog::OnSysCommand(const dialogkit::Message& m) {
    if (IsCloseBoxClick(hwnd(), m.wParam, m.lParam)) verdict.CloseClicked();
    if (unit_verdict::StationWindow::IsMenuCommand(m.wParam)) {
        stationWindow.Open(hwnd());
        return dialogkit::kHandled;
    }
    if ((m.wParam & 0xFFF0) != IDM_DIAGNOSTICS) return dialogkit::kDefaultProcessing;
    diagnosticsWindow.Open(hwnd());
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnLoadDone(const dialogkit::Message& m) {
    // A load given up before its message came has gone already.
    if (loadJob && loadJob->serial() == static_cast<unsigned>(m.wParam)) EndLoad(true);
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnRangeCompleted(const dialogkit::Message&) {
    plots.ApplyRange();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnSavePicture(const dialogkit::Message&) {
    plots.SavePicture(hwnd(), RatePlotsPanel::kPictureWidth, RatePlotsPanel::kPictureHeight);
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnShowLarge(const dialogkit::Message&) {
    largePlot.Open(hwnd());
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnCompare(const dialogkit::Message&) {
    const std::wstring path = comparison.ChooseLog();
    if (!path.empty() && !LoadLog(path, false, true)) {
        ShowRateMessage(hwnd(), std::wstring(L"Cannot read the log ") + path + L".");
    }
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnClearComparison(const dialogkit::Message&) {
    comparison.Clear();
    return dialogkit::kHandled;
}

bool RateDialog::LoadLog(const std::wstring& path, bool atStart, bool compare) {
    EndLoad(false);  // one load at a time: the newer wins
    loadJob = LogLoadJob::Start(path, view_.has() ? view_.session().bounceThresholdMs() : kDefaultBounceMs,
                                diagnosticsWindow.passInches(), hwnd(), kLoadDoneMessage, ++loadSerial);
    if (!loadJob) return false;
    loadJob->atStart = atStart;
    loadJob->compare = compare;
    SetStatus("Reading " + dialogkit::WideToUtf8(FileNameOf(path)) + "...");
    ShowLoadProgress(hwnd(), loadJob.get(), IDC_RATE_LOAD_PROGRESS, IDC_RATE_LOAD_CANCEL, IDC_RATE_OPEN);
    return true;
}

void RateDialog::EndLoad(bool apply) {
    if (!loadJob) return;
    if (!apply) loadJob->Cancel();
    std::unique_ptr<LogLoadJob> job = std::move(loadJob);
    job->Wait();
    ShowLoadProgress(hwnd(), nullptr, IDC_RATE_LOAD_PROGRESS, IDC_RATE_LOAD_CANCEL, IDC_RATE_OPEN);
    if (!apply) return;
    LoadedLog& loaded = job->loaded();
    const std::string name = dialogkit::WideToUtf8(FileNameOf(job->path()));
    if (loaded.end == LogLoadEnd::Cancelled) {
        SetStatus("Reading " + name + " was cancelled; the figures shown are kept.");
        return;
    }
    if (job->compare) {
        comparison.Take(loaded, name);
        return;
    }
    if (loaded.end == LogLoadEnd::NotALog) {
        SetStatus(name + ": " + DescribeLoad(loaded.result) + (loaded.readFailed ? " Reading failed." : "") +
                  " The figures shown are kept.");
        return;
    }
    watch.reader().Stop();  // the log takes the place of live input until Reset
    loaded.analysis->SetBounceThresholdMs(threshold.ms());  // the threshold in force now
    view_.ShowLog(std::move(loaded.analysis), loaded.result.description.empty() ? name : loaded.result.description,
                  loaded.result.buttonDataSeen);
    plots.ShowLog();  // a new log is shown whole, and the boxes say so
    deviceNames.clear();
    deviceChoice = 0;
    SetStatus(name + ": " + DescribeLoad(loaded.result) + (loaded.readFailed ? " Reading stopped early." : "") +
              " Reset returns to live input.");
    RefreshDevices();
    Refresh();
}

// Takes the typed threshold when it is valid, then makes the box and the spin control agree with
// the one in force.
void RateDialog::CompleteThreshold() {
    UpdateData(true);
    // Complete stands on the left so that it runs even without a session; the new threshold is
    // then used by the next one.
    if (threshold.Complete(thresholdText) && view_.has()) {
        view_.SetBounceThresholdMs(threshold.ms());  // recounts every press so far
        Refresh();
    }
    // The box shows the threshold in force: text out of range goes back.
    thresholdText = threshold.text();
    UpdateData(false);
    thresholdSpin.Send(UDM_SETPOS32, 0, threshold.ms());
}

void RateDialog::Refresh(bool plotsToo) {
    if (!view_.has()) return;
    RefreshReaderState();
    RefreshDevices();
    const RateFigures f = view_.Shown().Figures(SelectedDevice(), Now());
    figures.Show(f, view_.showingLog(), view_.amountsKnown());
    layout.ShowComparison(view_.ComparedShown() != nullptr);
    comparison.Show(f);
    verdict.Show(f);
    if (plotsToo) plots.Invalidate();
    diagnosticsWindow.Refresh();
}

// The first of three that is positive: the CPI taken from the passes, the number in the main
// window, the default. Text that is no number clears ok and counts as none.
int RateDialog::Cpi() const {
    // The passes' mean, once "Use as CPI" took it in the Diagnostics window.
    if (diagnosticsCpi > 0) return diagnosticsCpi;
    // The last resolution that "&RES" measured, as the main window shows it.
    BOOL ok = FALSE;
    const int cpi = static_cast<int>(GetDlgItemInt(owner, IDC_CPI, &ok, TRUE));
    return ok && cpi > 0 ? cpi : kDefaultCpi;
}

// Writes its one control directly, since UpdateData(false) would also overwrite boxes being
// edited. The member is set too, so that a later exchange writes the same text.
void RateDialog::SetStatus(const std::string& text, bool fromReader) {
    statusFromReader = fromReader;
    statusText = text;
    SetWindowTextW(Item(IDC_RATE_STATUS), dialogkit::Utf8ToWide(text).c_str());
}

}  // namespace mouse_tester
