#include "key_timing_window_win.h"

#include <commctrl.h>

#include <algorithm>

#include "bench_captions.h"
#include "taplore_resource.h"
#include "unit_box_win.h"

namespace keyboard_tester {

using dialogkit::kDefaultProcessing;
using dialogkit::kHandled;
using dialogkit::Message;
using dialogkit::Reply;

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
// Posted at the Unit box's EN_KILLFOCUS, to see where the focus went once it is there.
constexpr UINT kUnitLeftMessage = WM_APP + 0x21;
constexpr UINT kRefreshMs = 100;
constexpr COLORREF kChatterFrameColor = RGB(255, 0, 0);
constexpr int kChatterFrameWidth = 2;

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

// How the controls follow the window's size: the list takes the added width
// and height; the figures, the layout combo and the lines of text at the top
// keep to the right edge or reach along it; the buttons keep to the bottom.
constexpr dialogkit::AnchorRule kRules[] = {
    {IDC_TIMING_IGNORED_LABEL, dialogkit::kTopRight}, {IDC_TIMING_IGNORED, dialogkit::kTopRight},
    {IDC_TIMING_LAYOUT_LABEL, dialogkit::kTopRight},  {IDC_TIMING_LAYOUT, dialogkit::kTopRight},
    {IDC_TIMING_MOST_HELD, dialogkit::kTopStretch},   {IDC_TIMING_PROFILE_FILE, dialogkit::kTopStretch},
    {IDC_TIMING_TESTED, dialogkit::kTopStretch},      {IDC_TIMING_REASONS, dialogkit::kTopStretch},
    {IDC_TIMING_BENCH_STATUS, dialogkit::kTopStretch}, {IDC_TIMING_LIST, dialogkit::kFill},
};
// In dialog units, as in the template (330 x 283).
constexpr dialogkit::AnchorZone kZones[] = {
    {{0, 258, 10000, 10000}, dialogkit::kBottomLeft},  // Copy report, Save report..., Reset
};

}  // namespace

KeyTimingWindow::KeyTimingWindow(KeyTiming& timing, const int32_t& layoutIndex, KeyBench& bench,
                                 KeyUnitEnder& ender)
    : Dialog(IDD_KEY_TIMING),
      ender_(ender),
      verdict_(*this, timing, layoutIndex, bench, ender),
      table_(*this, timing, layoutIndex, bench) {}

KeyTimingWindow::~KeyTimingWindow() = default;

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
        H::OnCommand(IDC_TIMING_UNIT, EN_KILLFOCUS, &KeyTimingWindow::OnUnitLeft),
        H::OnMessage(kUnitLeftMessage, &KeyTimingWindow::OnUnitLeftWhere),
        H::OnCommand(IDC_TIMING_TESTING, EN_SETFOCUS, &KeyTimingWindow::OnTextFocus),
        H::OnCommand(IDC_TIMING_TESTING, EN_KILLFOCUS, &KeyTimingWindow::OnTestingLeft),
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
        H::OnMessage(WM_DESTROY, &KeyTimingWindow::OnDestroy),
    };
    if (Reply reply = layout_.Sizing(message)) return reply;
    if (Reply reply = dialogkit::Dispatch(*this, kHandlers, message)) return reply;
    return Dialog::HandleMessage(message);
}

void KeyTimingWindow::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.Bind(IDC_TIMING_LIST, table_.list);
    dx.Bind(IDC_TIMING_THRESHOLD_SPIN, table_.spin);
    dx.Text(IDC_TIMING_THRESHOLD, table_.thresholdText);
}

bool KeyTimingWindow::OnInitDialog() {
    table_.Prepare();
    Dialog::OnInitDialog();
    captionOffset_ = kCaptionOffsets[static_cast<int>(unit_verdict::BenchCaptionLanguage(GetSystemDefaultLCID()))];
    Localize();
    verdict_.Init();
    table_.Init();
    layout_.Capture(hwnd(), kRules, kZones);  // the template's places, before the size changes
    // Where it was last time; the first time, beside the keyboard window.
    // Both before it is first shown.
    if (!dialogkit::RestoreWindowPlace(hwnd(), place_, layout_.minimumWindow())) {
        WidenForColumns();
        PlaceBeside(GetWindow(hwnd(), GW_OWNER));
    }
    Refresh();
    // The focus starts on the list, not in a box that takes text: keys typed
    // while the window is in front are test keys.
    SetFocus(table_.list.hwnd());
    return false;
}

std::wstring KeyTimingWindow::Caption(int stringId) const {
    return dialogkit::LoadStringResource(instance(), static_cast<UINT>(stringId + captionOffset_));
}

void KeyTimingWindow::Localize() {
    for (const struct Caption& c : kCaptions) SetDlgItemTextW(hwnd(), c.controlId, Caption(c.stringId).c_str());
    verdict_.AddItems();
}

// Enter would end a modal dialog. Here it completes the threshold typed into
// its box, and ends a scan into the Unit box (a scanner's Enter): the focus
// moves on to "Next unit", and keys are test keys again.
void KeyTimingWindow::OnOK() {
    const HWND focus = GetFocus();
    if (focus == Item(IDC_TIMING_THRESHOLD)) table_.CompleteThreshold();
    if (focus == Item(IDC_TIMING_UNIT) || focus == Item(IDC_TIMING_TESTING)) SendMessageW(hwnd(), WM_NEXTDLGCTL, 0, FALSE);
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

// The window is destroyed with the keyboard window (closing it only hides
// it): its size and place, maximised or not, are kept for the next start.
Reply KeyTimingWindow::OnDestroy(const Message&) {
    dialogkit::SaveWindowPlace(hwnd(), place_);
    return kDefaultProcessing;
}

Reply KeyTimingWindow::OnTimer(const Message& message) {
    if (message.wParam != kRefreshTimer) return kDefaultProcessing;
    Refresh();
    return kHandled;
}

Reply KeyTimingWindow::OnThresholdLeft(const Message& message) {
    table_.CompleteThreshold();
    return OnTextFocusLost(message);
}

Reply KeyTimingWindow::OnThresholdSpin(const Message& message) {
    // The spin buttons (and the arrow keys in the box) have set the box's
    // text before they scroll.
    if (!table_.IsSpin(reinterpret_cast<HWND>(message.lParam))) return kDefaultProcessing;
    table_.CompleteThreshold();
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
    table_.Copy();
    return kHandled;
}

Reply KeyTimingWindow::OnSave(const Message&) {
    table_.Save();
    return kHandled;
}

Reply KeyTimingWindow::OnReset(const Message&) {
    table_.Reset();
    return kHandled;
}

Reply KeyTimingWindow::OnProfileSelected(const Message&) {
    verdict_.ProfileSelected();
    return kHandled;
}

Reply KeyTimingWindow::OnLayoutChosen(const Message&) {
    verdict_.LayoutChosen();
    return kHandled;
}

Reply KeyTimingWindow::OnLearn(const Message&) {
    verdict_.Learn();
    return kHandled;
}

Reply KeyTimingWindow::OnUnitLeft(const Message& message) {
    PostMessageW(hwnd(), kUnitLeftMessage, 0, 0);
    return OnTextFocusLost(message);
}

Reply KeyTimingWindow::OnUnitLeftWhere(const Message&) {
    // Enter, Tab or a click on another control: the ID typed or scanned is
    // complete. The focus gone to another window leaves a half-typed ID open.
    if (unit_verdict::FocusInWindow(hwnd())) verdict_.UnitCompleted();
    return kHandled;
}

Reply KeyTimingWindow::OnTestingLeft(const Message& message) {
    // At once, before a click on Next unit ends the unit the correction is for.
    verdict_.TestingCompleted();
    return OnTextFocusLost(message);
}

Reply KeyTimingWindow::OnUnitChanged(const Message&) {
    verdict_.UnitChanged();
    return kHandled;
}

Reply KeyTimingWindow::OnNextUnit(const Message&) {
    verdict_.NextUnit();
    return kHandled;
}

Reply KeyTimingWindow::OnCtlColorStatic(const Message& message) {
    if (!verdict_.Owns(reinterpret_cast<HWND>(message.lParam))) return kDefaultProcessing;
    const LRESULT brush = DefaultWindowProc(message);
    verdict_.Colour(reinterpret_cast<HDC>(message.wParam));
    return brush;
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

void KeyTimingWindow::WidenForColumns() {
    // The smallest size stays the template's; the first size shows every
    // column of the list, as far as the screen is wide.
    const int missing = table_.MissingWidth();
    RECT own;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (missing == 0 || !GetWindowRect(hwnd(), &own) ||
        !GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const LONG width = std::min(own.right - own.left + missing, monitor.rcWork.right - monitor.rcWork.left);
    SetWindowPos(hwnd(), nullptr, 0, 0, width, own.bottom - own.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeyTimingWindow::Refresh() {
    table_.Show();
    verdict_.Show();
}

namespace {

// Marks the program's other modeless windows whose keys are test keys.
constexpr wchar_t kToolWindowProperty[] = L"Taplore.ToolWindow";

}  // namespace

void MarkToolWindow(HWND window, bool mark) {
    if (mark) {
        SetPropW(window, kToolWindowProperty, reinterpret_cast<HANDLE>(1));
    } else {
        RemovePropW(window, kToolWindowProperty);
    }
}

WindowInFront WindowTakingOver(HWND other, HWND keyboardWindow, HWND toolWindow) {
    if (other == nullptr) return WindowInFront::kOther;
    if (other == keyboardWindow) return WindowInFront::kKeyboard;
    if (other == toolWindow || GetPropW(other, kToolWindowProperty) != nullptr) return WindowInFront::kTool;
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
