#include "keyboard_test_dialog_win.h"

#include "hook_timing_win.h"
#include "key_table.h"
#include "key_report_win.h"
#include "keyboard_hook_win.h"
#include "taplore_resource.h"

namespace keyboard_tester {

using dialogkit::kDefaultProcessing;
using dialogkit::kHandled;
using dialogkit::Message;
using dialogkit::Reply;

namespace {

// The picture sheet is shown at this client offset.
constexpr int kPictureOffsetX = 5;
constexpr int kPictureOffsetY = 5;

// Posted to the window: show the "unable to delete objedt" box now, outside
// the keyboard hook that found the failure.
constexpr UINT kMsgDeletePictureFailure = WM_APP + 1;
// Posted to the window: units have ended; record them (ledger rows) now,
// outside the keyboard hook that may have ended them.
constexpr UINT kMsgUnitsEnded = WM_APP + 2;
// The timer that asks the ledger's worker how the rows fare while they wait
// (the core's timers are 1 to 3).
constexpr UINT_PTR kTimerLedger = 10;

// Key profiles: every other pixel of a key outside the profile is turned
// white (dest OR pattern), which leaves the key readable but faint.
constexpr DWORD kRopPatternOr = 0x00FA0089;
constexpr uint32_t kDimPattern[8 * 8] = {
#define W 0x00FFFFFFu
    W, 0, W, 0, W, 0, W, 0, 0, W, 0, W, 0, W, 0, W, W, 0, W, 0, W, 0, W, 0, 0, W, 0, W, 0, W, 0, W,
    W, 0, W, 0, W, 0, W, 0, 0, W, 0, W, 0, W, 0, W, W, 0, W, 0, W, 0, W, 0, 0, W, 0, W, 0, W, 0, W,
#undef W
};

void ShowProgramMessage(HWND owner, const wchar_t* text, UINT icon) {
    const std::wstring title = dialogkit::ExecutableBaseName();
    MessageBoxW(owner, text, title.c_str(), MB_OK | icon);
}

}  // namespace

KeyboardTestDialog::KeyboardTestDialog(KeyBench& bench)
    : Dialog(IDD_TAPLORE_DIALOG),
      appIcon_(LoadIconW(instance(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      core_(*this),
      sounds_(instance()),
      timing_(std::make_unique<KeyTiming>()),
      bench_(bench),
      timingWindow_(*timing_, core_.fields().layoutIndex, bench, *this),
      rateWindow_(*timing_, *this),
      stationWindow_([&bench] { return bench.ledgerPath(); }),
      hookWatch_(*timing_) {
    dimPattern_ = CreateBitmap(8, 8, 1, 32, kDimPattern);
    if (dimPattern_ != nullptr) dimBrush_ = CreatePatternBrush(dimPattern_);
    core_.AttachProfile(&bench_.profile());
    // Key timing: counter ticks from the hook, fed through the core.
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    timing_->SetFrequency(frequency.QuadPart);
    core_.AttachTiming(timing_.get());
}

KeyboardTestDialog::~KeyboardTestDialog() {
    if (countFont_ != nullptr) DeleteObject(countFont_);
    if (dimBrush_ != nullptr) DeleteObject(dimBrush_);
    if (dimPattern_ != nullptr) DeleteObject(dimPattern_);
    sheet_.Forget(pictureBitmap_);
    if (pictureBitmap_ != nullptr) DeleteObject(pictureBitmap_);
}

Reply KeyboardTestDialog::HandleMessage(const Message& message) {
    using H = dialogkit::Handler<KeyboardTestDialog>;
    // WM_KEYDOWN, WM_ERASEBKGND, WM_CREATE and WM_CLOSE take the default
    // processing; WM_CLOSE then ends the dialog as cancelled.
    static constexpr H kHandlers[] = {
        H::OnMessage(WM_SYSCOMMAND, &KeyboardTestDialog::OnSysCommand),
        H::OnMessage(WM_PAINT, &KeyboardTestDialog::OnPaint),
        H::OnMessage(WM_QUERYDRAGICON, &KeyboardTestDialog::OnQueryDragIcon),
        H::OnCommand(IDC_START, BN_CLICKED, &KeyboardTestDialog::OnStart),
        H::OnCommand(IDC_STOP, BN_CLICKED, &KeyboardTestDialog::OnStop),
        H::OnMessage(WM_POWERBROADCAST, &KeyboardTestDialog::OnPowerBroadcast),
        H::OnMessage(WM_QUERYENDSESSION, &KeyboardTestDialog::OnQueryEndSession),
        H::OnMessage(WM_DESTROY, &KeyboardTestDialog::OnDestroy),
        H::OnCommand(IDC_LAYOUT, CBN_SELCHANGE, &KeyboardTestDialog::OnLayoutSelected),
        H::OnMessage(WM_TIMER, &KeyboardTestDialog::OnTimer),
        H::OnCommand(IDC_AUTO_LAYOUT, BN_CLICKED, &KeyboardTestDialog::OnOptionClicked),
        H::OnCommand(IDC_CTRL_SPACE_RESTART, BN_CLICKED, &KeyboardTestDialog::OnOptionClicked),
        H::OnMessage(WM_CTLCOLORSTATIC, &KeyboardTestDialog::OnCtlColorStatic),
        H::OnCommand(IDC_SOUND, BN_CLICKED, &KeyboardTestDialog::OnOptionClicked),
        H::OnMessage(kMsgDeletePictureFailure, &KeyboardTestDialog::OnDeletePictureFailure),
        H::OnCommand(IDC_STATUS, EN_CHANGE, &KeyboardTestDialog::OnStatusChanged),
        H::OnMessage(WM_ACTIVATE, &KeyboardTestDialog::OnActivate),
        H::OnMessage(WM_ACTIVATEAPP, &KeyboardTestDialog::OnActivateApp),
        H::OnMessage(kMsgUnitsEnded, &KeyboardTestDialog::OnUnitsEnded),
        H::OnMessage(WM_INPUT, &KeyboardTestDialog::OnInput),
        H::OnMessage(WM_WTSSESSION_CHANGE, &KeyboardTestDialog::OnSessionChange),
    };
    if (Reply reply = dialogkit::Dispatch(*this, kHandlers, message)) return reply;
    return Dialog::HandleMessage(message);
}

void KeyboardTestDialog::DoDataExchange(dialogkit::DataExchange& dx) {
    KeyboardTestFields& f = core_.fields();
    dx.ComboIndex(IDC_LAYOUT, f.layoutIndex);
    dx.Check(IDC_AUTO_LAYOUT, f.autoLayout);
    dx.Text(IDC_STATUS, f.statusText);
    dx.Check(IDC_CTRL_SPACE_RESTART, f.ctrlSpaceRestart);
    dx.Check(IDC_SOUND, f.soundOn);
}

bool KeyboardTestDialog::PreTranslateMessage(MSG& message) {
    return KeyboardTester::PreTranslateConsumes(message.message, message.wParam);
}

bool KeyboardTestDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    // The controls the hook writes to, found once: under Wine each
    // GetDlgItem asks the server for the window's children.
    statusLine_ = Item(IDC_STATUS);
    countDisplay_ = Item(IDC_COUNT);
    AppendAboutItem(IDS_ABOUTBOX);
    InsertKeyTimingMenuItem(hwnd(), instance());  // key timing, before About
    InsertKeyRateMenuItem(hwnd(), instance());    // keyboard timing, after it
    unit_verdict::StationWindow::AddMenuItem(hwnd());  // station figures, before About
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon_));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(appIcon_));
    SendItemMessage(IDC_LAYOUT, CB_SETCURSEL, 0);
    if (!LoadPicture(IDB_SHEET_US)) {
        MessageBoxW(hwnd(), L"Could not load IDB_BALL!", L"Error", MB_OK | MB_ICONWARNING);
    }
    mainDialog = this;
    hookWatch_.Attach(hwnd());  // before the hook goes in
    core_.Initialize(keymap::CurrentTimeSeed());
    CreateCountFont();
    // `/load-timing`: a timing log read in place of the keys typed, until the
    // next start.
    if (!bench_.timingLogPath().empty()) {
        const std::wstring error = rateWindow_.OpenTimingLog(bench_.timingLogPath());
        if (!error.empty()) ShowProgramMessage(hwnd(), error.c_str(), MB_ICONWARNING);
    }
    return true;
}

void KeyboardTestDialog::CreateCountFont() {
    countFont_ = CreateFontW(40, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, L"Arial");
    SendItemMessage(IDC_COUNT, WM_SETFONT, reinterpret_cast<WPARAM>(countFont_), TRUE);
}

Verdict KeyboardTestDialog::OnKeyboardHook(int nCode, WPARAM wParam, const KBDLLHOOKSTRUCT& event,
                                           LONGLONG ticks) {
    hookWatch_.OnHookCall(wParam, event);
    return core_.OnKeyboardHook(nCode, wParam, event.vkCode, event.scanCode, event.flags, ticks, event.time);
}

std::string KeyboardTestDialog::ReportAtClose() const {
    const EndedUnits::Reported unit = endedUnits_.ReportAtClose(*timing_, core_.fields().layoutIndex);
    // The unit under test has ended too: one with anything tested was the last.
    const bool tested = TallyCounts(unit.timing).anythingTested();
    return CurrentKeyReport(unit.timing, unit.layout, bench_.profile(),
                            tested ? bench_.lastTestedUnitId() : bench_.UnitId());
}

std::wstring KeyboardTestDialog::EndLastUnit() {
    KillTimer(hwnd(), kTimerLedger);
    RecordEndedUnits();
    bench_.EndUnit(TallyUnit(*timing_), core_.fields().layoutIndex);
    return bench_.FlushLedger();
}

void KeyboardTestDialog::RecordEndedUnits() {
    for (int i = 0; i < endedUnits_.pending(); ++i) {
        const EndedUnit& unit = endedUnits_.Pending(i);
        bench_.EndUnit(unit.tally, unit.layout);
    }
    endedUnits_.ClearPending();
}

void KeyboardTestDialog::EndUnitAndRestart() {
    core_.StartTest();
    RecordEndedUnits();
    WatchLedger();
}

void KeyboardTestDialog::RouteKeys(WindowInFront front) {
    routing_.SetFront(front);
    FollowKeyRoute();
}

void KeyboardTestDialog::TextFocusChanged(bool textFocus) {
    routing_.SetTextFocus(textFocus);
    FollowKeyRoute();
}

void KeyboardTestDialog::FollowKeyRoute() {
    const bool toWindow = routing_.KeysToWindow();
    // Key events typed into a box that waits for this thread (the release
    // of the Enter that completed it, while a click moves the focus on) go
    // through the hook as the box's before keys are test keys again.
    if (!toWindow && core_.otherOwnWindowInFront()) CatchUpInput();
    core_.SetOtherOwnWindowInFront(toWindow);
}

void KeyboardTestDialog::WatchLedger() { SetTimer(hwnd(), kTimerLedger, kLedgerPollMs, nullptr); }

// --- handlers

Reply KeyboardTestDialog::OnSysCommand(const Message& message) {
    if ((message.wParam & 0xFFF0) == IDM_KEY_TIMING) {  // key timing
        timingWindow_.Open(hwnd());
        return kHandled;
    }
    if ((message.wParam & 0xFFF0) == IDM_KEY_RATE) {
        rateWindow_.Open(hwnd());
        return kHandled;
    }
    if (unit_verdict::StationWindow::IsMenuCommand(message.wParam)) {
        stationWindow_.Open(hwnd());
        return kHandled;
    }
    if (!dialogkit::IsAboutCommand(message.wParam)) return kDefaultProcessing;
    dialogkit::Dialog about(IDD_ABOUTBOX);
    about.RunModal(hwnd());
    return kHandled;
}

Reply KeyboardTestDialog::OnPaint(const Message&) {
    core_.OnPaint();
    if (IsIconic(hwnd())) {
        // The picture's paint has validated the window already; the icon
        // needs a paint context that covers the client area again.
        InvalidateRect(hwnd(), nullptr, FALSE);
        PaintMinimizedIcon(appIcon_);
        return kHandled;
    }
    return kDefaultProcessing;
}

Reply KeyboardTestDialog::OnQueryDragIcon(const Message&) { return reinterpret_cast<LRESULT>(appIcon_); }

Reply KeyboardTestDialog::OnStart(const Message&) {
    core_.StartTest();
    return kHandled;
}

Reply KeyboardTestDialog::OnStop(const Message&) {
    core_.StopTest();
    return kHandled;
}

Reply KeyboardTestDialog::OnPowerBroadcast(const Message& message) {
    hookWatch_.OnPowerBroadcast(message.wParam);  // a resume reinstalls the hook
    return KeyboardTester::OnPowerBroadcast(message.wParam);
}

Reply KeyboardTestDialog::OnQueryEndSession(const Message&) { return KeyboardTester::OnQueryEndSession(); }

Reply KeyboardTestDialog::OnDestroy(const Message&) {
    // The core removes the hook before anything else; from here on the hook
    // procedure, should it still be called, leaves the window alone.
    mainDialog = nullptr;
    core_.OnDestroy();
    hookWatch_.Detach();
    WriteHookTimings();
    return kDefaultProcessing;
}

Reply KeyboardTestDialog::OnLayoutSelected(const Message&) {
    core_.ApplySelectedLayout();
    return kHandled;
}

Reply KeyboardTestDialog::OnTimer(const Message& message) {
    if (message.wParam == kTimerHookWatch) {
        hookWatch_.OnTimer();
        return kHandled;
    }
    if (message.wParam == kTimerLedger) {
        bool waiting = false;
        const std::wstring error = bench_.PollLedger(waiting);
        if (!waiting) KillTimer(hwnd(), kTimerLedger);
        if (!error.empty()) ShowProgramMessage(hwnd(), error.c_str(), MB_ICONWARNING);
        return kHandled;
    }
    core_.OnTimer(static_cast<int>(message.wParam));
    return kDefaultProcessing;
}

Reply KeyboardTestDialog::OnOptionClicked(const Message&) {
    const int32_t soundWasOn = core_.fields().soundOn;
    UpdateData(true);
    if (!soundWasOn && core_.fields().soundOn) sounds_.CheckDevice();
    return kHandled;
}

Reply KeyboardTestDialog::OnDeletePictureFailure(const Message&) {
    ShowProgramMessage(hwnd(), L"unable to delete objedt", 0);
    return kHandled;
}

Reply KeyboardTestDialog::OnStatusChanged(const Message&) {
    // Typed or pasted into, or set by the data exchange: no longer known.
    if (!settingStatus_) statusShown_.clear();
    return kHandled;
}

// Which window is in front is followed here and in the Key timing window, so
// that the hook reads one flag. This window learns when it goes inactive (to
// the window that takes over) and when it becomes active, and, as every
// top-level window of the thread, when the program as a whole comes to the
// front or leaves it.
Reply KeyboardTestDialog::OnActivate(const Message& message) {
    const HWND other = reinterpret_cast<HWND>(message.lParam);
    RouteKeys(LOWORD(message.wParam) != WA_INACTIVE ? WindowInFront::kKeyboard
                                                    : WindowTakingOver(other, hwnd(), timingWindow_.hwnd()));
    return kDefaultProcessing;
}

Reply KeyboardTestDialog::OnActivateApp(const Message& message) {
    // The window made active comes next: WM_ACTIVATE reaches it if it is
    // this one or the Key timing window, and says so; else it is a modal box.
    RouteKeys(message.wParam != FALSE ? WindowInFront::kModal : WindowInFront::kOther);
    return kDefaultProcessing;
}

Reply KeyboardTestDialog::OnCtlColorStatic(const Message& message) {
    if (reinterpret_cast<HWND>(message.lParam) != countDisplay_) return kDefaultProcessing;
    const LRESULT brush = DefaultWindowProc(message);
    const HDC dc = reinterpret_cast<HDC>(message.wParam);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(core_.fields().countColor));
    return brush;
}

Reply KeyboardTestDialog::OnUnitsEnded(const Message&) {
    RecordEndedUnits();
    WatchLedger();
    return kHandled;
}

Reply KeyboardTestDialog::OnInput(const Message& message) {
    hookWatch_.OnInput(message.lParam);
    return kDefaultProcessing;  // the system's clean-up of the input
}

Reply KeyboardTestDialog::OnSessionChange(const Message& message) {
    hookWatch_.OnSessionChange(message.wParam);
    return kHandled;
}

// --- KeyboardHost

bool KeyboardTestDialog::InstallHook() {
    const bool installed = InstallKeyboardHook();
    if (installed) hookWatch_.HookInstalled();
    return installed;
}

void KeyboardTestDialog::RemoveHook() {
    RemoveKeyboardHook();
    hookWatch_.HookRemoved();
}

bool KeyboardTestDialog::HookInstalled() const { return KeyboardHookInstalled(); }

void KeyboardTestDialog::ShowHookFailure() { ShowProgramMessage(hwnd(), L"hook failure!", MB_ICONWARNING); }

void KeyboardTestDialog::PlayKeySound(int soundId) { sounds_.Play(soundId); }

void KeyboardTestDialog::SetTextIfChanged(HWND control, const char* text, std::string& shown) {
    if (!shown.empty() && shown == text) return;
    wchar_t wide[64];
    std::size_t n = 0;
    for (; text[n] != '\0' && n + 1 < sizeof wide / sizeof wide[0]; ++n) wide[n] = static_cast<unsigned char>(text[n]);
    wide[n] = L'\0';
    SetWindowTextW(control, wide);
    shown.assign(text, n);
}

void KeyboardTestDialog::SetStatusText(const char* text) {
    StepTimer<TimedStep::StatusText> timer;
    settingStatus_ = true;
    SetTextIfChanged(statusLine_, text, statusShown_);
    settingStatus_ = false;
}

void KeyboardTestDialog::SetCountText(const char* text) {
    StepTimer<TimedStep::CountText> timer;
    SetTextIfChanged(countDisplay_, text, countShown_);
}

void KeyboardTestDialog::EnableStopButton(bool enable) {
    const HWND stop = Item(IDC_STOP);
    // A disabled control keeps the focus it had, and the dialog's keyboard
    // interface (Tab, Enter, Esc) goes dead with it; the focus moves on first.
    if (!enable && GetFocus() == stop) SendMessageW(hwnd(), WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(stop, enable ? TRUE : FALSE);
}

void KeyboardTestDialog::SetCaptionFromString(int controlId, int stringId) {
    const std::wstring caption = dialogkit::LoadStringResource(instance(), static_cast<UINT>(stringId));
    SetDlgItemTextW(hwnd(), controlId, caption.c_str());
}

uint32_t KeyboardTestDialog::SystemDefaultLcid() { return GetSystemDefaultLCID(); }

void KeyboardTestDialog::ExchangeToControls() {
    statusShown_.clear();
    UpdateData(false);
}

void KeyboardTestDialog::ExchangeFromControls() { UpdateData(true); }

bool KeyboardTestDialog::DeletePicture() {
    sheet_.Forget(pictureBitmap_);
    const BOOL deleted = DeleteObject(pictureBitmap_);
    pictureBitmap_ = nullptr;
    return deleted != FALSE;
}

void KeyboardTestDialog::PostDeletePictureFailure() { PostMessageW(hwnd(), kMsgDeletePictureFailure, 0, 0); }

bool KeyboardTestDialog::LoadPicture(int resourceId) {
    pictureBitmap_ = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    return pictureBitmap_ != nullptr;
}

void KeyboardTestDialog::InvalidateWindow() { InvalidateRect(hwnd(), nullptr, FALSE); }

void KeyboardTestDialog::AcquireWindowDC() {
    StepTimer<TimedStep::GetDc> timer;
    windowDc_ = GetDC(hwnd());
}

void KeyboardTestDialog::ReleaseWindowDC() {
    StepTimer<TimedStep::ReleaseDc> timer;
    ReleaseDC(hwnd(), windowDc_);
    windowDc_ = nullptr;
}

void KeyboardTestDialog::BeginPaint() { windowDc_ = ::BeginPaint(hwnd(), &paint_); }

void KeyboardTestDialog::EndPaint() {
    ::EndPaint(hwnd(), &paint_);
    windowDc_ = nullptr;
}

// The memory context of a drawing step is the sheet's context, kept with the
// picture selected from one step to the next; creating, selecting, restoring
// and deleting reduce to taking it and letting it go.
void KeyboardTestDialog::CreateMemoryDC() { StepTimer<TimedStep::CreateDc> timer; }

void KeyboardTestDialog::DeleteMemoryDC() {
    StepTimer<TimedStep::DeleteDc> timer;
    memoryDc_ = nullptr;
}

void KeyboardTestDialog::SelectPicture() {
    StepTimer<TimedStep::Select> timer;
    memoryDc_ = sheet_.Select(windowDc_, pictureBitmap_);
}

void KeyboardTestDialog::RestoreSelection() { StepTimer<TimedStep::Restore> timer; }

void KeyboardTestDialog::BlitFromSheet(int left, int top, int width, int height, Band band) {
    StepTimer<TimedStep::Blit> timer;
    BitBlt(windowDc_, left + kPictureOffsetX, top + kPictureOffsetY, width, height, memoryDc_, left,
           top + static_cast<int>(band), SRCCOPY);
}

bool KeyboardTestDialog::IsToggled(int vk) { return (GetKeyState(vk) & 1) != 0; }

bool KeyboardTestDialog::IsKeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

void KeyboardTestDialog::CatchUpInput() {
    // Looking into the queue makes the system take in the device input that
    // waits for this thread (under Wine: the X events not yet read), and the
    // key state then follows it. Nothing is removed from the queue.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT);
}

void KeyboardTestDialog::SendKeyEvent(int vk, bool extended, bool keyUp) {
    const DWORD flags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (keyUp ? KEYEVENTF_KEYUP : 0);
    keybd_event(static_cast<BYTE>(vk), 0, flags, 0);
}

void KeyboardTestDialog::StartTimer(int id, int milliseconds) {
    SetTimer(hwnd(), static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void KeyboardTestDialog::StopTimer(int id) { KillTimer(hwnd(), static_cast<UINT_PTR>(id)); }

void KeyboardTestDialog::FrameKey(int left, int top, int width, int height) {
    DrawChatterFrame(windowDc_, left + kPictureOffsetX, top + kPictureOffsetY, width, height);
}

void KeyboardTestDialog::DimKey(int left, int top, int width, int height) {
    if (dimBrush_ == nullptr || width <= 0 || height <= 0) return;
    const HGDIOBJ previous = SelectObject(windowDc_, dimBrush_);
    PatBlt(windowDc_, left + kPictureOffsetX, top + kPictureOffsetY, width, height, kRopPatternOr);
    SelectObject(windowDc_, previous);
}

void KeyboardTestDialog::UnitEnding() {
    // Called from the hook too: copies and a posted message.
    endedUnits_.UnitEnding(*timing_, core_.fields().layoutIndex);
    if (hwnd() != nullptr) PostMessageW(hwnd(), kMsgUnitsEnded, 0, 0);
}

}  // namespace keyboard_tester
