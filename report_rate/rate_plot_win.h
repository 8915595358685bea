// The two plots of the "Report rate" window, drawn with GDI into an
// off-screen bitmap and copied to the control in one step (no flicker).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plot_canvas_win.h"
#include "plot_series.h"
#include "rate_analysis.h"
#include "rate_view.h"

namespace mouse_tester {

// The left plot: `view.type` of each layer, the first in blue, the second
// (a compared log) in orange, with a legend when there are two.
PlotFrame DrawSeriesPlot(HDC dc, const RECT& area, HFONT font, const PlotView& view, const std::vector<PlotLayer>& layers);

// The intervals of each histogram as bars over the interval axis that
// `choice` and the first layer's figures give.
void DrawHistogramPlot(HDC dc, const RECT& area, HFONT font, const std::vector<const IntervalHistogram*>& histograms,
                       const std::vector<PlotLayer>& layers, AxisChoice choice);

}  // namespace mouse_tester
