// The Report rate window's plots and their controls: the left plot (the type
// chosen under Plots) and the histogram, the axis and style, a loaded log's
// time range typed into From and To or picked by a drag on the left plot, and
// Save picture.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "rate_panel_host_win.h"
#include "rate_plot_win.h"

namespace mouse_tester {

// A drag across a plot control with the left button: `dragged` gets the
// control's x of its start and of its end (either may lie outside the
// control). The control is subclassed until it is destroyed.
class PlotDrag {
public:
    explicit PlotDrag(std::function<void(int fromX, int toX)> dragged) : dragged_(std::move(dragged)) {}
    void Attach(HWND plot);

private:
    static LRESULT CALLBACK Proc(HWND plot, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    std::function<void(int, int)> dragged_;
    int startX_ = -1;  // a drag: where it started
};

// The time range a drag from `fromX` to `toX` over `frame` picks, as the
// From and To boxes' texts (ms, one decimal); false for a click, and where
// the plot's x is not time (the path).
bool DraggedRange(const PlotFrame& frame, PlotType type, int fromX, int toX, std::string& fromText,
                  std::string& toText);

// The plot selectors' items and the range boxes' limits in `window` (the
// Report rate window or the large plot's, which use the same ids).
void InitPlotSelectors(HWND window);

class RatePlotsPanel {
public:
    explicit RatePlotsPanel(RatePanelHost& host)
        : host_(host), drag_([this](int a, int b) { DragRange(shownPlot_, a, b); }) {}

    // The selectors' items, the range boxes' limits and the drag.
    void Init();
    // A second window with the same selectors, range boxes and plot (the
    // large plot's), kept in step with the Report rate window's; null: none.
    void SetSecondWindow(HWND window);
    // Draws the left plot or the histogram into its owner-drawn control;
    // false for any other control.
    bool DrawItem(const DRAWITEMSTRUCT& item);
    // Cuts the figures to the range boxes (a loaded log only); says what it
    // cannot read.
    void ApplyRange();
    // The same for the range texts as they are (the large plot's boxes).
    void ApplyTypedRange();
    // Both windows' selectors and range boxes show the choices and range.
    void ShowSelections() const;
    // A drag from `fromX` to `toX` over a plot drawn at `frame` picks the range.
    void DragRange(const PlotFrame& frame, int fromX, int toX);
    // Live input has no range; a log is shown whole, with empty boxes.
    void ShowLive();
    void ShowLog();
    // Both plots drawn again at the next paint.
    void Invalidate() const;
    // Saves the left plot at `width` x `height`, asking `owner` where; says
    // it on `owner`'s status line.
    void SavePicture(HWND owner, int width, int height);

    // The left plot as the selectors set it, drawn into `area` of `dc`.
    PlotFrame DrawLeftPlot(HDC dc, const RECT& area) const;
    void DrawHistogram(HDC dc, const RECT& area) const;
    PlotView CurrentView() const { return host_.view().View(choices); }

    // Bound to the selectors and the range boxes by the window's data exchange.
    PlotChoices choices;
    std::string rangeFromText, rangeToText;

    // The Report rate window's picture: 800 x 450.
    static constexpr int kPictureWidth = 800, kPictureHeight = 450;

private:
    void ForEachWindow(const std::function<void(HWND)>& act) const;

    RatePanelHost& host_;
    HWND second_ = nullptr;
    PlotDrag drag_;
    PlotFrame shownPlot_;  // where the left plot was drawn last
};

}  // namespace mouse_tester
