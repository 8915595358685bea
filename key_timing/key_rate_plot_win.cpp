/*
 * Draws one of two histograms of the gaps between key presses with GDI: the short gaps on a
 * millisecond axis, or the gaps folded modulo one candidate period. DrawKeyRatePlot sets the font,
 * ends early without gap data and picks the plot. Both plots then take the same path: frame, axis,
 * axes with titles, pale reference lines, and last the bars through DrawBars, so that bars cover
 * the lines. The bins are rebuilt from the gaps on each draw.
 */
#include "key_rate_plot_win.h"

#include <algorithm>
#include <string>
#include <vector>

#include "key_rate_view.h"
#include "plot_canvas_win.h"

namespace keyboard_tester {

namespace {

constexpr COLORREF kBarColour = RGB(0, 150, 110);
constexpr COLORREF kPollColour = RGB(170, 190, 235);  // a multiple of the rate's poll

// Bars of `counts`, bin b centred at `x0 + (b + 0.5) * binWidth` on axis x,
// summed per pixel column and scaled to the fullest column.
void DrawBars(HDC dc, const RECT& plot, const plot::PlotAxis& x, const uint32_t* counts, int bins, double x0,
              double binWidth) {
    const int width = plot.right - plot.left, height = plot.bottom - plot.top;
    // A width of zero would leave no column to take the maximum of, and a height of one would
    // scale the bars by zero.
    if (width <= 0 || height <= 1) return;
    std::vector<uint64_t> columns(static_cast<size_t>(width), 0);
    for (int b = 0; b < bins; ++b) {
        if (counts[b] == 0) continue;
        const int px = plot::XOf(plot, x, x0 + (b + 0.5) * binWidth) - plot.left;
        // A bin centre near the right end can round to `width`, one past the last column, hence
        // the clamp.
        columns[static_cast<size_t>(std::clamp(px, 0, width - 1))] += counts[b];
    }
    const uint64_t fullest = *std::max_element(columns.begin(), columns.end());
    if (fullest == 0) return;
    const HBRUSH bar = CreateSolidBrush(kBarColour);
    for (int px = 0; px < width; ++px) {
        // With a height of 101 and a fullest column of 400, a column of 200 gets 50 pixels and a
        // column of 1 gets 0.25, raised to 1.
        const uint64_t n = columns[static_cast<size_t>(px)];
        if (n == 0) continue;
        // At least one pixel, so that a single gap still shows.
        const int h = std::max(1, static_cast<int>(static_cast<double>(n) * (height - 1) / static_cast<double>(fullest)));
        const RECT r{plot.left + px, plot.bottom - h, plot.left + px + 1, plot.bottom};
        FillRect(dc, &r, bar);
    }
    DeleteObject(bar);
}

void DrawGaps(HDC dc, const RECT& area, const KeyRatePlotData& data) {
    const RECT plot = plot::Frame(dc, area);
    const plot::PlotAxis x = plot::LinearAxis(0, kShortGapBins * kShortGapBinUs / 1000.0);
    plot::DrawAxes(dc, area, plot, x, plot::PlotAxis{plot::AxisScale::Linear, 0, 1, {}}, false, "gap (ms)",
                   "gaps");
    // The found rate's polls, where they are far enough apart to see.
    if (data.rate.found() && data.rate.rateHz <= 2000) {
        const plot::ScopedPen pen(dc, kPollColour);
        const double stepMs = 1000.0 / data.rate.rateHz;
        // Starts at one period, not at zero: 125 Hz steps by 8 ms, 1000 Hz by 1 ms.
        for (double ms = stepMs; ms < x.high; ms += stepMs) {
            const int px = plot::XOf(plot, x, ms);
            plot::Line(dc, px, plot.top, px, plot.bottom);
        }
    }
    const std::vector<uint32_t> bins = ShortGapBins(*data.gaps);
    DrawBars(dc, plot, x, bins.data(), kShortGapBins, 0, kShortGapBinUs / 1000.0);
}

void DrawFit(HDC dc, const RECT& area, const KeyRatePlotData& data) {
    const RECT plot = plot::Frame(dc, area);
    const std::vector<uint32_t> fold = CentredFold(*data.gaps, data.fitHz);
    const double half = static_cast<double>(fold.size()) / 2;
    const plot::PlotAxis x = plot::LinearAxis(-half, half);
    // `fitHz` must not be zero here; 125 gives a period of 8000 us.
    const std::string title = "remainder of each gap modulo " + std::to_string(1000000 / data.fitHz) + " us (us)";
    plot::DrawAxes(dc, area, plot, x, plot::PlotAxis{plot::AxisScale::Linear, 0, 1, {}}, false, title.c_str(),
                   "gaps");
    {
        const plot::ScopedPen pen(dc, kPollColour);
        // A gap that is a whole multiple of the period folds to 0, so a fitting rate gathers its
        // bars around this line.
        const int px = plot::XOf(plot, x, 0);
        plot::Line(dc, px, plot.top, px, plot.bottom);
    }
    DrawBars(dc, plot, x, fold.data(), static_cast<int>(fold.size()), -half, 1);
    // How likely the gaps make this rate: the fit, in words.
    int r = 0;
    while (r < kKeyRateCount && kKeyRatesHz[r] != data.fitHz) ++r;
    // `likelihood` is indexed like kKeyRatesHz; a `fitHz` outside that table leaves r at
    // kKeyRateCount and draws no text.
    if (r < kKeyRateCount && data.rate.gaps != 0) {
        const std::wstring text =
            plot::Wide(std::to_string(data.fitHz) + " Hz fits " + PercentText(data.rate.likelihood[r]));
        plot::Text(dc, plot.left + 4, plot.top + 2, text);
    }
}

}  // namespace

void DrawKeyRatePlot(HDC dc, const RECT& area, HFONT font, KeyRatePlot which, const KeyRatePlotData& data) {
    const plot::ScopedText text(dc, font);
    if (data.gaps == nullptr) {
        plot::Frame(dc, area);  // the background alone
        return;
    }
    if (which == KeyRatePlot::kGaps) {
        DrawGaps(dc, area, data);
    } else {
        DrawFit(dc, area, data);
    }
}

}  // namespace keyboard_tester
