/*
 * Draws the reports of one or two logs as a series plot or as an interval histogram.
 * DrawSeriesPlot first collects every layer's samples through ForEachSample into builders and only
 * then draws, because the value axis has to span all layers. DrawHistogramPlot gets its counts
 * ready made and sums them into pixel columns. In both, the first layer is the window's log and
 * the second the compared one.
 */
#include "rate_plot_win.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace mouse_tester {

namespace {

// By layer (the window's log, a compared one) and series (x, y).
constexpr COLORREF kSeriesColours[2][2] = {{RGB(20, 90, 200), RGB(0, 150, 110)}, {RGB(230, 110, 0), RGB(170, 40, 150)}};
constexpr COLORREF kBarColour = RGB(0, 150, 110);

// Each kept report of `layer` in its time range, as the plots see it.
template <typename Visit>
void ForEachSample(const PlotLayer& layer, Visit&& visit) {
    // One sample serves the whole pass, since sumX and sumY run on from report to report.
    PlotSample sample;
    // At a frequency of 10,000,000 a tick is 0.0001 ms, so a report 25,000 ticks after originTicks
    // lies at 2.5 ms.
    const double msPerTick = 1000.0 / static_cast<double>(layer.analysis->frequency());
    layer.analysis->ForEachReport(layer.device, layer.fromTicks, [&](const RawReport& r, double intervalMs) {
        // Left out before the sums are touched, so that these reports do not shift the path.
        if (r.ticks > layer.toTicks || r.absolute) return;
        sample.ms = static_cast<double>(r.ticks - layer.originTicks) * msPerTick;
        sample.intervalMs = intervalMs;
        sample.dx = r.x;
        sample.dy = r.y;
        sample.sumX += r.x;
        sample.sumY += r.y;
        visit(sample);
    });
}

}  // namespace

PlotFrame DrawSeriesPlot(HDC dc, const RECT& area, HFONT font, const PlotView& view, const std::vector<PlotLayer>& layers) {
    const ScopedText text(dc, font);
    const RECT plot = Frame(dc, area);
    const PlotTypeInfo& info = InfoOf(view.type);
    const bool path = view.type == PlotType::Path;
    const size_t columns = static_cast<size_t>(plot.right - plot.left);

    PlotAxis x;
    if (path) {
        // The path's x axis fits its sums: one pass for their extent first.
        int64_t low = 0, high = 0;
        for (const PlotLayer& layer : layers) {
            ForEachSample(layer, [&](const PlotSample& s) {
                // Both limits start at 0, so the axis takes in the path's origin even when the
                // sums all lie on one side: sums from 40 to 300 give the limits 0 and 300.
                low = std::min(low, s.sumX);
                high = std::max(high, s.sumX);
            });
        }
        x = LinearAxis(static_cast<double>(low), static_cast<double>(high));
    } else {
        x = LinearAxis(view.fromSeconds, view.toSeconds);
    }
    std::vector<PlotSeriesBuilder> built(layers.size());
    // The inverted range, from plus to minus infinity, lets the first layer with samples set both
    // ends.
    double low = std::numeric_limits<double>::infinity(), high = -low, p1 = 0, p99 = 0, nominal = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        // The builder needs the limits of the x axis, which is why that axis is settled before
        // this pass and the y axis after it.
        built[i].Reset(view.type, columns, x.low, x.high);
        ForEachSample(layers[i], [&](const PlotSample& s) { built[i].Add(s); });
        if (!built[i].empty()) {
            low = std::min(low, built[i].low());
            high = std::max(high, built[i].high());
        }
        const PlotLayer& l = layers[i];
        // A p1Ms of 0 counts as not known and must not win as the smallest: layers with 0.9 and 0
        // give 0.9. With the largest p99Ms this makes one range for all layers.
        if (l.p1Ms > 0) p1 = p1 > 0 ? std::min(p1, l.p1Ms) : l.p1Ms;
        p99 = std::max(p99, l.p99Ms);
        if (nominal == 0) nominal = l.nominalMs;
    }
    // low is still above high when no layer had a sample; the axis then gets 0 for both.
    if (!(low <= high)) low = high = 0;
    const PlotAxis y = ValueAxis(view.type, view.axis, low, high, p1, p99, nominal);
    DrawAxes(dc, area, plot, x, y, path, info.xTitle, info.yTitle);

    std::vector<std::pair<std::wstring, COLORREF>> legend;
    // kSeriesColours has rows for two layers only.
    for (size_t i = 0; i < layers.size() && i < 2; ++i) {
        for (int s = 0; s < built[i].series(); ++s) {
            const COLORREF colour = kSeriesColours[i][s];
            DrawColumns(dc, plot, x, y, path, built[i].columns(s), view.style, colour);
            std::wstring name = layers.size() > 1 ? Wide(layers[i].name) : std::wstring();
            // A single layer with two series is labelled "x" and "y", a named one among several
            // "name x" and "name y". A single layer with one series needs no legend.
            if (built[i].series() > 1) name += name.empty() ? (s == 0 ? L"x" : L"y") : (s == 0 ? L" x" : L" y");
            if (!name.empty()) legend.emplace_back(name, colour);
        }
    }
    DrawLegend(dc, plot, legend);
    // The caller needs the x axis along with the rectangle to turn a pixel of a later drag back
    // into a time.
    return PlotFrame{plot, x};
}

void DrawHistogramPlot(HDC dc, const RECT& area, HFONT font, const std::vector<const IntervalHistogram*>& histograms,
                       const std::vector<PlotLayer>& layers, AxisChoice choice) {
    const ScopedText text(dc, font);
    const RECT plot = Frame(dc, area);
    double p1 = 0, p99 = 0;
    for (const PlotLayer& l : layers) {
        if (l.p1Ms > 0) p1 = p1 > 0 ? std::min(p1, l.p1Ms) : l.p1Ms;
        p99 = std::max(p99, l.p99Ms);
    }
    // The nominal interval is the first layer's, or 0 when there are no layers.
    const PlotAxis x = IntervalAxis(p1, p99, layers.empty() ? 0 : layers[0].nominalMs, choice);
    // Bars scaled to the fullest column: no value axis.
    DrawAxes(dc, area, plot, x, PlotAxis{AxisScale::Linear, 0, 1, {}}, false, "interval (ms)", "intervals");
    const int width = plot.right - plot.left, height = plot.bottom - plot.top;
    std::vector<std::pair<std::wstring, COLORREF>> legend;
    for (size_t layer = 0; layer < histograms.size() && layer < 2; ++layer) {
        // Fine bins summed into pixel columns; bars scaled to the fullest column.
        std::vector<uint64_t> columns(static_cast<size_t>(width), 0);
        const IntervalHistogram& histogram = *histograms[layer];
        for (int bin = 0; bin < IntervalHistogram::kBins; ++bin) {
            const uint32_t count = histogram.bin(bin);
            if (count == 0) continue;
            // The bins are even on a logarithmic scale, so the centre lies half a bin up in the
            // exponent: with 50 bins per decade it would be the low edge times 10^0.01, about
            // 1.023.
            const double centre =
                IntervalHistogram::BinLowMs(bin) * std::pow(10.0, 0.5 / IntervalHistogram::kBinsPerDecade);
            // Several bins can fall on the same pixel, so their counts add up.
            columns[static_cast<size_t>(XOf(plot, x, centre) - plot.left)] += count;
        }
        const uint64_t fullest = *std::max_element(columns.begin(), columns.end());
        // A histogram without counts gets neither bars nor a legend entry, and heightOf never
        // divides by zero.
        if (fullest == 0) continue;
        const COLORREF colour = layer == 0 ? kBarColour : kSeriesColours[1][0];
        // At least one pixel, so that rare intervals still show.
        auto heightOf = [&](uint64_t count) {
            // With a height of 201 and a fullest column of 1000, a count of 500 gives 100 pixels;
            // a count of 1 gives 0.2, cut to 0 and raised to 1.
            return count == 0 ? 0 : std::max(1, static_cast<int>(static_cast<double>(count) * (height - 1) / static_cast<double>(fullest)));
        };
        if (layer == 0) {
            const HBRUSH bar = CreateSolidBrush(colour);
            for (int px = 0; px < width; ++px) {
                const int h = heightOf(columns[static_cast<size_t>(px)]);
                if (h == 0) continue;
                // Three pixels wide, since FillRect leaves out the right edge; neighbouring bars
                // overlap in the same colour.
                RECT r{plot.left + px - 1, plot.bottom - h, plot.left + px + 2, plot.bottom};
                FillRect(dc, &r, bar);
            }
            DeleteObject(bar);
        } else {
            // The compared log as an outline over the bars.
            ScopedPen pen(dc, colour, 2);
            MoveToEx(dc, plot.left, plot.bottom - 1, nullptr);
            // Empty columns bring the line back to the base, so gaps between the intervals show.
            for (int px = 0; px < width; ++px) LineTo(dc, plot.left + px, plot.bottom - 1 - heightOf(columns[static_cast<size_t>(px)]));
        }
        // The name is taken by the histogram's index, so histograms and layers must come in the
        // same order.
        if (layers.size() > 1) legend.emplace_back(Wide(layers[layer].name), colour);
    }
    DrawLegend(dc, plot, legend);
}

}  // namespace mouse_tester
