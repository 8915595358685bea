// How the Report rate window's controls follow its size: the plots take the
// added width (half each) and height, the Plots and Comparison panels move
// with the right edge, the verdict panel, the status line and the buttons
// with the bottom edge. The Comparison panel takes room only when there is
// a comparison: before, it shrinks to its two buttons, its rows are hidden
// and the plots, the verdict panel and the status line take its room.
#pragma once

#include <windows.h>

#include "anchor_layout_win.h"

namespace mouse_tester {

class RateWindowLayout {
public:
    // At initialisation, before the window's size changes.
    void Capture(HWND dialog);
    // WM_SIZE and WM_GETMINMAXINFO; nothing for other messages.
    dialogkit::Reply Sizing(const dialogkit::Message& m) const { return layout_.Sizing(m); }
    // Arranges the window with or without the comparison's rows.
    void ShowComparison(bool shown);
    dialogkit::LayoutSize minimumWindow() const { return layout_.minimumWindow(); }

private:
    HWND dialog_ = nullptr;
    dialogkit::AnchorLayoutWin layout_;
    int comparisonShown_ = -1;  // not arranged yet
};

}  // namespace mouse_tester
