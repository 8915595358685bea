/*
 * Turns the recorded key gaps into a reading and shows it in a main dialog and in up to two plot
 * dialogs. Refresh is the centre: it computes rate, chords and fit, writes the texts and
 * invalidates the plots, which are painted later when WM_DRAWITEM arrives. The plot windows keep a
 * reference to the main window's data_, so one reading serves them all. Showing the main window
 * starts the timer that calls Refresh, and hiding it stops the timer. Both dialogs offer a message
 * to the layout first, then to their handler table, then to the base class.
 */
#include "key_rate_window_win.h"

#include <string>

#include "data_exchange.h"
#include "key_rate_view.h"
#include "key_timing_panel_win.h"
#include "plot_canvas_win.h"
#include "taplore_resource.h"
#include "timing_log_win.h"

namespace keyboard_tester {

using dialogkit::kDefaultProcessing;
using dialogkit::kHandled;
using dialogkit::Message;
using dialogkit::Reply;

namespace {

// SetTimer, KillTimer and the test in OnTimer must all use this id.
constexpr UINT_PTR kRefreshTimer = 1;
// A tick that finds no new gaps costs only the count comparison at the top of Refresh.
constexpr UINT kRefreshMs = 250;
// The rate and its confidence, in large type.
constexpr int kLargeFontPixels = 30;

// The gaps plot takes the upper half of the added height, the fit plot (and
// its combo above it) the lower half; the texts at the top grow wider and the
// buttons keep to the bottom.
constexpr dialogkit::Anchor kUpperHalf{dialogkit::kStretch, {0, 50}};
// The pair gives the shares of the added height, in percent, by which the top and bottom edges
// move: 100 pixels more move this plot's top by 50 and its bottom by 100, so it grows by 50.
constexpr dialogkit::Anchor kLowerHalf{dialogkit::kStretch, {50, 100}};
// Equal shares move both edges alike, so the label and combo keep their height and stay just above
// the fit plot.
constexpr dialogkit::Anchor kAtHalf{dialogkit::kStayNear, {50, 50}};
constexpr dialogkit::AnchorRule kRules[] = {
    {IDC_KEYRATE_GAPS, dialogkit::kTopStretch},   {IDC_KEYRATE_CHORDS, dialogkit::kTopStretch},
    {IDC_KEYRATE_GAP_TITLE, dialogkit::kTopStretch}, {IDC_KEYRATE_GAP_PLOT, kUpperHalf},
    {IDC_KEYRATE_FIT_LABEL, kAtHalf},             {IDC_KEYRATE_FIT_RATE, kAtHalf},
    {IDC_KEYRATE_FIT_PLOT, kLowerHalf},           {IDC_KEYRATE_GAP_LARGE, dialogkit::kBottomLeft},
    {IDC_KEYRATE_FIT_LARGE, dialogkit::kBottomLeft}, {IDC_KEYRATE_SAVE_LOG, dialogkit::kBottomLeft},
    {IDC_KEYRATE_OPEN_LOG, dialogkit::kBottomLeft},  {IDCANCEL, dialogkit::kBottomRight},
};
constexpr dialogkit::AnchorRule kPlotRules[] = {
    {IDC_KEYRATE_LARGE_PLOT, dialogkit::kFill},
    {IDCANCEL, dialogkit::kBottomRight},
};

// The font is only borrowed from the window and must not be deleted here; null means that the
// system font is in use.
HFONT DialogFont(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

// Compares with what the control shows now, so no copy of the last text has to be kept. A text
// longer than 255 characters is cut in `shown`, compares unequal and is set each time.
void SetText(HWND dialog, int id, const std::string& text) {
    const std::wstring wide = plot::Wide(text);
    wchar_t shown[256] = L"";
    GetDlgItemTextW(dialog, id, shown, 256);
    if (wide != shown) SetDlgItemTextW(dialog, id, wide.c_str());  // no flicker when unchanged
}

// Double-buffered: the plot is drawn off-screen and copied in one step.
Reply DrawPlotItem(const Message& m, int id, HFONT font, KeyRatePlot which, const KeyRatePlotData& data) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
    // Declining another control's item lets the main window's OnDrawItem try its two plots one
    // after the other.
    if (item->CtlID != static_cast<UINT>(id)) return kDefaultProcessing;
    plot::BufferedDc buffer(item->hDC, item->rcItem);
    DrawKeyRatePlot(buffer.dc(), item->rcItem, font, which, data);
    return TRUE;
}

// Keys go to the test while one of these windows is in front, as they do
// while the Key timing window is.
void RouteOnActivate(KeyUnitEnder& ender, HWND self, const Message& m) {
    // In WM_ACTIVATE the low word of wParam tells gain from loss. On a loss lParam is the window
    // being activated, which can be null, so WindowTakingOver decides with the owner and this
    // window for comparison.
    ender.RouteKeys(LOWORD(m.wParam) != WA_INACTIVE
                        ? WindowInFront::kTool
                        : WindowTakingOver(reinterpret_cast<HWND>(m.lParam), GetWindow(self, GW_OWNER), self));
}

}  // namespace

// --- the large plot

KeyRatePlotWindow::KeyRatePlotWindow(KeyRatePlot which, const KeyRatePlotData& data, KeyUnitEnder& ender)
    : Dialog(IDD_KEY_RATE_PLOT), which_(which), data_(data), ender_(ender) {}

// Reuses the window if it exists, and gives up without a message if it cannot be created.
// SW_RESTORE also brings back a minimised window.
void KeyRatePlotWindow::Open(HWND owner) {
    if (hwnd() == nullptr && !CreateModeless(owner)) return;
    ShowWindow(hwnd(), SW_RESTORE);
    SetForegroundWindow(hwnd());
}

// Does nothing while the window is closed, so Refresh can call it without asking. The background
// is not erased, because the finished plot is copied over it.
void KeyRatePlotWindow::Redraw() const {
    if (hwnd() != nullptr) InvalidateRect(Item(IDC_KEYRATE_LARGE_PLOT), nullptr, FALSE);
}

Reply KeyRatePlotWindow::HandleMessage(const Message& m) {
    using H = dialogkit::Handler<KeyRatePlotWindow>;
    static constexpr H kHandlers[] = {
        H::OnMessage(WM_DRAWITEM, &KeyRatePlotWindow::OnDrawItem),
        H::OnMessage(WM_ACTIVATE, &KeyRatePlotWindow::OnActivate),
        H::OnMessage(WM_DESTROY, &KeyRatePlotWindow::OnDestroy),
    };
    if (Reply reply = layout_.Sizing(m)) return reply;
    if (Reply reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

bool KeyRatePlotWindow::OnInitDialog() {
    Dialog::OnInitDialog();
    MarkToolWindow(hwnd(), true);
    SetWindowTextW(hwnd(), which_ == KeyRatePlot::kGaps ? L"Keyboard timing: gaps" : L"Keyboard timing: fit");
    layout_.Capture(hwnd(), kPlotRules, {});
    return true;
}

// Ends the window, where the main one is only hidden. It holds no reading of its own, so nothing
// is lost, and Open can create it again.
void KeyRatePlotWindow::OnCancel() { EndDialog(IDCANCEL); }

Reply KeyRatePlotWindow::OnDrawItem(const Message& m) {
    return DrawPlotItem(m, IDC_KEYRATE_LARGE_PLOT, DialogFont(hwnd()), which_, data_);
}

Reply KeyRatePlotWindow::OnActivate(const Message& m) {
    RouteOnActivate(ender_, hwnd(), m);
    return kDefaultProcessing;
}

Reply KeyRatePlotWindow::OnDestroy(const Message&) {
    // Undoes the mark set in OnInitDialog; the two calls must stay paired.
    MarkToolWindow(hwnd(), false);
    return kDefaultProcessing;
}

// --- the Keyboard timing window

KeyRateWindow::KeyRateWindow(KeyTiming& timing, KeyUnitEnder& ender)
    : Dialog(IDD_KEY_RATE),
      timing_(timing),
      ender_(ender),
      gapWindow_(KeyRatePlot::kGaps, data_, ender),
      fitWindow_(KeyRatePlot::kFit, data_, ender) {
    // Points at the live gaps inside timing_, which must therefore outlive this window. The other
    // fields of data_ change only in Refresh.
    data_.gaps = &timing_.gaps();
}

KeyRateWindow::~KeyRateWindow() = default;

void KeyRateWindow::Open(HWND owner) {
    if (hwnd() == nullptr && !CreateModeless(owner)) return;
    // Showing a hidden window sends WM_SHOWWINDOW, and OnShowWindow then refreshes and starts the
    // timer.
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
}

Reply KeyRateWindow::HandleMessage(const Message& m) {
    using H = dialogkit::Handler<KeyRateWindow>;
    // A static control sends STN_DBLCLK only if it has the SS_NOTIFY style, so both plots need it
    // in the dialog template.
    static constexpr H kHandlers[] = {
        H::OnMessage(WM_SHOWWINDOW, &KeyRateWindow::OnShowWindow),
        H::OnMessage(WM_TIMER, &KeyRateWindow::OnTimer),
        H::OnMessage(WM_DRAWITEM, &KeyRateWindow::OnDrawItem),
        H::OnCommand(IDC_KEYRATE_FIT_RATE, CBN_SELCHANGE, &KeyRateWindow::OnFitRate),
        H::OnCommand(IDC_KEYRATE_GAP_LARGE, BN_CLICKED, &KeyRateWindow::OnGapLarge),
        H::OnCommand(IDC_KEYRATE_GAP_PLOT, STN_DBLCLK, &KeyRateWindow::OnGapLarge),
        H::OnCommand(IDC_KEYRATE_FIT_LARGE, BN_CLICKED, &KeyRateWindow::OnFitLarge),
        H::OnCommand(IDC_KEYRATE_FIT_PLOT, STN_DBLCLK, &KeyRateWindow::OnFitLarge),
        H::OnCommand(IDC_KEYRATE_SAVE_LOG, BN_CLICKED, &KeyRateWindow::OnSaveLog),
        H::OnCommand(IDC_KEYRATE_OPEN_LOG, BN_CLICKED, &KeyRateWindow::OnOpenLog),
        H::OnMessage(WM_ACTIVATE, &KeyRateWindow::OnActivate),
        H::OnMessage(WM_DESTROY, &KeyRateWindow::OnDestroy),
    };
    if (Reply reply = layout_.Sizing(m)) return reply;
    if (Reply reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

void KeyRateWindow::DoDataExchange(dialogkit::DataExchange& dx) { dx.ComboIndex(IDC_KEYRATE_FIT_RATE, fitChoice_); }

bool KeyRateWindow::OnInitDialog() {
    // The entries' order is the meaning of fitChoice_: index 0 is the rate read, index 1 is 125
    // Hz, and so on through kKeyRatesHz. They are added before the base class initialises the
    // dialog, since a combo can only select an entry it already has.
    const HWND combo = Item(IDC_KEYRATE_FIT_RATE);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"the rate read"));
    for (int hz : kKeyRatesHz) {
        const std::wstring text = std::to_wstring(hz) + L" Hz";
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    Dialog::OnInitDialog();
    MarkToolWindow(hwnd(), true);
    // A negative height asks for characters 30 pixels high, not for a line cell of that height.
    // This window owns the font until OnDestroy.
    largeFont_ = CreateFontW(-kLargeFontPixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH,
                             L"Arial");
    SendItemMessage(IDC_KEYRATE_RATE, WM_SETFONT, reinterpret_cast<WPARAM>(largeFont_), FALSE);
    SendItemMessage(IDC_KEYRATE_CONFIDENCE, WM_SETFONT, reinterpret_cast<WPARAM>(largeFont_), FALSE);
    layout_.Capture(hwnd(), kRules, {});
    // Forced, because readAt_ starts at 0: with no gaps recorded yet, an unforced call would find
    // 0 equal to 0 and leave the texts unfilled.
    Refresh(true);
    // The focus starts on a button: keys typed while the window is in front
    // are test keys, and no control here takes text.
    SetFocus(Item(IDCANCEL));
    // Tells the dialog manager that the focus is already set; true would let it choose a control
    // itself.
    return false;
}

// Esc, the close box and Close hide the window; the reading stays.
void KeyRateWindow::OnCancel() { ShowWindow(hwnd(), SW_HIDE); }

// Windows also sends this message when the owner is minimised or restored, so the timer pauses
// then too.
Reply KeyRateWindow::OnShowWindow(const Message& m) {
    if (m.wParam != FALSE) {
        Refresh(true);
        // Setting a timer with an id already in use replaces it, so repeated shows do not add
        // timers.
        SetTimer(hwnd(), kRefreshTimer, kRefreshMs, nullptr);
    } else {
        KillTimer(hwnd(), kRefreshTimer);
    }
    return kDefaultProcessing;
}

Reply KeyRateWindow::OnTimer(const Message& m) {
    if (m.wParam != kRefreshTimer) return kDefaultProcessing;
    Refresh(false);
    return kHandled;
}

Reply KeyRateWindow::OnDrawItem(const Message& m) {
    const HFONT font = DialogFont(hwnd());
    if (Reply reply = DrawPlotItem(m, IDC_KEYRATE_GAP_PLOT, font, KeyRatePlot::kGaps, data_)) return reply;
    return DrawPlotItem(m, IDC_KEYRATE_FIT_PLOT, font, KeyRatePlot::kFit, data_);
}

Reply KeyRateWindow::OnFitRate(const Message&) {
    UpdateData(true);
    // Forced, since a new choice in the combo leaves the gaps' count as it was.
    Refresh(true);
    return kHandled;
}

Reply KeyRateWindow::OnGapLarge(const Message&) {
    gapWindow_.Open(hwnd());
    return kHandled;
}

Reply KeyRateWindow::OnFitLarge(const Message&) {
    fitWindow_.Open(hwnd());
    return kHandled;
}

// Nothing is written unless the user saves: the log holds the presses'
// times, whether each is of the key pressed before, and how many keys were
// held; never which keys.
Reply KeyRateWindow::OnSaveLog(const Message&) {
    // logPath_ goes in as the last path and comes back as the chosen one. Cancelling ends here,
    // with nothing written.
    if (!ChooseFile(hwnd(), FileDialog::kSave, kTimingLogFilter, logPath_)) return kHandled;
    const std::wstring error = SaveTimingLogFile(logPath_, timing_.gaps());
    if (!error.empty()) ShowMessage(hwnd(), error.c_str());
    return kHandled;
}

Reply KeyRateWindow::OnOpenLog(const Message&) {
    if (!ChooseFile(hwnd(), FileDialog::kOpen, kTimingLogFilter, logPath_)) return kHandled;
    const std::wstring error = OpenTimingLog(logPath_);
    if (!error.empty()) ShowMessage(hwnd(), error.c_str());
    return kHandled;
}

std::wstring KeyRateWindow::OpenTimingLog(const std::wstring& path) {
    const std::wstring error = OpenTimingLogFile(path, timing_.gaps());
    // The log can be loaded before the window exists, and Refresh needs its controls. The call is
    // forced because a log may bring the same count as before: 200 gaps replaced by 200 others
    // would look unchanged.
    if (hwnd() != nullptr) Refresh(true);
    return error;
}

Reply KeyRateWindow::OnActivate(const Message& m) {
    RouteOnActivate(ender_, hwnd(), m);
    return kDefaultProcessing;
}

// The fonts go with the window that shows them.
Reply KeyRateWindow::OnDestroy(const Message&) {
    KillTimer(hwnd(), kRefreshTimer);
    MarkToolWindow(hwnd(), false);
    // Both controls must let go of the font before DeleteObject frees it.
    SendItemMessage(IDC_KEYRATE_RATE, WM_SETFONT, 0, FALSE);
    SendItemMessage(IDC_KEYRATE_CONFIDENCE, WM_SETFONT, 0, FALSE);
    DeleteObject(largeFont_);
    largeFont_ = nullptr;
    return kDefaultProcessing;
}

void KeyRateWindow::Refresh(bool always) {
    const KeyGaps& gaps = timing_.gaps();
    // The count alone stands for "something changed", so a caller that changes anything else must
    // pass true.
    if (!always && gaps.recorded() == readAt_) return;
    readAt_ = gaps.recorded();
    // The rate comes first: the chord reading takes its rateHz, and the fit falls back on it when
    // fitChoice_ is 0.
    data_.rate = ReadKeyRate(gaps);
    chords_ = ReadChords(gaps, data_.rate.rateHz);
    data_.fitHz = FitChoiceHz(fitChoice_, data_.rate);
    const KeyRateTexts texts = RateTexts(data_.rate, chords_);
    SetText(hwnd(), IDC_KEYRATE_RATE, texts.rate);
    SetText(hwnd(), IDC_KEYRATE_CONFIDENCE, texts.confidence);
    SetText(hwnd(), IDC_KEYRATE_GAPS, texts.gaps);
    SetText(hwnd(), IDC_KEYRATE_CHORDS, texts.chords);
    InvalidateRect(Item(IDC_KEYRATE_GAP_PLOT), nullptr, FALSE);
    InvalidateRect(Item(IDC_KEYRATE_FIT_PLOT), nullptr, FALSE);
    // Last, when all of data_ is new, because the plot windows draw from that same object.
    gapWindow_.Redraw();
    fitWindow_.Redraw();
}

void InsertKeyRateMenuItem(HWND window, HINSTANCE instance) {
    // FALSE gets this window's own copy of the system menu, which can be changed; TRUE would reset
    // it.
    const HMENU systemMenu = GetSystemMenu(window, FALSE);
    if (systemMenu == nullptr) return;
    const std::wstring text = dialogkit::LoadStringResource(instance, IDS_KEY_RATE_MENU);
    if (text.empty()) return;
    // Before the About item when there is one, else at the end.
    if (GetMenuState(systemMenu, IDM_ABOUTBOX, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        // With MF_BYCOMMAND the new item goes before the one with the given id. Windows uses the
        // low four bits of system command ids itself, so IDM_KEY_RATE must leave them clear.
        InsertMenuW(systemMenu, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_KEY_RATE, text.c_str());
    } else {
        AppendMenuW(systemMenu, MF_STRING, IDM_KEY_RATE, text.c_str());
    }
}

}  // namespace keyboard_tester
