// The two plots of the "Report rate" window, drawn with GDI into an
// off-screen bitmap and copied to the control in one step (no flicker).
#pragma once

#include <windows.h>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plot_axis.h"
#include "plot_series.h"
#include "rate_analysis.h"
#include "rate_view.h"

namespace mouse_tester {

// An off-screen bitmap of `area`'s size: draw into dc() in the area's
// coordinates; the destructor copies it to `target` and frees it.
class BufferedDc {
public:
    BufferedDc(HDC target, const RECT& area);
    ~BufferedDc();
    BufferedDc(const BufferedDc&) = delete;
    BufferedDc& operator=(const BufferedDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC target_;
    RECT area_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
};

// Where a plot was drawn: the area inside its axes and its x axis.
struct PlotFrame {
    RECT plot{};
    PlotAxis x;
    // The x value at a pixel column of the area.
    double XAt(int px) const {
        return x.ValueAt(static_cast<double>(px - plot.left) / std::max<LONG>(1, plot.right - plot.left - 1));
    }
};

// The left plot: `view.type` of each layer, the first in blue, the second
// (a compared log) in orange, with a legend when there are two.
PlotFrame DrawSeriesPlot(HDC dc, const RECT& area, HFONT font, const PlotView& view, const std::vector<PlotLayer>& layers);

// The intervals of each histogram as bars over the interval axis that
// `choice` and the first layer's figures give.
void DrawHistogramPlot(HDC dc, const RECT& area, HFONT font, const std::vector<const IntervalHistogram*>& histograms,
                       const std::vector<PlotLayer>& layers, AxisChoice choice);

// `draw` into a picture of `width` x `height` saved to `path` as a PNG
// through the Windows Imaging Component; false with `error` said when it
// cannot be written.
// COM must be initialised on the calling thread.
bool SavePlotPng(const std::wstring& path, int width, int height, const std::function<void(HDC, const RECT&)>& draw,
                 std::string& error);

}  // namespace mouse_tester
