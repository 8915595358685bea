/*
 * Ties the plot controls of one or two windows to a single set of choices and range texts. Typed
 * and dragged ranges share one route: a drag is first written as texts, then ApplyTypedRange
 * parses them, cuts the view and updates both windows. Drawing the left plot yields a frame, which
 * must be kept from the last paint because a drag needs it to turn pixels into times.
 * ForEachWindow keeps the windows in step, and the second takes part only while its handle is set.
 */
#include "rate_plots_panel_win.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdlib>

#include "data_exchange.h"
#include "rate_files_win.h"
#include "trackmere_resource.h"

namespace mouse_tester {

namespace {

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

}  // namespace

// The control keeps this object's address, so the PlotDrag must neither move nor be destroyed
// while the control can still get messages.
void PlotDrag::Attach(HWND plot) { SetWindowSubclass(plot, &PlotDrag::Proc, 1, reinterpret_cast<DWORD_PTR>(this)); }

LRESULT CALLBACK PlotDrag::Proc(HWND plot, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    auto* drag = reinterpret_cast<PlotDrag*>(self);
    // With the mouse captured, 5 pixels left of the control arrives as 65531, which the cast turns
    // back into -5.
    const int x = static_cast<short>(LOWORD(lParam));  // signed: a drag may leave the control
    switch (message) {
        case WM_LBUTTONDOWN:
            drag->startX_ = x;
            SetCapture(plot);  // the button's release comes here wherever it is
            return 0;
        case WM_LBUTTONUP: {
            // Copied before ReleaseCapture, whose WM_CAPTURECHANGED sets startX_ to -1 before the
            // call returns.
            const int start = drag->startX_;
            // No drag is under way, for example at the second release of a double-click, whose
            // second press is not a WM_LBUTTONDOWN; the control handles it.
            if (start < 0) break;
            ReleaseCapture();  // sends WM_CAPTURECHANGED here, which ends the drag
            drag->dragged_(start, x);
            return 0;
        }
        // Also comes when another window takes the capture: the drag is then dropped and no range
        // is picked.
        case WM_CAPTURECHANGED:
            drag->startX_ = -1;
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(plot, &PlotDrag::Proc, 1);
            break;
        default:
            break;
    }
    return DefSubclassProc(plot, message, wParam, lParam);
}

bool DraggedRange(const PlotFrame& frame, PlotType type, int fromX, int toX, std::string& fromText,
                  std::string& toText) {
    // Less than 3 pixels of travel counts as a click, and both texts stay as they were.
    if (std::abs(toX - fromX) < 3 || type == PlotType::Path) return false;
    // Ordering the ends lets a drag run either way. The axis is in seconds: a drag from a column
    // at 0.5 back to one at 0.25 gives "250.0" and "500.0". Values below zero become 0.
    const double a = frame.XAt(std::min(fromX, toX)), b = frame.XAt(std::max(fromX, toX));
    fromText = Decimal(std::max(0.0, a * 1000), 1);
    toText = Decimal(std::max(0.0, b * 1000), 1);
    return true;
}

// Items are added in table order and ShowSelections selects them by enum value, so each table must
// keep the order of its enum.
void InitPlotSelectors(HWND window) {
    for (const PlotTypeInfo& info : kPlotTypes) {
        const std::wstring name = dialogkit::Utf8ToWide(info.name);
        SendDlgItemMessageW(window, IDC_RATE_PLOT_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    for (const char* name : kAxisChoiceNames) {
        SendDlgItemMessageW(window, IDC_RATE_PLOT_AXIS, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(dialogkit::Utf8ToWide(name).c_str()));
    }
    for (const char* name : kStyleChoiceNames) {
        SendDlgItemMessageW(window, IDC_RATE_PLOT_STYLE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(dialogkit::Utf8ToWide(name).c_str()));
    }
    SendDlgItemMessageW(window, IDC_RATE_RANGE_FROM, EM_LIMITTEXT, 12, 0);
    SendDlgItemMessageW(window, IDC_RATE_RANGE_TO, EM_LIMITTEXT, 12, 0);
}

void RatePlotsPanel::Init() {
    InitPlotSelectors(host_.window());
    drag_.Attach(GetDlgItem(host_.window(), IDC_RATE_INTERVAL_PLOT));
}

void RatePlotsPanel::SetSecondWindow(HWND window) {
    second_ = window;
    if (second_ == nullptr) return;
    // A window opened later has missed earlier ShowLive and ShowLog calls, so its range boxes are
    // set here from the view's present state.
    const BOOL log = host_.view().showingLog() ? TRUE : FALSE;
    EnableWindow(GetDlgItem(second_, IDC_RATE_RANGE_FROM), log);
    EnableWindow(GetDlgItem(second_, IDC_RATE_RANGE_TO), log);
    ShowSelections();
}

void RatePlotsPanel::ForEachWindow(const std::function<void(HWND)>& act) const {
    act(host_.window());
    if (second_ != nullptr) act(second_);
}

// Selecting by message sends no CBN_SELCHANGE and setting a text sends no EN_KILLFOCUS, so
// handlers of those can call this without being started again.
void RatePlotsPanel::ShowSelections() const {
    ForEachWindow([this](HWND window) {
        SendDlgItemMessageW(window, IDC_RATE_PLOT_TYPE, CB_SETCURSEL, static_cast<WPARAM>(choices.type), 0);
        SendDlgItemMessageW(window, IDC_RATE_PLOT_AXIS, CB_SETCURSEL, static_cast<WPARAM>(choices.axis), 0);
        SendDlgItemMessageW(window, IDC_RATE_PLOT_STYLE, CB_SETCURSEL, static_cast<WPARAM>(choices.style), 0);
        SetDlgItemTextW(window, IDC_RATE_RANGE_FROM, dialogkit::Utf8ToWide(rangeFromText).c_str());
        SetDlgItemTextW(window, IDC_RATE_RANGE_TO, dialogkit::Utf8ToWide(rangeToText).c_str());
    });
}

// The font is the Report rate window's whatever the target, so the large plot and saved pictures
// use the same one. A caller that supports drags must keep the returned frame.
PlotFrame RatePlotsPanel::DrawLeftPlot(HDC dc, const RECT& area) const {
    return DrawSeriesPlot(dc, area, FontOf(host_.window()), CurrentView(),
                          host_.view().Layers(host_.SelectedDevice(), host_.Now()));
}

void RatePlotsPanel::DrawHistogram(HDC dc, const RECT& area) const {
    const RateView& view = host_.view();
    // These point into the view's own histograms and are used only during this call.
    std::vector<const IntervalHistogram*> histograms{&view.Shown().Histogram(host_.SelectedDevice())};
    if (const RateAnalysis* compared = view.ComparedShown()) {
        // The selected device applies to the shown input only; the compared log is counted over
        // all its devices.
        histograms.push_back(&compared->Histogram(RateAnalysis::kAllDevices));
    }
    DrawHistogramPlot(dc, area, FontOf(host_.window()), histograms,
                      view.Layers(host_.SelectedDevice(), host_.Now()), CurrentView().axis);
}

bool RatePlotsPanel::DrawItem(const DRAWITEMSTRUCT& item) {
    if (!host_.view().has() || (item.CtlID != IDC_RATE_INTERVAL_PLOT && item.CtlID != IDC_RATE_HISTOGRAM_PLOT)) {
        return false;
    }
    BufferedDc buffer(item.hDC, item.rcItem);
    if (item.CtlID == IDC_RATE_INTERVAL_PLOT) {
        // Only the left plot's frame is kept, since the histogram has no drag.
        shownPlot_ = DrawLeftPlot(buffer.dc(), item.rcItem);
    } else {
        DrawHistogram(buffer.dc(), item.rcItem);
    }
    return true;
}

void RatePlotsPanel::ApplyRange() {
    if (!host_.view().showingLog() || !host_.view().has()) return;
    // Reads the Report rate window's boxes into the range texts; the large plot's window has
    // already read its own when it calls ApplyTypedRange directly.
    host_.ExchangeFromControls();
    ApplyTypedRange();
}

void RatePlotsPanel::ApplyTypedRange() {
    RateView& view = host_.view();
    if (!view.showingLog() || !view.has()) return;
    const TimeRange typed = ParseTimeRange(rangeFromText, rangeToText);
    // On a text that cannot be read, the view and the boxes stay untouched, so the typing can be
    // corrected.
    if (!typed.ok) {
        host_.SetStatus("The range takes ms of the log, 0 or more, From before To; the range shown is kept.");
        return;
    }
    // When SetRange returns false, nothing is redrawn and the status line keeps its text.
    if (!view.SetRange(typed, host_.BounceThresholdMs())) return;
    ShowSelections();
    // Counted after SetRange, so the number is that of the cut range, for the selected device.
    host_.SetStatus(view.cut() ? "The figures and plots show " +
                                     std::to_string(view.Shown().Figures(host_.SelectedDevice(), host_.Now()).reports) +
                                     " reports of the range."
                               : "The figures and plots show the whole log.");
    host_.Refresh();
}

// Only disables the boxes; the range texts stay until ShowLog clears them.
void RatePlotsPanel::ShowLive() {
    ForEachWindow([](HWND window) {
        EnableWindow(GetDlgItem(window, IDC_RATE_RANGE_FROM), FALSE);
        EnableWindow(GetDlgItem(window, IDC_RATE_RANGE_TO), FALSE);
    });
}

void RatePlotsPanel::ShowLog() {
    // The stored texts are cleared along with the boxes, or the next ShowSelections would write
    // the old range back.
    rangeFromText.clear();
    rangeToText.clear();
    ForEachWindow([](HWND window) {
        EnableWindow(GetDlgItem(window, IDC_RATE_RANGE_FROM), TRUE);
        EnableWindow(GetDlgItem(window, IDC_RATE_RANGE_TO), TRUE);
        SetDlgItemTextW(window, IDC_RATE_RANGE_FROM, L"");
        SetDlgItemTextW(window, IDC_RATE_RANGE_TO, L"");
    });
}

void RatePlotsPanel::Invalidate() const {
    // The plots are drawn off-screen and copied whole: no background erase.
    ForEachWindow([](HWND window) {
        for (int id : {IDC_RATE_INTERVAL_PLOT, IDC_RATE_HISTOGRAM_PLOT}) {
            // The large plot has no histogram, and a null window would be every window.
            if (const HWND plot = GetDlgItem(window, id)) InvalidateRect(plot, nullptr, FALSE);
        }
    });
}

void RatePlotsPanel::DragRange(const PlotFrame& frame, int fromX, int toX) {
    // A click, live input or the path (whose x is not time) picks nothing.
    if (!host_.view().showingLog()) return;
    // Writes the picked range into the same texts that typing fills, so it is parsed and shown
    // like a typed one.
    if (!DraggedRange(frame, CurrentView().type, fromX, toX, rangeFromText, rangeToText)) return;
    ApplyTypedRange();
}

void RatePlotsPanel::SavePicture(HWND owner, int width, int height) {
    if (!host_.view().has()) return;
    // Holds the proposed name first, then the full path chosen in the box.
    wchar_t path[MAX_PATH] = L"plot.png";
    OPENFILENAMEW box = PngPictureBox(owner, path, L"Save picture");
    if (!GetSaveFileNameW(&box)) return;
    // The imaging component is a COM server: COM on this (the window's)
    // thread for the save, single-threaded as a window's thread must be.
    // S_FALSE (already initialised here) is balanced by CoUninitialize too.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::string error;
    const bool saved =
        SavePlotPng(path, width, height, [this](HDC dc, const RECT& area) { DrawLeftPlot(dc, area); }, error);
    // A failed CoInitializeEx, as when the thread already has another COM mode, must not be
    // balanced, or it would undo someone else's initialisation.
    if (SUCCEEDED(com)) CoUninitialize();
    if (saved) {
        const std::string said = "Saved the plot to " + dialogkit::WideToUtf8(FileNameOf(path)) + ".";
        // The Report rate window's status goes through the host; the large plot's window has a
        // status line of its own.
        if (owner == host_.window()) {
            host_.SetStatus(said);
        } else {
            SetDlgItemTextW(owner, IDC_RATE_STATUS, dialogkit::Utf8ToWide(said).c_str());
        }
    } else {
        ShowRateMessage(owner,
                        std::wstring(L"Cannot save the picture ") + path + L": " + dialogkit::Utf8ToWide(error) + L".");
    }
}

}  // namespace mouse_tester
