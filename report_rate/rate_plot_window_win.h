// The "Large plot" window (dialog 113): the Report rate window's left plot in
// a window of its own, resizable and maximisable, with the same plot type,
// axis, style and range controls, kept in step with the Report rate
// window's; a drag over the plot picks the range there too, and Save picture
// saves the plot at the size it has in this window. Opened by a double-click
// on the left plot or by "Show large...", owned by the Report rate window.
#pragma once

#include <windows.h>

#include "anchor_layout_win.h"
#include "dialog.h"
#include "rate_panel_host_win.h"
#include "rate_plots_panel_win.h"
#include "window_place_win.h"

namespace mouse_tester {

class RatePlotWindow : public dialogkit::Dialog {
public:
    RatePlotWindow(RatePlotsPanel& plots, RatePanelHost& host);

    // Opens the window owned by `owner`, or brings it to the front.
    void Open(HWND owner);
    bool isOpen() const { return hwnd() != nullptr; }

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter applies a typed range; the window stays open.
    void OnOK() override;

private:
    dialogkit::Reply OnChoiceChanged(const dialogkit::Message& m);
    dialogkit::Reply OnRangeCompleted(const dialogkit::Message& m);
    dialogkit::Reply OnSavePicture(const dialogkit::Message& m);
    dialogkit::Reply OnDrawItem(const dialogkit::Message& m);
    dialogkit::Reply OnDestroy(const dialogkit::Message& m);

    RatePlotsPanel& plots;
    RatePanelHost& host;
    PlotDrag drag;
    PlotFrame shownPlot;  // where the plot was drawn last
    dialogkit::AnchorLayoutWin layout;
    const dialogkit::WindowPlaceStore place{L"Lumivex", L"Trackmere", L"Large plot"};
};

}  // namespace mouse_tester
