#include "key_timing_window_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cwchar>

#include "bench_captions.h"
#include "key_names.h"
#include "key_report.h"
#include "key_report_win.h"
#include "keyboard_layout.h"
#include "taplore_resource.h"
#include "unit_id.h"

namespace keyboard_tester {

using dialogkit::kDefaultProcessing;
using dialogkit::kHandled;
using dialogkit::Message;
using dialogkit::Reply;

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr COLORREF kChatterFrameColor = RGB(255, 0, 0);
constexpr int kChatterFrameWidth = 2;
constexpr COLORREF kPassColor = RGB(0, 140, 0);
constexpr COLORREF kFailColor = RGB(210, 0, 0);
constexpr int kVerdictFontHeight = 34;  // pixels

// The caption sets follow the order of unit_verdict's languages: English,
// Simplified Chinese, Traditional Chinese. The string ids below are the
// Simplified Chinese ones; each set lies this many ids above them.
constexpr int kCaptionOffsets[] = {200, 0, 100};

// Caption strings of the window's controls, Simplified Chinese ids.
struct Caption {
    int controlId;
    int stringId;
};
constexpr Caption kCaptions[] = {
    {IDC_TIMING_THRESHOLD_LABEL, IDS_TIMING_THRESHOLD}, {IDC_TIMING_HELD_NOW_LABEL, IDS_TIMING_HELD_NOW},
    {IDC_TIMING_MOST_HELD_LABEL, IDS_TIMING_MOST_HELD}, {IDC_TIMING_IGNORED_LABEL, IDS_TIMING_IGNORED},
    {IDC_TIMING_COPY, IDS_TIMING_COPY},                 {IDC_TIMING_SAVE, IDS_TIMING_SAVE},
    {IDC_TIMING_RESET, IDS_TIMING_RESET},
    {IDC_TIMING_PROFILE_LABEL, IDS_TIMING_PROFILE},   {IDC_TIMING_LEARN, IDS_TIMING_LEARN},
    {IDC_TIMING_UNIT_LABEL, IDS_TIMING_UNIT},         {IDC_TIMING_NEXT_UNIT, IDS_TIMING_NEXT_UNIT},
    {IDC_TIMING_TESTED_LABEL, IDS_TIMING_TESTED},
    {IDC_TIMING_LAYOUT_LABEL, IDS_TIMING_LAYOUT},
};

// The profile combo's items, in the order of KeyProfileKind.
constexpr int kProfileItems[] = {IDS_TIMING_PROFILE_FULL, IDS_TIMING_PROFILE_MEDIA, IDS_TIMING_PROFILE_TKL,
                                 IDS_TIMING_PROFILE_CUSTOM};

// The list's columns: heading string and width in pixels.
struct Column {
    int stringId;
    int width;
    int format;
};
constexpr Column kColumns[] = {
    {IDS_TIMING_COL_KEY, 104, LVCFMT_LEFT},     {IDS_TIMING_COL_PRESSES, 60, LVCFMT_RIGHT},
    {IDS_TIMING_COL_CHATTER, 44, LVCFMT_RIGHT}, {IDS_TIMING_COL_GAP, 90, LVCFMT_RIGHT},
    {IDS_TIMING_COL_MEDIAN, 90, LVCFMT_RIGHT},  {IDS_TIMING_COL_LONGEST, 90, LVCFMT_RIGHT},
    {IDS_TIMING_COL_PHANTOM, 60, LVCFMT_RIGHT},
};

std::wstring Number(uint64_t value) { return std::to_wstring(value); }

std::wstring Wide(const std::string& text) { return dialogkit::Utf8ToWide(text); }

constexpr wchar_t kTextFilter[] = L"Text (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
constexpr wchar_t kProfileFilter[] = L"Key profile (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

enum class FileDialog { kOpen, kSave };

// The common Open or Save dialog over `path` (its start value on entry);
// false when cancelled.
bool ChooseFile(HWND owner, FileDialog kind, const wchar_t* filter, wchar_t (&path)[MAX_PATH]) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (kind == FileDialog::kOpen) {
        ofn.Flags |= OFN_FILEMUSTEXIST;
        return GetOpenFileNameW(&ofn) != FALSE;
    }
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    return GetSaveFileNameW(&ofn) != FALSE;
}

void ShowMessage(HWND owner, const wchar_t* text) {
    const std::wstring title = dialogkit::ExecutableBaseName();
    MessageBoxW(owner, text, title.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace

KeyTimingWindow::KeyTimingWindow(KeyTiming& timing, const int32_t& layoutIndex, KeyBench& bench,
                                 KeyUnitEnder& ender)
    : Dialog(IDD_KEY_TIMING), timing_(timing), layoutIndex_(layoutIndex), bench_(bench), ender_(ender) {}

KeyTimingWindow::~KeyTimingWindow() {
    if (verdictFont_ != nullptr) DeleteObject(verdictFont_);
}

void KeyTimingWindow::Open(HWND owner) {
    if (hwnd() == nullptr && !CreateModeless(owner)) return;
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
}

Reply KeyTimingWindow::HandleMessage(const Message& message) {
    using H = dialogkit::Handler<KeyTimingWindow>;
    static constexpr H kHandlers[] = {
        H::OnMessage(WM_SHOWWINDOW, &KeyTimingWindow::OnShowWindow),
        H::OnMessage(WM_TIMER, &KeyTimingWindow::OnTimer),
        H::OnCommand(IDC_TIMING_THRESHOLD, EN_SETFOCUS, &KeyTimingWindow::OnTextFocus),
        H::OnCommand(IDC_TIMING_THRESHOLD, EN_KILLFOCUS, &KeyTimingWindow::OnThresholdLeft),
        H::OnMessage(WM_VSCROLL, &KeyTimingWindow::OnThresholdSpin),
        H::OnCommand(IDC_TIMING_UNIT, EN_SETFOCUS, &KeyTimingWindow::OnUnitFocus),
        H::OnCommand(IDC_TIMING_UNIT, EN_KILLFOCUS, &KeyTimingWindow::OnTextFocusLost),
        H::OnMessage(WM_ACTIVATE, &KeyTimingWindow::OnActivate),
        H::OnCommand(IDC_TIMING_COPY, BN_CLICKED, &KeyTimingWindow::OnCopy),
        H::OnCommand(IDC_TIMING_SAVE, BN_CLICKED, &KeyTimingWindow::OnSave),
        H::OnCommand(IDC_TIMING_RESET, BN_CLICKED, &KeyTimingWindow::OnReset),
        H::OnCommand(IDC_TIMING_PROFILE, CBN_SELCHANGE, &KeyTimingWindow::OnProfileSelected),
        H::OnCommand(IDC_TIMING_LAYOUT, CBN_SELCHANGE, &KeyTimingWindow::OnLayoutChosen),
        H::OnCommand(IDC_TIMING_LEARN, BN_CLICKED, &KeyTimingWindow::OnLearn),
        H::OnCommand(IDC_TIMING_UNIT, EN_CHANGE, &KeyTimingWindow::OnUnitChanged),
        H::OnCommand(IDC_TIMING_NEXT_UNIT, BN_CLICKED, &KeyTimingWindow::OnNextUnit),
        H::OnMessage(WM_CTLCOLORSTATIC, &KeyTimingWindow::OnCtlColorStatic),
    };
    if (Reply reply = dialogkit::Dispatch(*this, kHandlers, message)) return reply;
    return Dialog::HandleMessage(message);
}

void KeyTimingWindow::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.Bind(IDC_TIMING_LIST, list_);
    dx.Bind(IDC_TIMING_THRESHOLD_SPIN, spin_);
    dx.Text(IDC_TIMING_THRESHOLD, thresholdText_);
}

bool KeyTimingWindow::OnInitDialog() {
    thresholdText_ = Number(static_cast<uint64_t>(timing_.thresholdMs()));
    Dialog::OnInitDialog();
    captionOffset_ = kCaptionOffsets[static_cast<int>(unit_verdict::BenchCaptionLanguage(GetSystemDefaultLCID()))];
    Localize();
    verdictFont_ = CreateFontW(kVerdictFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH,
                               L"Arial");
    SendDlgItemMessageW(hwnd(), IDC_TIMING_VERDICT, WM_SETFONT, reinterpret_cast<WPARAM>(verdictFont_), FALSE);
    SendDlgItemMessageW(hwnd(), IDC_TIMING_UNIT, EM_LIMITTEXT, unit_verdict::kMaxUnitIdChars, 0);
    SetDlgItemTextW(hwnd(), IDC_TIMING_UNIT, bench_.unitText().c_str());
    ShowProfile();
    spin_.Send(UDM_SETRANGE32, kMinChatterThresholdMs, kMaxChatterThresholdMs);
    spin_.Send(UDM_SETPOS32, 0, timing_.thresholdMs());
    list_.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_GRIDLINES);
    PlaceBeside(GetWindow(hwnd(), GW_OWNER));  // before it is first shown
    Refresh();
    // The focus starts on the list, not in a box that takes text: keys typed
    // while the window is in front are test keys.
    SetFocus(list_.hwnd());
    return false;
}

void KeyTimingWindow::Localize() {
    for (const Caption& c : kCaptions) {
        const std::wstring text =
            dialogkit::LoadStringResource(instance(), static_cast<UINT>(c.stringId + captionOffset_));
        SetDlgItemTextW(hwnd(), c.controlId, text.c_str());
    }
    for (int item : kProfileItems) {
        const std::wstring text = dialogkit::LoadStringResource(instance(), static_cast<UINT>(item + captionOffset_));
        SendDlgItemMessageW(hwnd(), IDC_TIMING_PROFILE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The unit's layout: "Follow keys", then the four layouts by their names.
    const std::wstring follow =
        dialogkit::LoadStringResource(instance(), static_cast<UINT>(IDS_TIMING_LAYOUT_FOLLOW + captionOffset_));
    SendDlgItemMessageW(hwnd(), IDC_TIMING_LAYOUT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(follow.c_str()));
    for (const keymap::LayoutInfo& layout : keymap::kLayouts) {
        const std::wstring name = Wide(layout.comboText);
        SendDlgItemMessageW(hwnd(), IDC_TIMING_LAYOUT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    heldMark_ = dialogkit::LoadStringResource(instance(), static_cast<UINT>(IDS_TIMING_HELD + captionOffset_));
    int index = 0;
    for (const Column& column : kColumns) {
        std::wstring heading =
            dialogkit::LoadStringResource(instance(), static_cast<UINT>(column.stringId + captionOffset_));
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        lvc.fmt = column.format;
        lvc.cx = column.width;
        lvc.pszText = heading.data();
        list_.Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&lvc));
    }
}

// Enter would end a modal dialog. Here it completes the threshold typed into
// its box, and ends a scan into the Unit box (a scanner's Enter): the focus
// moves on to "Next unit", and keys are test keys again.
void KeyTimingWindow::OnOK() {
    const HWND focus = GetFocus();
    if (focus == Item(IDC_TIMING_THRESHOLD)) CompleteThreshold();
    if (focus == Item(IDC_TIMING_UNIT)) SendMessageW(hwnd(), WM_NEXTDLGCTL, 0, FALSE);
}

// Esc, the close box and the system menu's Close hide the window; the
// statistics stay.
void KeyTimingWindow::OnCancel() { ShowWindow(hwnd(), SW_HIDE); }

Reply KeyTimingWindow::OnShowWindow(const Message& message) {
    // The refresh timer runs only while the window is visible (also when the
    // owner is minimised and restored, which hides and shows it).
    if (message.wParam != FALSE) {
        Refresh();
        SetTimer(hwnd(), kRefreshTimer, kRefreshMs, nullptr);
    } else {
        KillTimer(hwnd(), kRefreshTimer);
    }
    return kDefaultProcessing;
}

Reply KeyTimingWindow::OnTimer(const Message& message) {
    if (message.wParam != kRefreshTimer) return kDefaultProcessing;
    Refresh();
    return kHandled;
}

void KeyTimingWindow::CompleteThreshold() {
    UpdateData(true);
    // An empty box changes nothing; numbers out of range are clamped by the
    // core. The box then shows the threshold in force.
    const int ms = static_cast<int>(std::wcstol(thresholdText_.c_str(), nullptr, 10));
    if (!thresholdText_.empty() && ms != timing_.thresholdMs()) {
        timing_.SetThresholdMs(ms);
        RepaintOwner();
        Refresh();
    }
    thresholdText_ = Number(static_cast<uint64_t>(timing_.thresholdMs()));
    UpdateData(false);
}

Reply KeyTimingWindow::OnThresholdLeft(const Message& message) {
    CompleteThreshold();
    return OnTextFocusLost(message);
}

Reply KeyTimingWindow::OnThresholdSpin(const Message& message) {
    // The spin buttons (and the arrow keys in the box) have set the box's
    // text before they scroll.
    if (reinterpret_cast<HWND>(message.lParam) != spin_.hwnd()) return kDefaultProcessing;
    CompleteThreshold();
    return kHandled;
}

Reply KeyTimingWindow::OnTextFocus(const Message&) {
    ender_.TextFocusChanged(true);
    return kHandled;
}

Reply KeyTimingWindow::OnTextFocusLost(const Message&) {
    ender_.TextFocusChanged(false);
    return kHandled;
}

Reply KeyTimingWindow::OnUnitFocus(const Message& message) {
    // The whole ID is selected, so that a scan replaces it. Posted: a click
    // into the box places the caret after the focus has come.
    PostMessageW(Item(IDC_TIMING_UNIT), EM_SETSEL, 0, -1);
    return OnTextFocus(message);
}

Reply KeyTimingWindow::OnActivate(const Message& message) {
    const HWND other = reinterpret_cast<HWND>(message.lParam);
    ender_.RouteKeys(LOWORD(message.wParam) != WA_INACTIVE
                         ? WindowInFront::kTool
                         : WindowTakingOver(other, GetWindow(hwnd(), GW_OWNER), hwnd()));
    return kDefaultProcessing;
}

Reply KeyTimingWindow::OnCopy(const Message&) {
    if (!CopyReportToClipboard(hwnd(), CurrentKeyReport(timing_, layoutIndex_, bench_.profile(), bench_.UnitId()))) {
        ShowMessage(hwnd(), L"Could not copy the report to the clipboard.");
    }
    return kHandled;
}

Reply KeyTimingWindow::OnSave(const Message&) {
    wchar_t path[MAX_PATH] = L"Taplore key report.txt";
    if (!ChooseFile(hwnd(), FileDialog::kSave, kTextFilter, path)) return kHandled;
    // The report as of the moment the file was chosen.
    if (!WriteReportFile(path, CurrentKeyReport(timing_, layoutIndex_, bench_.profile(), bench_.UnitId()))) {
        const std::wstring text = std::wstring(L"Could not save the report to ") + path + L": " +
                                  SystemErrorText(GetLastError());
        ShowMessage(hwnd(), text.c_str());
    }
    return kHandled;
}

Reply KeyTimingWindow::OnReset(const Message&) {
    timing_.Reset(/*keepHeld=*/true);
    RepaintOwner();
    Refresh();
    return kHandled;
}

Reply KeyTimingWindow::OnProfileSelected(const Message&) {
    const int item = static_cast<int>(SendDlgItemMessageW(hwnd(), IDC_TIMING_PROFILE, CB_GETCURSEL, 0, 0));
    if (item < 0 || item >= static_cast<int>(std::size(kProfileItems))) return kHandled;
    const auto kind = static_cast<KeyProfileKind>(item);
    if (kind != KeyProfileKind::kCustom) {
        bench_.profile().kind = kind;
    } else {
        wchar_t path[MAX_PATH] = L"";
        if (ChooseFile(hwnd(), FileDialog::kOpen, kProfileFilter, path)) {
            const std::wstring error = bench_.LoadProfileFile(path);
            const std::wstring text = L"Cannot use the key profile " + std::wstring(path) + L": " + error;
            if (!error.empty()) ShowMessage(hwnd(), text.c_str());
        }
    }
    // A cancelled or failed choice leaves the profile as it was.
    ShowProfile();
    RepaintOwner();
    Refresh();
    return kHandled;
}

Reply KeyTimingWindow::OnLayoutChosen(const Message&) {
    const int item = static_cast<int>(SendDlgItemMessageW(hwnd(), IDC_TIMING_LAYOUT, CB_GETCURSEL, 0, 0));
    if (item < 0 || item > keymap::kLayoutCount) return kHandled;
    // Item 0 follows the keys; items 1 to 4 set US, UK, KR, JP.
    bench_.profile().unitLayout = item == 0 ? kLayoutFollowKeys : item - 1;
    if (bench_.profile().LayoutSet()) ShowLayoutOnOwner(bench_.profile().unitLayout);
    RepaintOwner();
    Refresh();
    return kHandled;
}

void KeyTimingWindow::ShowLayoutOnOwner(int32_t L) {
    const HWND owner = GetWindow(hwnd(), GW_OWNER);
    const HWND combo = owner != nullptr ? GetDlgItem(owner, IDC_LAYOUT) : nullptr;
    if (combo == nullptr || L == layoutIndex_) return;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(L), 0);
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(IDC_LAYOUT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

Reply KeyTimingWindow::OnLearn(const Message&) {
    const KeyUnitTally tally = TallyUnit(timing_);
    if (!tally.anythingTested()) {
        ShowMessage(hwnd(), L"No key has been tested yet: there is nothing to save as a profile.");
        return kHandled;
    }
    wchar_t path[MAX_PATH] = L"Taplore key profile.txt";
    if (!ChooseFile(hwnd(), FileDialog::kSave, kProfileFilter, path)) return kHandled;
    // The keys tested as of the moment the file was chosen.
    if (!WriteReportFile(path, LearnedProfileText(TallyUnit(timing_).tested))) {
        const std::wstring text = std::wstring(L"Could not save the profile to ") + path + L": " +
                                  SystemErrorText(GetLastError());
        ShowMessage(hwnd(), text.c_str());
    }
    return kHandled;
}

Reply KeyTimingWindow::OnUnitChanged(const Message&) {
    bench_.UnitBoxChanged(dialogkit::Control(Item(IDC_TIMING_UNIT)).Text(), TallyUnit(timing_).anythingTested());
    return kHandled;
}

Reply KeyTimingWindow::OnNextUnit(const Message&) {
    ender_.EndUnitAndRestart();
    // An ID scanned before the click is the next unit's and stays; the ended
    // unit's own is cleared. The focus stays off the box, so that the next
    // unit's keys count: a scan goes into the box once it is clicked.
    if (bench_.BoxShowsEndedUnit()) SetDlgItemTextW(hwnd(), IDC_TIMING_UNIT, L"");
    Refresh();
    return kHandled;
}

Reply KeyTimingWindow::OnCtlColorStatic(const Message& message) {
    if (reinterpret_cast<HWND>(message.lParam) != Item(IDC_TIMING_VERDICT)) return kDefaultProcessing;
    const LRESULT brush = DefaultWindowProc(message);
    const HDC dc = reinterpret_cast<HDC>(message.wParam);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, verdictPassed_ ? kPassColor : kFailColor);
    return brush;
}

void KeyTimingWindow::ShowProfile() {
    const KeyProfile& profile = bench_.profile();
    SendDlgItemMessageW(hwnd(), IDC_TIMING_PROFILE, CB_SETCURSEL, static_cast<WPARAM>(profile.kind), 0);
    const std::wstring file =
        profile.kind == KeyProfileKind::kCustom ? Wide(profile.fileName) : std::wstring();
    SetDlgItemTextW(hwnd(), IDC_TIMING_PROFILE_FILE, file.c_str());
    SendDlgItemMessageW(hwnd(), IDC_TIMING_LAYOUT, CB_SETCURSEL,
                        static_cast<WPARAM>(profile.LayoutSet() ? profile.unitLayout + 1 : 0), 0);
}

void KeyTimingWindow::RefreshVerdict() {
    const ProfileOutcome outcome = JudgeUnit(TallyUnit(timing_), bench_.profile().Keys(layoutIndex_));
    SetTextIfChanged(IDC_TIMING_TESTED, Number(static_cast<uint64_t>(outcome.tested)) + L" / " +
                                            Number(static_cast<uint64_t>(outcome.total)));
    SetTextIfChanged(IDC_TIMING_REASONS, Wide(outcome.verdict.ReasonsText()));
    SetTextIfChanged(IDC_TIMING_BENCH_STATUS, bench_.ledgerStatus());
    if (outcome.verdict.passed() != verdictPassed_) {
        verdictPassed_ = outcome.verdict.passed();
        // The colour goes with the word: the control is drawn again either way.
        SetDlgItemTextW(hwnd(), IDC_TIMING_VERDICT, L"");
    }
    SetTextIfChanged(IDC_TIMING_VERDICT, Wide(std::string(outcome.verdict.Word())));
}

void KeyTimingWindow::PlaceBeside(HWND owner) {
    // Below the main window, or else to its right, so that the keyboard
    // picture stays in view; where neither fits, where the template says.
    RECT ownerRect, ownRect;
    if (owner == nullptr || !GetWindowRect(owner, &ownerRect)) return;
    GetWindowRect(hwnd(), &ownRect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const LONG width = ownRect.right - ownRect.left, height = ownRect.bottom - ownRect.top;
    if (ownerRect.bottom + height <= work.bottom) {
        SetWindowPos(hwnd(), nullptr, ownerRect.left, ownerRect.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (ownerRect.right + width <= work.right) {
        SetWindowPos(hwnd(), nullptr, ownerRect.right, ownerRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void KeyTimingWindow::RepaintOwner() {
    if (const HWND owner = GetWindow(hwnd(), GW_OWNER)) InvalidateRect(owner, nullptr, FALSE);
}

void KeyTimingWindow::SetTextIfChanged(int id, const std::wstring& text) {
    wchar_t shown[512];
    GetDlgItemTextW(hwnd(), id, shown, static_cast<int>(std::size(shown)));
    if (text != shown) SetDlgItemTextW(hwnd(), id, text.c_str());
}

void KeyTimingWindow::Refresh() {
    SetTextIfChanged(IDC_TIMING_HELD_NOW, Number(static_cast<uint64_t>(timing_.heldNow())));
    std::wstring most = Number(static_cast<uint64_t>(timing_.mostHeld()));
    if (timing_.mostHeld() > 0) most += L" (" + Wide(KeyNames(timing_.mostHeldKeys(), layoutIndex_)) + L")";
    SetTextIfChanged(IDC_TIMING_MOST_HELD, most);
    SetTextIfChanged(IDC_TIMING_IGNORED, Number(timing_.ignoredEvents()));
    RefreshVerdict();

    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    std::vector<Cells> rows;
    for (const KeyTimingRow& row : ReportRows(timing_, now.QuadPart)) {
        std::wstring name = Wide(keymap::KeyName(row.key, layoutIndex_));
        if (row.heldLong) name += L" (" + heldMark_ + L")";
        rows.push_back(Cells{name, Number(row.presses), Number(row.chatter), Wide(FormatMs(row.shortestChatterGapMs)),
                             Wide(FormatMs(row.medianHoldMs)), Wide(FormatMs(row.longestHoldMs)),
                             Number(row.phantomReleases)});
    }
    if (rows != shownRows_) ShowRows(rows);
}

void KeyTimingWindow::ShowRows(const std::vector<Cells>& rows) {
    list_.Send(WM_SETREDRAW, FALSE);
    const int shown = static_cast<int>(list_.Send(LVM_GETITEMCOUNT));
    for (int i = shown; i > static_cast<int>(rows.size()); --i) list_.Send(LVM_DELETEITEM, static_cast<WPARAM>(i - 1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t column = 0; column < rows[i].size(); ++column) {
            std::wstring text = rows[i][column];
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(i);
            item.iSubItem = static_cast<int>(column);
            item.pszText = text.data();
            if (column == 0 && static_cast<int>(i) >= shown) {
                list_.Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            } else if (i >= shownRows_.size() || shownRows_[i][column] != text) {
                list_.Send(LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
            }
        }
    }
    shownRows_ = rows;
    list_.Send(WM_SETREDRAW, TRUE);
    InvalidateRect(list_.hwnd(), nullptr, FALSE);
}

WindowInFront WindowTakingOver(HWND other, HWND keyboardWindow, HWND toolWindow) {
    if (other == nullptr) return WindowInFront::kOther;
    if (other == keyboardWindow) return WindowInFront::kKeyboard;
    if (other == toolWindow) return WindowInFront::kTool;
    DWORD process = 0;
    GetWindowThreadProcessId(other, &process);
    return process == GetCurrentProcessId() ? WindowInFront::kModal : WindowInFront::kOther;
}

void InsertKeyTimingMenuItem(HWND window, HINSTANCE instance) {
    const HMENU systemMenu = GetSystemMenu(window, FALSE);
    if (systemMenu == nullptr) return;
    const std::wstring text = dialogkit::LoadStringResource(instance, IDS_KEY_TIMING_MENU);
    if (text.empty()) return;
    // Before the About item when there is one, else at the end.
    if (GetMenuState(systemMenu, IDM_ABOUTBOX, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        InsertMenuW(systemMenu, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_KEY_TIMING, text.c_str());
    } else {
        AppendMenuW(systemMenu, MF_STRING, IDM_KEY_TIMING, text.c_str());
    }
}

void DrawChatterFrame(HDC dc, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const int w = std::min(kChatterFrameWidth, std::min(width, height));
    const HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
    const COLORREF previousColor = SetDCBrushColor(dc, kChatterFrameColor);
    PatBlt(dc, left, top, width, w, PATCOPY);
    PatBlt(dc, left, top + height - w, width, w, PATCOPY);
    PatBlt(dc, left, top, w, height, PATCOPY);
    PatBlt(dc, left + width - w, top, w, height, PATCOPY);
    SetDCBrushColor(dc, previousColor);
    SelectObject(dc, previous);
}

}  // namespace keyboard_tester
