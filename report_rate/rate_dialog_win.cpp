#include "rate_dialog_win.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>

#include "bench_captions.h"
#include "ledger_file_win.h"
#include "rate_plot_win.h"
#include "trackmere_resource.h"
#include "unit_id.h"

namespace mouse_tester {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr size_t kDrainBatch = 4096;
constexpr wchar_t kCsvFilter[] = L"CSV logs (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
constexpr int kFirstDeviceChoice = 2;  // after "Last reporting device" and "All devices"
constexpr UINT kLoadDoneMessage = WM_APP + 19;  // wParam: the load's serial
constexpr int kProgressSteps = 1000;
// The plots' choices, in their combo boxes' order.
constexpr const wchar_t* kAxisChoices[] = {L"Auto (fits the data)", L"Linear", L"Log"};
constexpr AxisChoice kAxisValues[] = {AxisChoice::Fit, AxisChoice::Linear, AxisChoice::Log};
constexpr const wchar_t* kStyleChoices[] = {L"Points", L"Lines", L"Points and lines"};
constexpr PlotStyle kStyleValues[] = {PlotStyle::Points, PlotStyle::Lines, PlotStyle::Both};
constexpr double kLiveSeconds = 10.0;
constexpr int kPictureWidth = 800, kPictureHeight = 450;
constexpr wchar_t kPngFilter[] = L"PNG pictures (*.png)\0*.png\0All files (*.*)\0*.*\0";

std::string Decimal(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void ShowMessage(HWND owner, const std::wstring& text) {
    const std::wstring caption = dialogkit::ExecutableBaseName() + L" report rate";
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

// The common file box's fields for a CSV log: `path` (MAX_PATH characters)
// is where the box starts and what it fills in.
OPENFILENAMEW CsvLogBox(HWND owner, wchar_t* path, const wchar_t* title, DWORD flags) {
    OPENFILENAMEW box{};
    box.lStructSize = sizeof box;
    box.hwndOwner = owner;
    box.lpstrFilter = kCsvFilter;
    box.lpstrFile = path;
    box.nMaxFile = MAX_PATH;
    box.lpstrTitle = title;
    box.Flags = flags;
    return box;
}

// The whole of `text` to `path`; false when the file cannot be written.
bool WriteFileText(const std::wstring& path, const std::string& text) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

// "12:34:56", the local time of day.
std::string TimeOfDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    return text;
}

// The verdict panel's button counts, by the combo's index.
constexpr int kButtonChoices[] = {2, 3, 5};
constexpr COLORREF kPassColour = RGB(0, 128, 0), kFailColour = RGB(200, 0, 0);

// The panel's captions: caption i is string IDS_RATE_BENCH_<language> + i.
// The last one is the expected rate's "None".
constexpr int kBenchCaptionControls[] = {
    IDC_RATE_VERDICT_GROUP, IDC_RATE_BUTTONS_LABEL, IDC_RATE_VERDICT_NOWHEEL,
    IDC_RATE_RATE_LABEL,    IDC_RATE_UNIT_LABEL,    IDC_RATE_NEXT_UNIT,
};
constexpr int kNoneCaption = 6;

int BenchCaptionBase(unit_verdict::CaptionLanguage language) {
    switch (language) {
        case unit_verdict::CaptionLanguage::kSimplifiedChinese: return IDS_RATE_BENCH_ZH_HANS;
        case unit_verdict::CaptionLanguage::kTraditionalChinese: return IDS_RATE_BENCH_ZH_HANT;
        default: return IDS_RATE_BENCH_EN;
    }
}

// "1.4.0.0", the file version in the program's version resource.
std::string ToolVersion() {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    const HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    const DWORD size = found != nullptr ? SizeofResource(nullptr, found) : 0;
    // VS_FIXEDFILEINFO starts with its signature on a DWORD boundary.
    for (DWORD at = 0; bytes != nullptr && at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        VS_FIXEDFILEINFO info;
        memcpy(&info, bytes + at, sizeof info);
        if (info.dwSignature != 0xFEEF04BD) continue;
        char text[48];
        std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(info.dwFileVersionMS)),
                      static_cast<unsigned long>(LOWORD(info.dwFileVersionMS)),
                      static_cast<unsigned long>(HIWORD(info.dwFileVersionLS)),
                      static_cast<unsigned long>(LOWORD(info.dwFileVersionLS)));
        return text;
    }
    return "";
}

}  // namespace

// A log read on a worker thread, so that a large one leaves the window
// answering. The window goes on showing what it showed until the worker
// posts kLoadDoneMessage. The file and the thread live as long as the job.
struct RateDialog::LogLoadJob {
    LogLoadJob(const std::wstring& logPath, HANDLE logFile, int thresholdMs, double passDistanceInches, HWND window,
               unsigned jobSerial)
        : path(logPath),
          file(logFile),
          bounceThresholdMs(thresholdMs),
          passInches(passDistanceInches),
          notify(window),
          serial(jobSerial) {
        LARGE_INTEGER bytes{};
        if (GetFileSizeEx(file, &bytes)) size = static_cast<uint64_t>(bytes.QuadPart);
        thread = CreateThread(nullptr, 0, &LogLoadJob::Run, this, 0, nullptr);
    }
    ~LogLoadJob() {
        progress.cancel = true;
        if (thread != nullptr) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        CloseHandle(file);
    }
    LogLoadJob(const LogLoadJob&) = delete;
    LogLoadJob& operator=(const LogLoadJob&) = delete;

    static DWORD WINAPI Run(void* parameter) {
        auto* job = static_cast<LogLoadJob*>(parameter);
        const LogSource read = [job](char* data, size_t bytes) -> int64_t {
            DWORD got = 0;
            if (!ReadFile(job->file, data, static_cast<DWORD>(bytes), &got, nullptr)) return -1;
            return got;
        };
        job->loaded = LoadCsvLog(read, job->bounceThresholdMs, job->progress, size_t{1} << 16, kDefaultRingCapacity,
                                 job->passInches);
        PostMessageW(job->notify, kLoadDoneMessage, job->serial, 0);
        return 0;
    }

    // Waits for the worker to end by itself.
    void Wait() const {
        if (thread != nullptr) WaitForSingleObject(thread, INFINITE);
    }

    const std::wstring path;
    const HANDLE file;
    const int bounceThresholdMs;
    const double passInches;  // the distance in force: the log's strokes are its passes
    const HWND notify;
    const unsigned serial;
    uint64_t size = 0;
    bool atStart = false;
    bool compare = false;  // "Compare with log...": the log goes beside the window's
    LogLoadProgress progress;
    LoadedLog loaded;  // the worker's until it posts
    HANDLE thread = nullptr;
};

RateDialog::RateDialog()
    : Dialog(IDD_RATE_DIALOG),
      drained(kDrainBatch),
      diagnosticsWindow({[this] { return rangeAnalysis ? rangeAnalysis.get() : analysis.get(); },
                         [this] { return SelectedDevice(); },
                         [this] { return SelectedName(); }, [this](int cpi) { diagnosticsCpi = cpi; }}) {}

RateDialog::~RateDialog() {
    loadJob.reset();
    reader.Stop();
}

void RateDialog::AddMenuItem(HWND window) {
    const HMENU menu = GetSystemMenu(window, FALSE);
    const std::wstring text = dialogkit::LoadStringResource(GetModuleHandleW(nullptr), IDS_RATE_MENU);
    if (menu == nullptr || text.empty()) return;
    InsertMenuW(menu, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_RATE, text.c_str());
}

void RateDialog::Open(HWND ownerWindow) {
    if (isOpen()) {
        ShowWindow(hwnd(), SW_RESTORE);
        SetForegroundWindow(hwnd());
        return;
    }
    owner = ownerWindow;
    // The threshold's spin control.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    CreateModeless(ownerWindow);
}

void RateDialog::OpenAtStart(HWND ownerWindow, const RateOptions& options) {
    // The bench switches: the panel starts with them.
    const auto buttons = std::find(std::begin(kButtonChoices), std::end(kButtonChoices), options.verdict.buttons);
    buttonsChoice = buttons != std::end(kButtonChoices) ? static_cast<int>(buttons - std::begin(kButtonChoices)) : 2;
    noWheel = options.verdict.wheel ? 0 : 1;
    const auto rate = std::find(std::begin(kNominalRates), std::end(kNominalRates), options.verdict.expectedHz);
    rateChoice = rate != std::end(kNominalRates) ? 1 + static_cast<int>(rate - std::begin(kNominalRates)) : 0;
    unitText = unit_verdict::CleanUnitId(dialogkit::WideToUtf8(options.unitId));
    ledgerPath = options.ledgerPath;
    Open(ownerWindow);
    if (!options.error.empty()) ShowMessage(hwnd(), options.error);
    if (!options.summaryPath.empty()) {
        // Check now that the summary can be written at the end.
        const std::wstring probe = options.summaryPath + L".tmp";
        if (WriteFileText(probe, {})) {
            DeleteFileW(probe.c_str());
        } else {
            ShowMessage(hwnd(), L"Cannot write the summary to " + options.summaryPath + L".");
        }
    }
    if (!options.logPath.empty() && !LoadLog(options.logPath, true)) {
        ShowMessage(hwnd(), L"Cannot read the log " + options.logPath + L".");
    }
}

std::string RateDialog::Summary() const {
    if (!isOpen() || !analysis) return lastSummary;
    return CurrentSummary();
}

std::string RateDialog::CurrentSummary() const {
    const unit_verdict::Verdict verdict = CurrentVerdict();
    const DiagnosticFigures diagnostics = Shown().Diagnostics(SelectedDevice());
    // A log cut to a range says so after the diagnostics' lines: its figures
    // are the range's, not the whole log's.
    return FormatSummary(SelectedName(), Shown().Figures(SelectedDevice(), Now()), !showingLog, &verdict,
                         &diagnostics, showingLog && rangeAnalysis ? FormatRangeLine(range) : std::string());
}

dialogkit::Reply RateDialog::HandleMessage(const dialogkit::Message& m) {
    using H = dialogkit::Handler<RateDialog>;
    static constexpr H kHandlers[] = {
        H::OnMessage(WM_TIMER, &RateDialog::OnTimer),
        H::OnMessage(WM_DESTROY, &RateDialog::OnDestroy),
        H::OnMessage(WM_DRAWITEM, &RateDialog::OnDrawItem),
        H::OnCommand(IDC_RATE_DEVICE, CBN_SELCHANGE, &RateDialog::OnDeviceChosen),
        H::OnCommand(IDC_RATE_THRESHOLD, EN_KILLFOCUS, &RateDialog::OnThresholdCompleted),
        H::OnMessage(WM_VSCROLL, &RateDialog::OnThresholdSpin),
        H::OnCommand(IDC_RATE_COPY, BN_CLICKED, &RateDialog::OnCopy),
        H::OnCommand(IDC_RATE_SAVE, BN_CLICKED, &RateDialog::OnSave),
        H::OnCommand(IDC_RATE_OPEN, BN_CLICKED, &RateDialog::OnOpenLog),
        H::OnCommand(IDC_RATE_RESET, BN_CLICKED, &RateDialog::OnReset),
        H::OnCommand(IDC_RATE_LOAD_CANCEL, BN_CLICKED, &RateDialog::OnLoadCancel),
        H::OnMessage(kLoadDoneMessage, &RateDialog::OnLoadDone),
        H::OnCommand(IDC_RATE_PLOT_TYPE, CBN_SELCHANGE, &RateDialog::OnPlotChosen),
        H::OnCommand(IDC_RATE_PLOT_AXIS, CBN_SELCHANGE, &RateDialog::OnPlotChosen),
        H::OnCommand(IDC_RATE_PLOT_STYLE, CBN_SELCHANGE, &RateDialog::OnPlotChosen),
        H::OnCommand(IDC_RATE_RANGE_FROM, EN_KILLFOCUS, &RateDialog::OnRangeCompleted),
        H::OnCommand(IDC_RATE_RANGE_TO, EN_KILLFOCUS, &RateDialog::OnRangeCompleted),
        H::OnCommand(IDC_RATE_SAVE_PICTURE, BN_CLICKED, &RateDialog::OnSavePicture),
        H::OnCommand(IDC_RATE_COMPARE, BN_CLICKED, &RateDialog::OnCompare),
        H::OnCommand(IDC_RATE_COMPARE_CLEAR, BN_CLICKED, &RateDialog::OnClearComparison),
        H::OnCommand(IDC_RATE_VERDICT_BUTTONS, CBN_SELCHANGE, &RateDialog::OnVerdictSettings),
        H::OnCommand(IDC_RATE_VERDICT_RATE, CBN_SELCHANGE, &RateDialog::OnVerdictSettings),
        H::OnCommand(IDC_RATE_VERDICT_NOWHEEL, BN_CLICKED, &RateDialog::OnVerdictSettings),
        H::OnCommand(IDC_RATE_NEXT_UNIT, BN_CLICKED, &RateDialog::OnNextUnit),
        H::OnMessage(WM_CTLCOLORSTATIC, &RateDialog::OnCtlColorStatic),
        H::OnMessage(WM_SYSCOMMAND, &RateDialog::OnSysCommand),
    };
    if (auto reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

void RateDialog::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.Bind(IDC_RATE_DEVICE, deviceCombo);
    dx.Bind(IDC_RATE_THRESHOLD_SPIN, thresholdSpin);
    dx.ComboIndex(IDC_RATE_DEVICE, deviceChoice);
    dx.Text(IDC_RATE_THRESHOLD, thresholdText);
    dx.Text(IDC_RATE_STATUS, statusText);
    dx.ComboIndex(IDC_RATE_PLOT_TYPE, plotType);
    dx.ComboIndex(IDC_RATE_PLOT_AXIS, plotAxis);
    dx.ComboIndex(IDC_RATE_PLOT_STYLE, plotStyle);
    dx.Text(IDC_RATE_RANGE_FROM, rangeFromText);
    dx.Text(IDC_RATE_RANGE_TO, rangeToText);
    dx.ComboIndex(IDC_RATE_VERDICT_BUTTONS, buttonsChoice);
    dx.Check(IDC_RATE_VERDICT_NOWHEEL, noWheel);
    dx.ComboIndex(IDC_RATE_VERDICT_RATE, rateChoice);
    dx.Text(IDC_RATE_UNIT, unitText);
}

bool RateDialog::OnInitDialog() {
    shownTexts.fill(std::string(1, '\x01'));
    shownPlotTexts.fill(std::string(1, '\x01'));  // nothing shown yet: every figure is set once
    deviceChoice = 0;
    thresholdText = threshold.text();
    shownVerdict.clear();
    shownReasons.clear();
    LocalizeBench();  // the combos' items, before the data exchange selects one
    InitPlotControls();
    Dialog::OnInitDialog();
    SendItemMessage(IDC_RATE_UNIT, EM_LIMITTEXT, unit_verdict::kMaxUnitIdChars);
    SendItemMessage(IDC_RATE_THRESHOLD, EM_LIMITTEXT, 3);
    thresholdSpin.Send(UDM_SETRANGE32, kMinBounceMs, kMaxBounceMs);
    thresholdSpin.Send(UDM_SETPOS32, 0, threshold.ms());
    SendItemMessage(IDC_RATE_LOAD_PROGRESS, PBM_SETRANGE32, 0, kProgressSteps);
    StartLive();
    SetTimer(hwnd(), kRefreshTimer, kRefreshMs, nullptr);
    DiagnosticsDialog::AddMenuItem(hwnd());
    return true;
}

dialogkit::Reply RateDialog::OnTimer(const dialogkit::Message& m) {
    if (m.wParam != kRefreshTimer) return dialogkit::kDefaultProcessing;
    Drain();
    WatchReader();
    ShowLoadProgress();
    Refresh();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnDestroy(const dialogkit::Message&) {
    KillTimer(hwnd(), kRefreshTimer);
    // A /load log is read to its end, so that /rate summarises it; a log
    // opened by hand is given up.
    if (loadJob && loadJob->atStart) loadJob->Wait();
    EndLoad(loadJob && loadJob->atStart);
    // The reader reads what input is left and ends, the window takes all of
    // it, and only then does the queue go.
    reader.EndProcess();
    Drain();
    reader.Stop();
    // The children still exist: the unit box is read as it is now.
    UpdateData(true);
    if (analysis) lastSummary = CurrentSummary();
    EndUnit();
    if (!ledgerPath.empty() && ledger.pendingRows() > 0) {
        // The window goes now: what is not in the ledger is said, and the exit code says it too.
        // Rows an earlier unit left pending get one more try.
        unit_verdict::LedgerFileWin file(ledgerPath);
        const unit_verdict::AppendResult flushed = ledger.Flush(file);
        file.Close();
        if (ledger.pendingRows() > 0) {
            outcome.WriteFailed();
            const std::wstring text = dialogkit::Utf8ToWide(unit_verdict::AppendFailureText(flushed, ledger.pendingRows())) +
                                      L"\n" + ledgerPath;
            ShowMessage(nullptr, text);
        }
    }
    SendItemMessage(IDC_RATE_VERDICT, WM_SETFONT, 0);
    if (verdictFont != nullptr) DeleteObject(verdictFont);
    verdictFont = nullptr;
    return dialogkit::kDefaultProcessing;
}

dialogkit::Reply RateDialog::OnDrawItem(const dialogkit::Message& m) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
    if (!analysis || (item->CtlID != IDC_RATE_INTERVAL_PLOT && item->CtlID != IDC_RATE_HISTOGRAM_PLOT)) {
        return dialogkit::kDefaultProcessing;
    }
    BufferedDc buffer(item->hDC, item->rcItem);
    if (item->CtlID == IDC_RATE_INTERVAL_PLOT) {
        shownPlot = DrawLeftPlot(buffer.dc(), item->rcItem);
    } else {
        std::vector<const IntervalHistogram*> histograms{&Shown().Histogram(SelectedDevice())};
        if (compared) histograms.push_back(&(comparedRange ? *comparedRange : *compared).Histogram(RateAnalysis::kAllDevices));
        const HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0));
        DrawHistogramPlot(buffer.dc(), item->rcItem, font, histograms, PlotLayers(), CurrentPlotView().axis);
    }
    return TRUE;
}

dialogkit::Reply RateDialog::OnDeviceChosen(const dialogkit::Message&) {
    UpdateData(true);
    Refresh();
    return dialogkit::kHandled;
}

void RateDialog::OnOK() {
    CompleteThreshold();
    ApplyRange();  // Enter in a range box
}

dialogkit::Reply RateDialog::OnThresholdCompleted(const dialogkit::Message&) {
    CompleteThreshold();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnThresholdSpin(const dialogkit::Message& m) {
    // The spin control has set the box's text before it scrolls.
    if (reinterpret_cast<HWND>(m.lParam) != thresholdSpin.hwnd()) return dialogkit::kDefaultProcessing;
    CompleteThreshold();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnCopy(const dialogkit::Message&) {
    const std::wstring text = dialogkit::Utf8ToWide(Summary());
    if (!OpenClipboard(hwnd())) return dialogkit::kHandled;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* data = GlobalLock(memory)) {
            memcpy(data, text.c_str(), bytes);
            GlobalUnlock(memory);
            // The clipboard owns the memory once it has taken it.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
    SetStatus("Summary copied to the clipboard.");
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnSave(const dialogkit::Message&) {
    if (!analysis || analysis->empty()) {
        SetStatus("No reports to save yet.");
        return dialogkit::kHandled;
    }
    if (SelectedDevice() == RateAnalysis::kAllDevices) {
        // A log is one device's timeline.
        ShowMessage(hwnd(), L"Save CSV saves one device's reports. Choose a device, not All devices, and save again.");
        return dialogkit::kHandled;
    }
    wchar_t path[MAX_PATH] = L"report-rate.csv";
    OPENFILENAMEW dialog =
        CsvLogBox(hwnd(), path, L"Save CSV log", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    dialog.lpstrDefExt = L"csv";
    if (!GetSaveFileNameW(&dialog)) return dialogkit::kHandled;
    const std::vector<RawReport> reports = analysis->RecentReports(SelectedDevice());
    size_t absolute = 0;
    if (WriteFileText(path, FormatCsvLog(SelectedName(), Cpi(), reports, analysis->frequency(), &absolute))) {
        std::string said = "Saved " + std::to_string(reports.size() - absolute) + " reports to " +
                           dialogkit::WideToUtf8(FileNameOf(path)) + ".";
        if (absolute > 0) said += " Left out " + std::to_string(absolute) + " absolute reports (positions, not motion).";
        SetStatus(said);
    } else {
        ShowMessage(hwnd(), std::wstring(L"Cannot write ") + path + L".");
    }
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnOpenLog(const dialogkit::Message&) {
    wchar_t path[MAX_PATH] = L"";
    OPENFILENAMEW dialog =
        CsvLogBox(hwnd(), path, L"Open CSV log", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    if (!GetOpenFileNameW(&dialog)) return dialogkit::kHandled;
    if (!LoadLog(path)) ShowMessage(hwnd(), std::wstring(L"Cannot read the log ") + path + L".");
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnReset(const dialogkit::Message&) {
    EndUnit();
    EndLoad(false);
    StartLive();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnVerdictSettings(const dialogkit::Message&) {
    UpdateData(true);
    Refresh();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnNextUnit(const dialogkit::Message&) {
    EndUnit();
    EndLoad(false);
    StartLive();
    unitText.clear();
    SetDlgItemTextW(hwnd(), IDC_RATE_UNIT, L"");
    // The next ID is typed or scanned into the box. WM_NEXTDLGCTL, not
    // SetFocus, so that the dialog's default button follows.
    SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_RATE_UNIT)), TRUE);
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnCtlColorStatic(const dialogkit::Message& m) {
    const HWND control = reinterpret_cast<HWND>(m.lParam);
    if (control != Item(IDC_RATE_VERDICT) && control != Item(IDC_RATE_VERDICT_REASONS)) {
        return dialogkit::kDefaultProcessing;
    }
    const LRESULT brush = DefaultWindowProc(m);
    const HDC dc = reinterpret_cast<HDC>(m.wParam);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, verdictPassed ? kPassColour : kFailColour);
    return brush;
}

dialogkit::Reply RateDialog::OnLoadCancel(const dialogkit::Message&) {
    if (loadJob) loadJob->progress.cancel = true;  // the worker says when it has stopped
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnSysCommand(const dialogkit::Message& m) {
    if ((m.wParam & 0xFFF0) != IDM_DIAGNOSTICS) return dialogkit::kDefaultProcessing;
    diagnosticsWindow.Open(hwnd());
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnLoadDone(const dialogkit::Message& m) {
    // A load given up before its message came has gone already.
    if (loadJob && loadJob->serial == static_cast<unsigned>(m.wParam)) EndLoad(true);
    return dialogkit::kHandled;
}

// ------------------------------------------------------------------ helpers

void RateDialog::StartLive() {
    // A reader that died is started anew; a running one goes on.
    if (reader.state() == RawInputReader::State::Died || readerGone) reader.Stop();
    readerRestartsLeft = 1;
    readerGone = false;
    readerNote.clear();
    // A new session: the reader's queue is emptied into nothing.
    while (reader.Drain(drained.data(), drained.size()) > 0) {
    }
    analysis = std::make_unique<RateAnalysis>(RawInputReader::Frequency());
    analysis->SetBounceThresholdMs(threshold.ms());
    showingLog = false;
    deviceChoice = 0;
    logName.clear();
    rangeAnalysis.reset();  // live input shows the last 10 s
    EnableWindow(Item(IDC_RATE_RANGE_FROM), FALSE);
    EnableWindow(Item(IDC_RATE_RANGE_TO), FALSE);
    deviceNames.clear();
    reader.Start();
    readerLostAtStart = reader.lost();  // a reader that goes on has counted before
    shownReaderState = RawInputReader::State::Stopped;  // the status follows at the next refresh
    statusFromReader = true;
    RefreshDevices();
    Refresh();
}

bool RateDialog::LoadLog(const std::wstring& path, bool atStart, bool compare) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    EndLoad(false);  // one load at a time: the newer wins
    loadJob = std::make_unique<LogLoadJob>(path, file, analysis ? analysis->bounceThresholdMs() : kDefaultBounceMs,
                                           diagnosticsWindow.passInches(), hwnd(), ++loadSerial);
    loadJob->atStart = atStart;
    loadJob->compare = compare;
    if (loadJob->thread == nullptr) {
        loadJob.reset();
        return false;
    }
    SetStatus("Reading " + dialogkit::WideToUtf8(FileNameOf(path)) + "...");
    ShowLoadProgress();
    return true;
}

void RateDialog::EndLoad(bool apply) {
    if (!loadJob) return;
    if (!apply) loadJob->progress.cancel = true;
    std::unique_ptr<LogLoadJob> job = std::move(loadJob);
    job->Wait();
    ShowLoadProgress();
    if (!apply) return;
    LoadedLog& loaded = job->loaded;
    const std::string name = dialogkit::WideToUtf8(FileNameOf(job->path));
    if (loaded.end == LogLoadEnd::Cancelled) {
        SetStatus("Reading " + name + " was cancelled; the figures shown are kept.");
        return;
    }
    if (loaded.end == LogLoadEnd::NotALog || (job->compare && loaded.analysis->empty())) {
        SetStatus(name + ": " + DescribeLoad(loaded.result) + (loaded.readFailed ? " Reading failed." : "") +
                  (job->compare ? " Nothing to compare." : " The figures shown are kept."));
        return;
    }
    if (job->compare) {
        compared = std::move(loaded.analysis);
        comparedName = loaded.result.description.empty() ? name : loaded.result.description;
        comparedRange = range.hasFrom || range.hasTo ? CutToRange(*compared, range, threshold.ms()) : nullptr;
        EnableWindow(Item(IDC_RATE_COMPARE_CLEAR), TRUE);
        SetStatus("Compared with " + name + ": " + DescribeLoad(loaded.result));
        Refresh();
        return;
    }
    reader.Stop();  // the log takes the place of live input until Reset
    analysis = std::move(loaded.analysis);
    analysis->SetBounceThresholdMs(threshold.ms());  // the threshold in force now
    showingLog = true;
    logName = loaded.result.description.empty() ? name : loaded.result.description;
    EnableWindow(Item(IDC_RATE_RANGE_FROM), TRUE);
    EnableWindow(Item(IDC_RATE_RANGE_TO), TRUE);
    range = {};  // a new log is shown whole, and the boxes say so
    rangeAnalysis.reset();
    comparedRange.reset();
    rangeFromText.clear();
    rangeToText.clear();
    SetDlgItemTextW(hwnd(), IDC_RATE_RANGE_FROM, L"");
    SetDlgItemTextW(hwnd(), IDC_RATE_RANGE_TO, L"");
    deviceNames.clear();
    deviceChoice = 0;
    SetStatus(name + ": " + DescribeLoad(loaded.result) + (loaded.readFailed ? " Reading stopped early." : "") +
              " Reset returns to live input.");
    RefreshDevices();
    Refresh();
}

void RateDialog::ShowLoadProgress() {
    const int show = loadJob ? SW_SHOW : SW_HIDE;
    ShowWindow(Item(IDC_RATE_LOAD_PROGRESS), show);
    ShowWindow(Item(IDC_RATE_LOAD_CANCEL), show);
    EnableWindow(Item(IDC_RATE_OPEN), !loadJob);
    if (!loadJob) return;
    const uint64_t size = std::max<uint64_t>(loadJob->size, 1);
    const uint64_t done = std::min(loadJob->progress.bytes.load(), size);
    SendItemMessage(IDC_RATE_LOAD_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(done * kProgressSteps / size));
}

void RateDialog::WatchReader() {
    if (showingLog || readerGone || reader.state() != RawInputReader::State::Died) return;
    Drain();  // what the dead reader had queued still counts
    const std::string when = TimeOfDay();
    if (readerRestartsLeft > 0) {
        --readerRestartsLeft;
        readerNote = " The reader stopped and was started again at " + when + ".";
        reader.Restart();
        shownReaderState = RawInputReader::State::Stopped;  // the status follows now
        statusFromReader = true;
        RefreshReaderState();
        return;
    }
    // Again: the figures stay as they were when it stopped.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    readerGoneTicks = now.QuadPart;
    readerGone = true;
    reader.EndProcess();  // its counters (the lost reports) stay shown
    SetStatus("The raw-input reader stopped at " + when +
              ", after it had been started again once; the figures are those of then. Reset starts a new one.");
}

void RateDialog::CompleteThreshold() {
    UpdateData(true);
    if (threshold.Complete(thresholdText) && analysis) {
        analysis->SetBounceThresholdMs(threshold.ms());  // recounts every press so far
        for (RateAnalysis* cut : {rangeAnalysis.get(), compared.get(), comparedRange.get()}) {
            if (cut != nullptr) cut->SetBounceThresholdMs(threshold.ms());
        }
        Refresh();
    }
    // The box shows the threshold in force: text out of range goes back.
    thresholdText = threshold.text();
    UpdateData(false);
    thresholdSpin.Send(UDM_SETPOS32, 0, threshold.ms());
}

void RateDialog::Drain() {
    if (showingLog || !analysis) return;
    for (;;) {
        const size_t n = reader.Drain(drained.data(), drained.size());
        for (size_t i = 0; i < n; ++i) analysis->Add(drained[i]);
        if (n < drained.size()) break;
    }
    // A loss that no report followed yet (the session's end) is counted too.
    const uint64_t lost = reader.lost();
    if (lost >= readerLostAtStart) analysis->NoteReaderLost(lost - readerLostAtStart);
}

void RateDialog::RefreshDevices() {
    if (!analysis) return;
    const int count = analysis->deviceCount();
    if (deviceNames.empty() || static_cast<int>(deviceNames.size()) > count) {
        deviceCombo.Send(CB_RESETCONTENT);
        deviceCombo.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Last reporting device"));
        deviceCombo.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"All devices"));
        deviceNames.clear();
        deviceCombo.Send(CB_SETCURSEL, static_cast<WPARAM>(deviceChoice));
    }
    while (static_cast<int>(deviceNames.size()) < count) {
        const uint64_t handle = analysis->deviceHandle(static_cast<int>(deviceNames.size()));
        deviceNames.push_back(showingLog ? logName : RawInputReader::DeviceName(handle));
        const std::wstring name = dialogkit::Utf8ToWide(deviceNames.back());
        deviceCombo.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

void RateDialog::RefreshReaderState() {
    const RawInputReader::State state = reader.state();
    if (showingLog || readerGone || loadJob || state == shownReaderState) return;
    shownReaderState = state;
    // The reader's progress does not cover what the window said since.
    const bool progress = state == RawInputReader::State::Starting || state == RawInputReader::State::Reading;
    if (progress && !statusFromReader) return;
    switch (state) {
        case RawInputReader::State::Starting:
            SetStatus("Starting the raw-input reader..." + readerNote, true);
            break;
        case RawInputReader::State::Reading:
            SetStatus("Reading raw input from every mouse." + readerNote, true);
            break;
        case RawInputReader::State::Died:
            break;  // WatchReader says what happens
        default:
            SetStatus("Raw mouse input is not available here; open a CSV log to see its figures.", true);
            break;
    }
}

void RateDialog::Refresh() {
    if (!analysis) return;
    RefreshReaderState();
    RefreshDevices();
    const RateFigures f = Shown().Figures(SelectedDevice(), Now());
    const bool any = f.intervals > 0;
    auto ms = [&](double value) { return any ? Decimal(value, 3) : std::string("-"); };
    const struct {
        int id;
        std::string text;
    } figures[] = {
        {IDC_RATE_REPORTS, std::to_string(f.reports)},
        {IDC_RATE_LIVE_HZ, Decimal(f.liveHz, 0)},
        {IDC_RATE_SESSION_HZ, any ? Decimal(f.sessionHz, 1) : "-"},
        {IDC_RATE_NOMINAL_HZ, any ? std::to_string(f.nominalHz) : "-"},
        {IDC_RATE_MEAN, ms(f.meanMs)},
        {IDC_RATE_MEDIAN, ms(f.medianMs)},
        {IDC_RATE_MIN, ms(f.minMs)},
        {IDC_RATE_MAX, ms(f.maxMs)},
        {IDC_RATE_SD, ms(f.sdMs)},
        {IDC_RATE_P1, ms(f.p1Ms)},
        {IDC_RATE_P99, ms(f.p99Ms)},
        {IDC_RATE_SUM_X, std::to_string(f.sumX)},
        {IDC_RATE_SUM_Y, std::to_string(f.sumY)},
        {IDC_RATE_WHEEL_UP, showingLog ? "-" : std::to_string(f.wheelUp)},
        {IDC_RATE_WHEEL_DOWN, showingLog ? "-" : std::to_string(f.wheelDown)},
        {IDC_RATE_REVERSALS, showingLog ? "-" : std::to_string(f.reversals)},
        {IDC_RATE_LOST, showingLog ? "-" : std::to_string(f.lost)},
        {IDC_RATE_BATCHED, f.reports > 0 ? Decimal(f.batchedPercent, 1) + " %" : "-"},
        {IDC_RATE_ESTIMATED, f.estimated ? "Interval figures are estimates: reports read in batches" : ""},
    };
    for (const auto& figure : figures) SetTextIfChanged(figure.id, figure.text);
    for (int b = 0; b < kRateButtonCount; ++b) {
        const ButtonFigures& button = f.buttons[static_cast<size_t>(b)];
        SetTextIfChanged(IDC_RATE_BUTTON_FIRST + 3 * b, std::to_string(button.presses));
        SetTextIfChanged(IDC_RATE_BUTTON_FIRST + 3 * b + 1, std::to_string(button.bounces));
        SetTextIfChanged(IDC_RATE_BUTTON_FIRST + 3 * b + 2, button.bounces ? Decimal(button.shortestGapMs, 1) : "-");
    }
    RefreshComparison(f);
    ShowVerdict(f);
    // The plots are drawn off-screen and copied whole: no background erase.
    InvalidateRect(Item(IDC_RATE_INTERVAL_PLOT), nullptr, FALSE);
    InvalidateRect(Item(IDC_RATE_HISTOGRAM_PLOT), nullptr, FALSE);
    diagnosticsWindow.Refresh();
}

int RateDialog::SelectedDevice() const {
    if (!analysis || deviceChoice == 1) return RateAnalysis::kAllDevices;
    if (deviceChoice >= kFirstDeviceChoice) return deviceChoice - kFirstDeviceChoice;
    return analysis->lastDevice();
}

std::string RateDialog::SelectedName() const {
    const int device = SelectedDevice();
    if (device >= 0 && device < static_cast<int>(deviceNames.size())) return deviceNames[static_cast<size_t>(device)];
    if (device >= 0 && analysis) return showingLog ? logName : RawInputReader::DeviceName(analysis->deviceHandle(device));
    return showingLog ? logName : "All devices";
}

int64_t RateDialog::Now() const {
    if (showingLog || !analysis) return analysis ? Shown().lastTicks() : 0;
    if (readerGone) return readerGoneTicks;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int RateDialog::Cpi() const {
    // The passes' mean, once "Use as CPI" took it in the Diagnostics window.
    if (diagnosticsCpi > 0) return diagnosticsCpi;
    // The last resolution that "&RES" measured, as the main window shows it.
    BOOL ok = FALSE;
    const int cpi = static_cast<int>(GetDlgItemInt(owner, IDC_CPI, &ok, TRUE));
    return ok && cpi > 0 ? cpi : kDefaultCpi;
}

void RateDialog::SetStatus(const std::string& text, bool fromReader) {
    statusFromReader = fromReader;
    statusText = text;
    SetWindowTextW(Item(IDC_RATE_STATUS), dialogkit::Utf8ToWide(text).c_str());
}

void RateDialog::SetTextIfChanged(int id, const std::string& text) {
    std::string& shown = id >= IDC_RATE_PLOT_TYPE ? shownPlotTexts[static_cast<size_t>(id - IDC_RATE_PLOT_TYPE)]
                                                  : shownTexts[static_cast<size_t>(id - IDC_RATE_DEVICE)];
    if (shown == text) return;
    shown = text;
    SetWindowTextW(Item(id), dialogkit::Utf8ToWide(text).c_str());
}

// ------------------------------------------------------- plots and comparison

void RateDialog::InitPlotControls() {
    for (const PlotTypeInfo& info : kPlotTypes) {
        const std::wstring name = dialogkit::Utf8ToWide(info.name);
        SendItemMessage(IDC_RATE_PLOT_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    for (const wchar_t* name : kAxisChoices) SendItemMessage(IDC_RATE_PLOT_AXIS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    for (const wchar_t* name : kStyleChoices) SendItemMessage(IDC_RATE_PLOT_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendItemMessage(IDC_RATE_RANGE_FROM, EM_LIMITTEXT, 12);
    SendItemMessage(IDC_RATE_RANGE_TO, EM_LIMITTEXT, 12);
    SetWindowSubclass(Item(IDC_RATE_INTERVAL_PLOT), &RateDialog::PlotProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

dialogkit::Reply RateDialog::OnPlotChosen(const dialogkit::Message&) {
    UpdateData(true);
    Refresh();
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnRangeCompleted(const dialogkit::Message&) {
    ApplyRange();
    return dialogkit::kHandled;
}

void RateDialog::ApplyRange() {
    if (!showingLog || !analysis) return;
    UpdateData(true);
    const TimeRange typed = ParseTimeRange(rangeFromText, rangeToText);
    if (!typed.ok) {
        SetStatus("The range takes ms of the log, 0 or more, From before To; the range shown is kept.");
        return;
    }
    if (typed.hasFrom == range.hasFrom && typed.hasTo == range.hasTo && typed.fromMs == range.fromMs &&
        typed.toMs == range.toMs) {
        return;
    }
    range = typed;
    const bool cut = range.hasFrom || range.hasTo;
    rangeAnalysis = cut ? CutToRange(*analysis, range, threshold.ms()) : nullptr;
    comparedRange = cut && compared ? CutToRange(*compared, range, threshold.ms()) : nullptr;
    SetStatus(cut ? "The figures and plots show " + std::to_string(Shown().Figures(SelectedDevice(), Now()).reports) +
                        " reports of the range."
                  : "The figures and plots show the whole log.");
    Refresh();
}

const RateAnalysis& RateDialog::Shown() const { return rangeAnalysis ? *rangeAnalysis : *analysis; }

PlotView RateDialog::CurrentPlotView() const {
    PlotView view;
    view.type = kPlotTypes[static_cast<size_t>(std::clamp<int>(plotType, 0, static_cast<int>(kPlotTypeCount) - 1))].type;
    view.axis = kAxisValues[std::clamp(plotAxis, 0, 2)];
    view.style = kStyleValues[std::clamp(plotStyle, 0, 2)];
    if (!showingLog) return view;  // the last 10 s
    // A log's range, or the whole of the longer log.
    double endMs = analysis->MsOf(analysis->lastTicks());
    if (compared && !compared->empty()) endMs = std::max(endMs, compared->MsOf(compared->lastTicks()));
    view.fromSeconds = range.hasFrom ? range.fromMs / 1000 : 0;
    view.toSeconds = range.hasTo ? range.toMs / 1000 : endMs / 1000;
    return view;
}

std::vector<PlotLayer> RateDialog::PlotLayers() const {
    std::vector<PlotLayer> layers;
    auto add = [&](const RateAnalysis& whole, const RateAnalysis& shown, int device, const std::string& name) {
        PlotLayer layer;
        layer.analysis = &whole;
        layer.device = device;
        layer.name = name;
        if (whole.empty()) {
            layer.fromTicks = 1;  // nothing in range
            layer.toTicks = 0;
        } else if (showingLog) {
            layer.originTicks = TicksAtMs(whole, 0);
            layer.fromTicks = range.hasFrom ? TicksAtMs(whole, range.fromMs) : INT64_MIN;
            layer.toTicks = range.hasTo ? TicksAtMs(whole, range.toMs) : INT64_MAX;
        } else {
            // Live: the last 10 s up to now; a compared log's last 10 s beside it.
            layer.originTicks = &whole == analysis.get() ? Now() : whole.lastTicks();
            layer.fromTicks = layer.originTicks - static_cast<int64_t>(kLiveSeconds * static_cast<double>(whole.frequency()));
            layer.toTicks = layer.originTicks;
        }
        const RateFigures f = shown.Figures(device, shown.lastTicks());
        if (f.intervals > 0) {
            layer.p1Ms = f.p1Ms;
            layer.p99Ms = f.p99Ms;
            layer.nominalMs = f.nominalHz > 0 ? 1000.0 / f.nominalHz : 0;
        }
        layers.push_back(layer);
    };
    add(*analysis, Shown(), SelectedDevice(), showingLog ? "this log" : "live");
    if (compared) add(*compared, comparedRange ? *comparedRange : *compared, RateAnalysis::kAllDevices, "compared");
    return layers;
}

PlotFrame RateDialog::DrawLeftPlot(HDC dc, const RECT& area) const {
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0));
    return DrawSeriesPlot(dc, area, font, CurrentPlotView(), PlotLayers());
}

LRESULT CALLBACK RateDialog::PlotProc(HWND plot, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* dialog = reinterpret_cast<RateDialog*>(self);
    const int x = static_cast<short>(LOWORD(lParam));  // signed: a drag may leave the control
    switch (message) {
        case WM_LBUTTONDOWN:
            dialog->dragStartX = x;
            SetCapture(plot);  // the button's release comes here wherever it is
            return 0;
        case WM_LBUTTONUP: {
            const int start = dialog->dragStartX;
            if (start < 0) break;
            ReleaseCapture();  // sends WM_CAPTURECHANGED here, which ends the drag
            dialog->DragRange(start, x);
            return 0;
        }
        case WM_CAPTURECHANGED:
            dialog->dragStartX = -1;
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(plot, &RateDialog::PlotProc, 1);
            break;
        default:
            break;
    }
    return DefSubclassProc(plot, message, wParam, lParam);
}

void RateDialog::DragRange(int fromX, int toX) {
    // A click, live input or the path (whose x is not time) picks nothing.
    if (std::abs(toX - fromX) < 3 || !showingLog || CurrentPlotView().type == PlotType::Path) return;
    const double a = shownPlot.XAt(std::min(fromX, toX)), b = shownPlot.XAt(std::max(fromX, toX));
    rangeFromText = Decimal(std::max(0.0, a * 1000), 1);
    rangeToText = Decimal(std::max(0.0, b * 1000), 1);
    SetDlgItemTextW(hwnd(), IDC_RATE_RANGE_FROM, dialogkit::Utf8ToWide(rangeFromText).c_str());
    SetDlgItemTextW(hwnd(), IDC_RATE_RANGE_TO, dialogkit::Utf8ToWide(rangeToText).c_str());
    ApplyRange();
}

dialogkit::Reply RateDialog::OnSavePicture(const dialogkit::Message&) {
    if (!analysis) return dialogkit::kHandled;
    wchar_t path[MAX_PATH] = L"plot.png";
    OPENFILENAMEW box{};
    box.lStructSize = sizeof box;
    box.hwndOwner = hwnd();
    box.lpstrFilter = kPngFilter;
    box.lpstrFile = path;
    box.nMaxFile = MAX_PATH;
    box.lpstrTitle = L"Save picture";
    box.lpstrDefExt = L"png";
    box.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&box)) return dialogkit::kHandled;
    // The imaging component is a COM server: COM on this (the window's)
    // thread for the save, single-threaded as a window's thread must be.
    // S_FALSE (already initialised here) is balanced by CoUninitialize too.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::string error;
    const bool saved = SavePlotPng(path, kPictureWidth, kPictureHeight,
                                   [this](HDC dc, const RECT& area) { DrawLeftPlot(dc, area); }, error);
    if (SUCCEEDED(com)) CoUninitialize();
    if (saved) {
        SetStatus("Saved the plot to " + dialogkit::WideToUtf8(FileNameOf(path)) + ".");
    } else {
        ShowMessage(hwnd(), std::wstring(L"Cannot save the picture ") + path + L": " + dialogkit::Utf8ToWide(error) + L".");
    }
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnCompare(const dialogkit::Message&) {
    wchar_t path[MAX_PATH] = L"";
    OPENFILENAMEW dialog =
        CsvLogBox(hwnd(), path, L"Compare with log", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    if (!GetOpenFileNameW(&dialog)) return dialogkit::kHandled;
    // Read on the load's worker, as Open CSV reads: the window goes on answering.
    if (!LoadLog(path, false, true)) ShowMessage(hwnd(), std::wstring(L"Cannot read the log ") + path + L".");
    return dialogkit::kHandled;
}

dialogkit::Reply RateDialog::OnClearComparison(const dialogkit::Message&) {
    compared.reset();
    comparedRange.reset();
    comparedName.clear();
    EnableWindow(Item(IDC_RATE_COMPARE_CLEAR), FALSE);
    SetFocus(Item(IDC_RATE_COMPARE));  // not left on a disabled button
    SetStatus("The comparison is cleared.");
    Refresh();
    return dialogkit::kHandled;
}

void RateDialog::RefreshComparison(const RateFigures& shown) {
    // The window's figures beside the compared log's; empty without one.
    auto column = [](const RateFigures& f) {
        const bool any = f.intervals > 0;
        auto ms = [&](double value) { return any ? Decimal(value, 3) : std::string("-"); };
        return std::array<std::string, IDC_RATE_COMPARE_ROWS>{
            std::to_string(f.reports), any ? Decimal(f.sessionHz, 1) : "-", any ? std::to_string(f.nominalHz) : "-",
            ms(f.meanMs), ms(f.medianMs), ms(f.sdMs), ms(f.p1Ms), ms(f.p99Ms), ms(f.maxMs),
            std::to_string(f.sumX), std::to_string(f.sumY)};
    };
    std::array<std::string, IDC_RATE_COMPARE_ROWS> mine{}, theirs{};
    if (compared) {
        const RateAnalysis& other = comparedRange ? *comparedRange : *compared;
        mine = column(shown);
        theirs = column(other.Figures(RateAnalysis::kAllDevices, other.lastTicks()));
    }
    SetTextIfChanged(IDC_RATE_COMPARE_THIS, compared ? (showingLog ? "This log" : "Live") : "");
    SetTextIfChanged(IDC_RATE_COMPARE_OTHER, compared ? comparedName : "");
    for (int i = 0; i < IDC_RATE_COMPARE_ROWS; ++i) {
        SetTextIfChanged(IDC_RATE_COMPARE_FIRST + i, mine[static_cast<size_t>(i)]);
        SetTextIfChanged(IDC_RATE_COMPARE_OTHER_FIRST + i, theirs[static_cast<size_t>(i)]);
    }
}

// ------------------------------------------------------------ verdict panel

void RateDialog::LocalizeBench() {
    const int base = BenchCaptionBase(unit_verdict::BenchCaptionLanguage(GetSystemDefaultLCID()));
    auto caption = [&](int index) {
        return dialogkit::LoadStringResource(instance(), static_cast<UINT>(base + index));
    };
    for (size_t i = 0; i < std::size(kBenchCaptionControls); ++i) {
        SetDlgItemTextW(hwnd(), kBenchCaptionControls[i], caption(static_cast<int>(i)).c_str());
    }
    SendItemMessage(IDC_RATE_VERDICT_BUTTONS, CB_RESETCONTENT);
    for (int buttons : kButtonChoices) {
        SendItemMessage(IDC_RATE_VERDICT_BUTTONS, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(std::to_wstring(buttons).c_str()));
    }
    SendItemMessage(IDC_RATE_VERDICT_RATE, CB_RESETCONTENT);
    SendItemMessage(IDC_RATE_VERDICT_RATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption(kNoneCaption).c_str()));
    for (int hz : kNominalRates) {
        SendItemMessage(IDC_RATE_VERDICT_RATE, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>((std::to_wstring(hz) + L" Hz").c_str()));
    }
    // The verdict in large type: the window's font, three times as high and bold.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0)), sizeof font, &font);
    font.lfHeight = font.lfHeight * 3;
    font.lfWeight = FW_BOLD;
    if (verdictFont == nullptr) verdictFont = CreateFontIndirectW(&font);
    SendItemMessage(IDC_RATE_VERDICT, WM_SETFONT, reinterpret_cast<WPARAM>(verdictFont), FALSE);
}

MouseVerdictSettings RateDialog::VerdictSettings() const {
    MouseVerdictSettings settings;
    settings.buttons = kButtonChoices[std::clamp(buttonsChoice, 0, 2)];
    settings.wheel = noWheel == 0;
    const int rates = static_cast<int>(std::size(kNominalRates));
    settings.expectedHz = rateChoice >= 1 && rateChoice <= rates ? kNominalRates[rateChoice - 1] : 0;
    return settings;
}

MouseVerdictInputs RateDialog::VerdictInputs(const RateFigures& f) const {
    // A loaded log holds no wheel amounts: its wheel is not judged.
    MouseVerdictInputs in = VerdictInputsFromFigures(f, !showingLog);
    DiagnosticVerdictInputs(Shown().Diagnostics(SelectedDevice()), in);
    return in;
}

unit_verdict::Verdict RateDialog::CurrentVerdict() const {
    if (!analysis) return MouseVerdict({}, VerdictSettings(), diagnosticsWindow.rules());
    return MouseVerdict(VerdictInputs(Shown().Figures(SelectedDevice(), Now())), VerdictSettings(),
                        diagnosticsWindow.rules());
}

void RateDialog::ShowVerdict(const RateFigures& f) {
    const unit_verdict::Verdict verdict = MouseVerdict(VerdictInputs(f), VerdictSettings(), diagnosticsWindow.rules());
    const std::string word(verdict.Word());
    std::string reasons;
    for (const std::string& reason : verdict.reasons()) reasons += reason + "\n";
    if (word == shownVerdict && reasons == shownReasons) return;
    verdictPassed = verdict.passed();
    shownVerdict = word;
    shownReasons = reasons;
    SetWindowTextW(Item(IDC_RATE_VERDICT), dialogkit::Utf8ToWide(word).c_str());
    SetWindowTextW(Item(IDC_RATE_VERDICT_REASONS), dialogkit::Utf8ToWide(reasons).c_str());
    // The colour changes with the word: both are drawn again.
    InvalidateRect(Item(IDC_RATE_VERDICT), nullptr, TRUE);
    InvalidateRect(Item(IDC_RATE_VERDICT_REASONS), nullptr, TRUE);
}

void RateDialog::EndUnit() {
    if (!analysis) return;
    UpdateData(true);  // the unit box as it is now
    const RateFigures f = Shown().Figures(SelectedDevice(), Now());
    const MouseVerdictInputs in = VerdictInputs(f);
    unit_verdict::UnitRecord record;
    record.time = unit_verdict::LocalTimeNow();
    record.tool = "Trackmere";
    record.toolVersion = ToolVersion();
    record.unit = unit_verdict::CleanUnitId(unitText);
    record.layoutOrDevice = SelectedName();
    record.profileOrButtons = VerdictSettingsText(VerdictSettings());
    record.verdict = MouseVerdict(in, VerdictSettings(), diagnosticsWindow.rules());
    record.counts = MouseLedgerCounts(in);
    record.anythingTested = MouseUnitTested(in);
    outcome.UnitEnded(record.anythingTested, record.verdict.passed());
    if (ledgerPath.empty() || !record.anythingTested) return;
    const unit_verdict::AppendResult result = unit_verdict::AppendToLedgerFile(ledger, ledgerPath, record);
    if (result.status == unit_verdict::AppendStatus::kWritten) {
        SetStatus("Ledger: " + std::to_string(result.rowsWritten) + (result.rowsWritten == 1 ? " row" : " rows") +
                  " written (" + std::string(record.verdict.Word()) + ").");
    } else {
        SetStatus(unit_verdict::AppendFailureText(result, ledger.pendingRows()));
    }
}

}  // namespace mouse_tester
