/*
 * Runs a modeless dialog that holds little state of its own: the choices and range texts it edits
 * are the panel's public fields. An edit goes through UpdateData into those fields, then the panel
 * applies it to both windows. Painting goes the other way: the panel draws the plot here, and the
 * frame it returns is kept so that a later drag can be turned into times. The panel holds this
 * window's handle from OnInitDialog until WM_DESTROY, so the two SetSecondWindow calls must stay
 * paired.
 */
#include "rate_plot_window_win.h"

#include "data_exchange.h"
#include "trackmere_resource.h"

namespace mouse_tester {

namespace {

// The selectors and range boxes stay at the top, the plot takes the room,
// the status line and Close follow the bottom edge.
constexpr dialogkit::AnchorRule kRules[] = {
    {IDC_RATE_INTERVAL_PLOT, dialogkit::kFill},
    {IDC_RATE_STATUS, dialogkit::kBottomStretch},
    {IDCANCEL, dialogkit::kBottomRight},
};

RECT ClientOf(HWND control) {
    RECT r{};
    GetClientRect(control, &r);
    return r;
}

}  // namespace

// The callback reads shownPlot when a drag ends, so it uses the frame of the latest paint.
RatePlotWindow::RatePlotWindow(RatePlotsPanel& plotsPanel, RatePanelHost& panelHost)
    : Dialog(IDD_RATE_PLOT_WINDOW),
      plots(plotsPanel),
      host(panelHost),
      drag([this](int fromX, int toX) { plots.DragRange(shownPlot, fromX, toX); }) {}

void RatePlotWindow::Open(HWND owner) {
    if (isOpen()) {
        ShowWindow(hwnd(), SW_RESTORE);
        SetForegroundWindow(hwnd());
        return;
    }
    CreateModeless(owner);
}

dialogkit::Reply RatePlotWindow::HandleMessage(const dialogkit::Message& m) {
    using H = dialogkit::Handler<RatePlotWindow>;
    static constexpr H kHandlers[] = {
        H::OnCommand(IDC_RATE_PLOT_TYPE, CBN_SELCHANGE, &RatePlotWindow::OnChoiceChanged),
        H::OnCommand(IDC_RATE_PLOT_AXIS, CBN_SELCHANGE, &RatePlotWindow::OnChoiceChanged),
        H::OnCommand(IDC_RATE_PLOT_STYLE, CBN_SELCHANGE, &RatePlotWindow::OnChoiceChanged),
        H::OnCommand(IDC_RATE_RANGE_FROM, EN_KILLFOCUS, &RatePlotWindow::OnRangeCompleted),
        H::OnCommand(IDC_RATE_RANGE_TO, EN_KILLFOCUS, &RatePlotWindow::OnRangeCompleted),
        H::OnCommand(IDC_RATE_SAVE_PICTURE, BN_CLICKED, &RatePlotWindow::OnSavePicture),
        H::OnMessage(WM_DRAWITEM, &RatePlotWindow::OnDrawItem),
        H::OnMessage(WM_DESTROY, &RatePlotWindow::OnDestroy),
    };
    // The layout sees a message first and the table second; the base class gets what neither
    // answered, such as commands the table does not list.
    if (auto reply = layout.Sizing(m)) return reply;
    if (auto reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
    return Dialog::HandleMessage(m);
}

void RatePlotWindow::DoDataExchange(dialogkit::DataExchange& dx) {
    dx.ComboIndex(IDC_RATE_PLOT_TYPE, plots.choices.type);
    dx.ComboIndex(IDC_RATE_PLOT_AXIS, plots.choices.axis);
    dx.ComboIndex(IDC_RATE_PLOT_STYLE, plots.choices.style);
    dx.Text(IDC_RATE_RANGE_FROM, plots.rangeFromText);
    dx.Text(IDC_RATE_RANGE_TO, plots.rangeToText);
}

bool RatePlotWindow::OnInitDialog() {
    // The lists are filled first, since an index can be selected only in a list that has items.
    InitPlotSelectors(hwnd());
    Dialog::OnInitDialog();
    drag.Attach(Item(IDC_RATE_INTERVAL_PLOT));
    layout.Capture(hwnd(), kRules, {});
    // Comes after Capture, which gives the layout the window it measures its minimum size from.
    dialogkit::RestoreWindowPlace(hwnd(), place, layout.minimumWindow());
    plots.SetSecondWindow(hwnd());
    return true;
}

void RatePlotWindow::OnOK() {
    // Enter leaves the focus in the box, so no EN_KILLFOCUS has read the text yet.
    UpdateData(true);
    plots.ApplyTypedRange();  // Enter in a range box
}

dialogkit::Reply RatePlotWindow::OnChoiceChanged(const dialogkit::Message&) {
    UpdateData(true);
    plots.ShowSelections();
    host.Refresh();
    return dialogkit::kHandled;
}

dialogkit::Reply RatePlotWindow::OnRangeCompleted(const dialogkit::Message&) {
    UpdateData(true);
    plots.ApplyTypedRange();
    return dialogkit::kHandled;
}

dialogkit::Reply RatePlotWindow::OnSavePicture(const dialogkit::Message&) {
    // The picture has the plot's size in this window.
    const RECT area = ClientOf(Item(IDC_RATE_INTERVAL_PLOT));
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    plots.SavePicture(hwnd(), area.right, area.bottom);
    return dialogkit::kHandled;
}

dialogkit::Reply RatePlotWindow::OnDrawItem(const dialogkit::Message& m) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
    if (item->CtlID != IDC_RATE_INTERVAL_PLOT || !host.view().has()) return dialogkit::kDefaultProcessing;
    // The copy to the screen happens in the destructor, after the drawing below.
    BufferedDc buffer(item->hDC, item->rcItem);
    shownPlot = plots.DrawLeftPlot(buffer.dc(), item->rcItem);
    return TRUE;
}

// The place is saved while the window still exists, and the panel drops the handle so that it
// sends nothing to a destroyed window.
dialogkit::Reply RatePlotWindow::OnDestroy(const dialogkit::Message&) {
    dialogkit::SaveWindowPlace(hwnd(), place);
    plots.SetSecondWindow(nullptr);
    return dialogkit::kDefaultProcessing;
}

}  // namespace mouse_tester
