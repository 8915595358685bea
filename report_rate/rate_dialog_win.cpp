#include "rate_dialog_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>

#include "rate_plot_win.h"
#include "trackmere_resource.h"

namespace mouse_tester {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr size_t kDrainBatch = 4096;
constexpr wchar_t kCsvFilter[] = L"CSV logs (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
constexpr int kFirstDeviceChoice = 2;  // after "Last reporting device" and "All devices"
constexpr UINT kLoadDoneMessage = WM_APP + 19;  // wParam: the load's serial
constexpr int kProgressSteps = 1000;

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

}  // namespace

// A log read on a worker thread, so that a large one leaves the window
// answering. The window goes on showing what it showed until the worker
// posts kLoadDoneMessage. The file and the thread live as long as the job.
struct RateDialog::LogLoadJob {
    LogLoadJob(const std::wstring& logPath, HANDLE logFile, int thresholdMs, HWND window, unsigned jobSerial)
        : path(logPath), file(logFile), bounceThresholdMs(thresholdMs), notify(window), serial(jobSerial) {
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
        job->loaded = LoadCsvLog(read, job->bounceThresholdMs, job->progress);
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
    const HWND notify;
    const unsigned serial;
    uint64_t size = 0;
    bool atStart = false;
    LogLoadProgress progress;
    LoadedLog loaded;  // the worker's until it posts
    HANDLE thread = nullptr;
};

RateDialog::RateDialog()
    : Dialog(IDD_RATE_DIALOG),
      drained(kDrainBatch),
      diagnosticsWindow({[this] { return analysis.get(); }, [this] { return SelectedDevice(); },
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
    const DiagnosticFigures diagnostics = analysis->Diagnostics(SelectedDevice());
    return FormatSummary(SelectedName(), analysis->Figures(SelectedDevice(), Now()), !showingLog, &diagnostics);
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
}

bool RateDialog::OnInitDialog() {
    shownTexts.fill(std::string(1, '\x01'));  // nothing shown yet: every figure is set once
    deviceChoice = 0;
    thresholdText = threshold.text();
    Dialog::OnInitDialog();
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
    if (analysis) {
        const DiagnosticFigures diagnostics = analysis->Diagnostics(SelectedDevice());
        lastSummary = FormatSummary(SelectedName(), analysis->Figures(SelectedDevice(), Now()), !showingLog, &diagnostics);
    }
    return dialogkit::kDefaultProcessing;
}

dialogkit::Reply RateDialog::OnDrawItem(const dialogkit::Message& m) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
    if (!analysis || (item->CtlID != IDC_RATE_INTERVAL_PLOT && item->CtlID != IDC_RATE_HISTOGRAM_PLOT)) {
        return dialogkit::kDefaultProcessing;
    }
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0));
    BufferedDc buffer(item->hDC, item->rcItem);
    if (item->CtlID == IDC_RATE_INTERVAL_PLOT) {
        DrawIntervalPlot(buffer.dc(), item->rcItem, font, *analysis, SelectedDevice(), Now());
    } else {
        DrawHistogramPlot(buffer.dc(), item->rcItem, font, analysis->Histogram(SelectedDevice()));
    }
    return TRUE;
}

dialogkit::Reply RateDialog::OnDeviceChosen(const dialogkit::Message&) {
    UpdateData(true);
    Refresh();
    return dialogkit::kHandled;
}

void RateDialog::OnOK() { CompleteThreshold(); }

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
    EndLoad(false);
    StartLive();
    return dialogkit::kHandled;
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
    deviceNames.clear();
    reader.Start();
    shownReaderState = RawInputReader::State::Stopped;  // the status follows at the next refresh
    statusFromReader = true;
    RefreshDevices();
    Refresh();
}

bool RateDialog::LoadLog(const std::wstring& path, bool atStart) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    EndLoad(false);  // one load at a time: the newer wins
    loadJob = std::make_unique<LogLoadJob>(path, file, analysis ? analysis->bounceThresholdMs() : kDefaultBounceMs,
                                           hwnd(), ++loadSerial);
    loadJob->atStart = atStart;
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
    if (loaded.end == LogLoadEnd::NotALog) {
        SetStatus(name + ": " + DescribeLoad(loaded.result) + (loaded.readFailed ? " Reading failed." : "") +
                  " The figures shown are kept.");
        return;
    }
    reader.Stop();  // the log takes the place of live input until Reset
    analysis = std::move(loaded.analysis);
    analysis->SetBounceThresholdMs(threshold.ms());  // the threshold in force now
    showingLog = true;
    logName = loaded.result.description.empty() ? name : loaded.result.description;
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
        if (n < drained.size()) return;
    }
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
    const RateFigures f = analysis->Figures(SelectedDevice(), Now());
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
    if (showingLog || !analysis) return analysis ? analysis->lastTicks() : 0;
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
    std::string& shown = shownTexts[static_cast<size_t>(id - IDC_RATE_DEVICE)];
    if (shown == text) return;
    shown = text;
    SetWindowTextW(Item(id), dialogkit::Utf8ToWide(text).c_str());
}

}  // namespace mouse_tester
