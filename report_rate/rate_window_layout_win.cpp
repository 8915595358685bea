#include "rate_window_layout_win.h"

#include "trackmere_resource.h"

namespace mouse_tester {

namespace {

using dialogkit::AnchorRule;
using dialogkit::AnchorZone;

// In dialog units, as in the template (610 x 366).
constexpr AnchorZone kZones[] = {
    {{437, 0, 10000, 10000}, dialogkit::kTopRight},  // the Plots and Comparison panels
    {{0, 265, 437, 10000}, dialogkit::kBottomLeft},  // the verdict panel, the status line and the buttons
};
constexpr dialogkit::Anchor kLeftPlot{dialogkit::Share(0, 2), dialogkit::kStretch};
constexpr dialogkit::Anchor kRightPlot{dialogkit::Share(1, 2), dialogkit::kStretch};
constexpr dialogkit::Anchor kRightPlotLabel{{50, 100}, dialogkit::kStayNear};
constexpr AnchorRule kRules[] = {
    {IDC_RATE_INTERVAL_PLOT, kLeftPlot},
    {IDC_RATE_HISTOGRAM_PLOT, kRightPlot},
    {IDC_RATE_HISTOGRAM_LABEL, kRightPlotLabel},
    {IDC_RATE_COMPARE_GROUP, dialogkit::kRightStretch},
    {IDC_RATE_VERDICT_GROUP, dialogkit::kBottomStretch},
    {IDC_RATE_VERDICT_REASONS, dialogkit::kBottomStretch},
    {IDC_RATE_STATUS, dialogkit::kBottomStretch},
    {IDCANCEL, dialogkit::kBottomRight},
};

// The controls whose template rectangle depends on the comparison: with it
// (as in the template) and without it (the Comparison panel shrunk to its
// buttons, the others reaching over to the right margin).
struct Arrangement {
    int id;
    RECT withComparison, without;
    dialogkit::Anchor anchorWith, anchorWithout;
};
constexpr Arrangement kArrangements[] = {
    {IDC_RATE_INTERVAL_PLOT, {7, 164, 217, 264}, {7, 164, 302, 264}, kLeftPlot, kLeftPlot},
    {IDC_RATE_HISTOGRAM_PLOT, {223, 164, 433, 264}, {308, 164, 604, 264}, kRightPlot, kRightPlot},
    {IDC_RATE_HISTOGRAM_LABEL, {223, 155, 433, 163}, {308, 155, 604, 163}, kRightPlotLabel, kRightPlotLabel},
    // Without rows the panel keeps its height: it stays at the top.
    {IDC_RATE_COMPARE_GROUP, {440, 122, 604, 333}, {440, 122, 604, 151}, dialogkit::kRightStretch,
     dialogkit::kTopRight},
    {IDC_RATE_VERDICT_GROUP, {7, 267, 433, 333}, {7, 267, 604, 333}, dialogkit::kBottomStretch,
     dialogkit::kBottomStretch},
    {IDC_RATE_VERDICT_REASONS, {128, 295, 428, 330}, {128, 295, 599, 330}, dialogkit::kBottomStretch,
     dialogkit::kBottomStretch},
    {IDC_RATE_STATUS, {7, 337, 433, 345}, {7, 337, 604, 345}, dialogkit::kBottomStretch, dialogkit::kBottomStretch},
    {IDCANCEL, {383, 348, 433, 361}, {554, 348, 604, 361}, dialogkit::kBottomRight, dialogkit::kBottomRight},
};
// The comparison's rows: below its buttons in the Comparison panel.
constexpr RECT kComparisonRows = {440, 150, 604, 333};

}  // namespace

void RateWindowLayout::Capture(HWND dialog) {
    dialog_ = dialog;
    comparisonShown_ = -1;
    layout_.Capture(dialog, kRules, kZones);
}

void RateWindowLayout::ShowComparison(bool shown) {
    if (comparisonShown_ == static_cast<int>(shown)) return;
    comparisonShown_ = shown;
    for (const Arrangement& a : kArrangements) {
        layout_.SetBase(a.id, shown ? a.withComparison : a.without, shown ? a.anchorWith : a.anchorWithout);
    }
    // The rows, labels without ids included, by where the template has them.
    const dialogkit::LayoutRect rows = layout_.ToPixels(kComparisonRows);
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = static_cast<short>(GetDlgCtrlID(child));
        const dialogkit::LayoutRect base = layout_.BaseOf(child);
        if (id == IDC_RATE_COMPARE_GROUP || base.left < rows.left || base.top < rows.top || base.top >= rows.bottom) {
            continue;
        }
        ShowWindow(child, shown ? SW_SHOWNA : SW_HIDE);
    }
    layout_.Apply();
}

}  // namespace mouse_tester
