/*
 * Shows a ledger's figures in a modeless dialog: three lists choose a group, a text gives its
 * counts and an owner-drawn control its Pareto chart. Read starts a thread for a ledger, the
 * thread posts kMsgReadDone when it ends, and OnReadDone takes the groups over, fills the lists
 * and calls ShowChosen. After that a choice in a list only looks up a group already computed. The
 * thread touches nothing of the window but its handle; results pass through the Job.
 */
#include "station_window_win.h"

#include <commdlg.h>

#include <algorithm>

#include "data_exchange.h"
#include "plot_canvas_win.h"
#include "station_command_win.h"

namespace unit_verdict {

namespace {

constexpr UINT kMsgReadDone = WM_APP + 0x37;
constexpr COLORREF kBarColour = RGB(70, 110, 180);
constexpr COLORREF kCumulativeColour = RGB(200, 90, 0);

std::wstring Wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

void FillCombo(HWND combo, const wchar_t* all, const std::vector<std::string>& items, int choice) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    if (all != nullptr) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(all));
    for (const std::string& item : items) {
        const std::wstring text = item.empty() ? L"(not named)" : Wide(item);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Setting the choice from code sends no CBN_SELCHANGE, so refilling a list does not run the
    // handlers again.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
}

}  // namespace

// One read of a ledger, shared by the window and its thread: whichever lets
// go last frees it, so a window closed during a long read leaves the thread
// to end on its own.
struct StationWindow::Job {
    // Path, window and serial are set before the thread starts and only read afterwards, so they
    // need no lock.
    std::wstring path;
    HWND window = nullptr;
    unsigned serial = 0;
    // Written by the thread before it posts kMsgReadDone.
    std::string error;
    LedgerRead ledger;
    std::vector<StationGroup> groups;
    std::size_t rowsRead = 0;

    static DWORD WINAPI Run(void* parameter) {
        // Takes over the heap copy made by Read, so the thread's share is let go when Run returns.
        const std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(parameter));
        Job& job = **held;
        StationHostWin host;
        std::string bytes;
        if (ReadLedgerBytes(host, job.path, bytes, job.error)) {
            job.ledger = ReadLedger(bytes);
            job.groups = ComputeStationFigures(job.ledger);
            job.rowsRead = job.ledger.rows.size();
            job.ledger.rows.clear();  // the figures are all the window needs
            job.ledger.rows.shrink_to_fit();
        }
        // Posted last, when nothing more is written to the job. The message carries only the
        // serial; the figures wait in the job. If the window is gone the post fails, and letting
        // go of the thread's share frees what is left.
        PostMessageW(job.window, kMsgReadDone, job.serial, 0);
        return 0;
    }
};

StationWindow::StationWindow(std::function<std::wstring()> ledgerInUse)
    : Dialog(IDD_STATION_FIGURES), ledgerInUse_(std::move(ledgerInUse)) {}

StationWindow::~StationWindow() = default;

void StationWindow::AddMenuItem(HWND window) {
    const HMENU menu = GetSystemMenu(window, FALSE);
    const std::wstring text = dialogkit::LoadStringResource(GetModuleHandleW(nullptr), IDS_STATION_FIGURES_MENU);
    if (menu == nullptr || text.empty()) return;
    // Before the About item when there is one, else at the end.
    if (GetMenuState(menu, dialogkit::kAboutCommandId, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        // An item of the system menu arrives as WM_SYSCOMMAND, whose low four bits Windows uses
        // itself, so the ID must keep them zero, as 0x0700 does.
        InsertMenuW(menu, dialogkit::kAboutCommandId, MF_BYCOMMAND | MF_STRING, IDM_STATION_FIGURES, text.c_str());
    } else {
        AppendMenuW(menu, MF_STRING, IDM_STATION_FIGURES, text.c_str());
    }
}

// With the window already open, brings it back even if minimised and reads its ledger again; only
// when it has none does it ask for the one in use.
void StationWindow::Open(HWND owner) {
    if (hwnd() == nullptr) {
        CreateModeless(owner);
        return;
    }
    ShowWindow(hwnd(), SW_RESTORE);
    SetForegroundWindow(hwnd());
    Read(path_.empty() ? ledgerInUse_() : path_);
}

dialogkit::Reply StationWindow::HandleMessage(const dialogkit::Message& m) {
    using H = dialogkit::Handler<StationWindow>;
    static constexpr H kHandlers[] = {
        H::OnCommand(IDC_STATION_TOOL, CBN_SELCHANGE, &StationWindow::OnToolChosen),
        H::OnCommand(IDC_STATION_DAY, CBN_SELCHANGE, &StationWindow::OnChosen),
        H::OnCommand(IDC_STATION_STATION, CBN_SELCHANGE, &StationWindow::OnChosen),
        H::OnCommand(IDC_STATION_READ, BN_CLICKED, &StationWindow::OnReadAgain),
        H::OnCommand(IDC_STATION_OPEN, BN_CLICKED, &StationWindow::OnOpenLedger),
        H::OnMessage(kMsgReadDone, &StationWindow::OnReadDone),
        H::OnMessage(WM_DRAWITEM, &StationWindow::OnDrawItem),
    };
    if (auto reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

// Day and station 0 mean all, so choice i is days_[i - 1] or stations_[i - 1]. The tool list has
// no such entry, and its index is used as it is.
void StationWindow::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.ComboIndex(IDC_STATION_TOOL, tool_);
    dx.ComboIndex(IDC_STATION_DAY, day_);
    dx.ComboIndex(IDC_STATION_STATION, station_);
}

bool StationWindow::OnInitDialog() {
    Dialog::OnInitDialog();
    // Groups of an earlier opening would otherwise be drawn until the new read is done.
    groups_.clear();
    Read(ledgerInUse_());
    return true;
}

dialogkit::Reply StationWindow::OnToolChosen(const dialogkit::Message&) {
    // Must come first, as FillChoices goes by tool_. The days and stations listed belong to one
    // tool, so their old positions mean nothing for the new one and go back to all.
    UpdateData(true);
    day_ = station_ = 0;
    FillChoices();
    ShowChosen();
    return dialogkit::kHandled;
}

dialogkit::Reply StationWindow::OnChosen(const dialogkit::Message&) {
    UpdateData(true);
    ShowChosen();
    return dialogkit::kHandled;
}

dialogkit::Reply StationWindow::OnReadAgain(const dialogkit::Message&) {
    Read(path_);
    return dialogkit::kHandled;
}

dialogkit::Reply StationWindow::OnOpenLedger(const dialogkit::Message&) {
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFilter = L"Ledgers (*.csv)\0*.csv\0All files\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameW(&ofn)) Read(file);
    return dialogkit::kHandled;
}

void StationWindow::Read(const std::wstring& path) {
    path_ = path;
    SetDlgItemTextW(hwnd(), IDC_STATION_LEDGER, path.empty() ? L"No ledger in use: open one." : path.c_str());
    if (path.empty()) {
        SetDlgItemTextW(hwnd(), IDC_STATION_STATUS, L"");
        return;
    }
    auto job = std::make_shared<Job>();
    job->path = path;
    job->window = hwnd();
    job->serial = ++serial_;
    // CreateThread passes a plain pointer, so the thread gets its own shared_ptr on the heap. Run
    // frees it, or the branch below when no thread started.
    auto* held = new std::shared_ptr<Job>(job);
    const HANDLE thread = CreateThread(nullptr, 0, &Job::Run, held, 0, nullptr);
    if (thread == nullptr) {
        delete held;
        SetDlgItemTextW(hwnd(), IDC_STATION_STATUS, L"Cannot start reading the ledger.");
        return;
    }
    CloseHandle(thread);
    // The thread may have posted already, but its message is handled only once control is back in
    // the message loop, so OnReadDone finds job_ set.
    job_ = std::move(job);
    SetDlgItemTextW(hwnd(), IDC_STATION_STATUS, L"Reading the ledger...");
}

dialogkit::Reply StationWindow::OnReadDone(const dialogkit::Message& m) {
    // A read that a later one replaced says nothing.
    if (!job_ || job_->serial != static_cast<unsigned>(m.wParam)) return dialogkit::kHandled;
    // With reads 4 and 5 started, job_ holds 5 and the message of 4 was dropped above. The thread
    // wrote its results before posting, so they can be moved out here without a lock.
    const std::shared_ptr<Job> job = std::move(job_);
    if (!job->error.empty()) {
        SetDlgItemTextW(hwnd(), IDC_STATION_STATUS, Wide("Not read: " + job->error + ".").c_str());
        return dialogkit::kHandled;
    }
    // The name is taken before the list is replaced, since a position may mean another tool in the
    // new ledger: Trackmere, at 1 after Taplore, is at 0 when Taplore has no rows.
    const std::string chosenTool = tool_ >= 0 && static_cast<std::size_t>(tool_) < tools_.size() ? tools_[tool_] : "";
    groups_ = std::move(job->groups);
    tools_.clear();
    for (const StationGroup& g : groups_) {
        // The groups come sorted by tool, so comparing with the last name is enough to list each
        // tool once.
        if (tools_.empty() || tools_.back() != g.tool) tools_.push_back(g.tool);
    }
    const auto kept = std::find(tools_.begin(), tools_.end(), chosenTool);
    tool_ = kept != tools_.end() ? static_cast<int>(kept - tools_.begin()) : 0;
    day_ = station_ = 0;
    FillCombo(Item(IDC_STATION_TOOL), nullptr, tools_, tool_);
    FillChoices();
    ShowChosen();
    std::string status = "Rows read: " + std::to_string(job->rowsRead) + ", skipped: " + std::to_string(job->ledger.skipped);
    if (job->ledger.skipped > 0) status += " (first on line " + std::to_string(job->ledger.firstSkippedLine) + ")";
    SetDlgItemTextW(hwnd(), IDC_STATION_STATUS, Wide(status + ".").c_str());
    return dialogkit::kHandled;
}

void StationWindow::FillChoices() {
    days_.clear();
    stations_.clear();
    const std::string tool = static_cast<std::size_t>(tool_) < tools_.size() ? tools_[tool_] : "";
    for (const StationGroup& g : groups_) {
        if (g.tool != tool) continue;
        // A day has one group over all stations, and a station one over all days, so no name comes
        // twice and the lists keep the groups' order.
        if (!g.allDays && g.allStations) days_.push_back(g.day);
        if (g.allDays && !g.allStations) stations_.push_back(g.station);
    }
    FillCombo(Item(IDC_STATION_DAY), L"All days", days_, day_);
    FillCombo(Item(IDC_STATION_STATION), L"All stations", stations_, station_);
}

// Null when the tool has no row on that day at that station, as groups exist only where rows do.
// The pointer is into groups_ and must not be kept past the next OnReadDone, which replaces them.
const StationGroup* StationWindow::Chosen() const {
    if (static_cast<std::size_t>(tool_) >= tools_.size()) return nullptr;
    // Covers the entry for all at 0 and the -1 of a list with no selection.
    const bool allDays = day_ <= 0, allStations = station_ <= 0;
    for (const StationGroup& g : groups_) {
        if (g.tool != tools_[tool_] || g.allDays != allDays || g.allStations != allStations) continue;
        if (!allDays && g.day != days_[static_cast<std::size_t>(day_ - 1)]) continue;
        if (!allStations && g.station != stations_[static_cast<std::size_t>(station_ - 1)]) continue;
        return &g;
    }
    return nullptr;
}

void StationWindow::ShowChosen() {
    const StationGroup* g = Chosen();
    std::string text;
    if (g != nullptr) {
        text = StationGroupLines(*g);
    } else if (!tools_.empty()) {
        text = "No unit of this tool was tested on that day at that station.";
    }
    SetDlgItemTextW(hwnd(), IDC_STATION_FIGURES, Wide(text).c_str());
    InvalidateRect(Item(IDC_STATION_PARETO), nullptr, FALSE);
}

dialogkit::Reply StationWindow::OnDrawItem(const dialogkit::Message& m) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
    if (item->CtlID != IDC_STATION_PARETO) return dialogkit::kDefaultProcessing;
    plot::BufferedDc buffered(item->hDC, item->rcItem);
    DrawPareto(buffered.dc(), item->rcItem);
    return TRUE;
}

void StationWindow::DrawPareto(HDC dc, const RECT& area) const {
    RECT plotArea = plot::Frame(dc, area);
    plot::ScopedText text(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0)));
    const StationGroup* g = Chosen();
    if (g == nullptr || g->pareto.empty()) {
        plot::Text(dc, plotArea.left + 4, plotArea.top + 4, g == nullptr ? L"" : L"No failed tests.");
        return;
    }
    // Room at the right for the cumulative share's labels.
    plotArea.right = std::max(plotArea.left + 1, plotArea.right - plot::TextSize(dc, L"100 %").cx - 4);
    // The bars are sorted highest first, so the front one sets the scale; an empty list has
    // already returned above.
    const plot::PlotAxis counts = plot::LinearAxis(0, static_cast<double>(g->pareto.front().count), 5);
    const plot::PlotAxis share = plot::LinearAxis(0, 100, 5);
    {
        plot::ScopedPen grid(dc, plot::kGrid);
        for (const plot::AxisTick& tick : counts.ticks) {
            const int y = plot::YOf(plotArea, counts, tick.value);
            plot::Line(dc, plotArea.left, y, plotArea.right, y);
            const std::wstring label = plot::Wide(tick.label);
            const SIZE size = plot::TextSize(dc, label);
            plot::Text(dc, plotArea.left - size.cx - 3, y - size.cy / 2, label);
        }
    }
    for (double percent : {0.0, 50.0, 100.0}) {
        const int y = plot::YOf(plotArea, share, percent);
        const std::wstring label = std::to_wstring(static_cast<int>(percent)) + L" %";
        plot::Text(dc, plotArea.right + 3, y - plot::TextSize(dc, label).cy / 2, label);
    }
    const int n = static_cast<int>(g->pareto.size());
    // Whole pixels: 400 for 3 bars gives 133 each and leaves 1 at the right. `n` is at least 1
    // here, as an empty Pareto returned earlier.
    const int width = std::max(1, static_cast<int>((plotArea.right - plotArea.left) / n));
    const HBRUSH bar = CreateSolidBrush(kBarColour);
    std::vector<POINT> line;
    for (int i = 0; i < n; ++i) {
        const ParetoBar& p = g->pareto[static_cast<std::size_t>(i)];
        const int left = plotArea.left + i * width;
        // About an eighth of the width stays free at each side: at width 40 the bar runs from 6 to
        // 35.
        RECT r{left + width / 8 + 1, plot::YOf(plotArea, counts, static_cast<double>(p.count)), left + width - width / 8,
               plotArea.bottom};
        FillRect(dc, &r, bar);
        const std::wstring code = plot::Wide(p.code);
        const SIZE size = plot::TextSize(dc, code);
        plot::Text(dc, plot::PlaceLabel(left + width / 2, size.cx, area.left, area.right), plotArea.bottom + 2, code);
        line.push_back({left + width / 2, plot::YOf(plotArea, share, p.cumulative)});
    }
    // FillRect takes the brush without selecting it into the dc, so it can be deleted here.
    DeleteObject(bar);
    plot::ScopedPen cumulative(dc, kCumulativeColour, 2);
    // Drawn after the bars so that it lies on top of them. A single code gives one point and no
    // line; its circle alone then shows the 100 %.
    Polyline(dc, line.data(), static_cast<int>(line.size()));
    for (const POINT& point : line) Ellipse(dc, point.x - 3, point.y - 3, point.x + 4, point.y + 4);
}

}  // namespace unit_verdict
