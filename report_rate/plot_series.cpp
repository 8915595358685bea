/*
 * Turns reports into plotted points, picks the value axis for them, and cuts an analysis down to a
 * typed time range. For drawing, PlotSeriesBuilder is reset with a type and an x range, passes its
 * samples through PlotValue into the decimators, and tracks the extremes that ValueAxis can take.
 * For a range, ParseTimeRange reads the two boxes, and CutToRange replays the reports inside them
 * into a fresh RateAnalysis, so that its figures come from the same calculations as the whole
 * log's.
 */
#include "plot_series.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "decimal_text.h"

namespace mouse_tester {

// A type missing from the table gets the first entry, so the reference is valid for any value.
const PlotTypeInfo& InfoOf(PlotType type) {
    for (const PlotTypeInfo& info : kPlotTypes) {
        if (info.type == type) return info;
    }
    return kPlotTypes[0];
}

// The point may be written even when the result is false, with an infinite rate for an interval of
// 0, so callers must use it on true only. The series number matters just for the two types that
// show x and y together.
bool PlotValue(PlotType type, int series, const PlotSample& s, PlotPoint& point) {
    const bool both = type == PlotType::CountsXY || type == PlotType::VelocityXY;
    const bool yAxis = type == PlotType::CountsY || type == PlotType::VelocityY || (both && series == 1);
    const int32_t counts = yAxis ? s.dy : s.dx;
    point.x = s.ms / 1000.0;
    switch (type) {
        case PlotType::Interval:
            point.y = s.intervalMs;
            return s.intervalMs >= 0;
        case PlotType::Rate:
            // An interval of 0.125 ms gives 8000 Hz.
            point.y = 1000.0 / s.intervalMs;
            return s.intervalMs > 0;
        case PlotType::CountsX:
        case PlotType::CountsY:
        case PlotType::CountsXY:
            point.y = counts;
            return true;
        case PlotType::VelocityX:
        case PlotType::VelocityY:
        case PlotType::VelocityXY:
            point.y = counts / s.intervalMs;
            return s.intervalMs > 0;
        case PlotType::Path:
            point.x = static_cast<double>(s.sumX);
            point.y = static_cast<double>(s.sumY);
            return true;
    }
    return false;
}

PlotAxis ValueAxis(PlotType type, AxisChoice choice, double low, double high, double p1Ms, double p99Ms,
                   double nominalMs) {
    if (type == PlotType::Interval) {
        const bool percentiles = p1Ms > 0 && p99Ms > 0;
        // Percentiles serve as a pair: unless both are above 0, the seen extremes stand in for
        // both.
        return IntervalAxis(percentiles ? p1Ms : low, percentiles ? p99Ms : high, nominalMs, choice);
    }
    if (type == PlotType::Rate) {
        // The interval rule on the rate: a factor of 2 apart either way.
        const bool percentiles = p1Ms > 0 && p99Ms > 0;
        // The reciprocal swaps the ends: the long p99 interval of 0.138 ms gives the low rate,
        // about 7246 Hz, and the short p1 of 0.110 ms the high one, about 9091 Hz.
        const double lowHz = percentiles ? 1000.0 / p99Ms : low, highHz = percentiles ? 1000.0 / p1Ms : high;
        return IntervalAxis(lowHz, highHz, nominalMs > 0 ? 1000.0 / nominalMs : 0, choice);
    }
    if (choice == AxisChoice::Log && low > 0 && high > 0) return LogAxis(low, high);
    // The path keeps 0 in sight: where the motion started.
    if (type == PlotType::Path) return LinearAxis(std::min(low, 0.0), std::max(high, 0.0));
    return LinearAxis(low, high);
}

namespace {

// A box's text as a number of ms: empty gives `present` false.
bool ParseMs(const std::string& text, bool& present, double& ms) {
    const size_t begin = text.find_first_not_of(" \t"), end = text.find_last_not_of(" \t");
    present = begin != std::string::npos;
    // Blanks alone count as an empty box: parsing succeeds and `ms` keeps its value.
    if (!present) return true;
    DecimalText number;
    if (!ParseDecimal(std::string_view(text).substr(begin, end - begin + 1), number)) return false;
    ms = number.value();
    return true;
}

}  // namespace

TimeRange ParseTimeRange(const std::string& from, const std::string& to) {
    TimeRange range;
    // From equal to To is accepted, as both ends belong to the range.
    range.ok = ParseMs(from, range.hasFrom, range.fromMs) && ParseMs(to, range.hasTo, range.toMs) &&
               !(range.hasFrom && range.hasTo && range.fromMs > range.toMs);
    // Drops whatever was parsed before the failure. Both ends are then open and Contains accepts
    // every time, so callers must look at `ok` first.
    if (!range.ok) range = TimeRange{false};
    return range;
}

std::string FormatRangeLine(const TimeRange& range) {
    if (!range.hasFrom && !range.hasTo) return "";
    auto side = [](bool has, double ms, const char* open) {
        if (!has) return std::string(open);
        char text[48];
        std::snprintf(text, sizeof text, "%.1f ms", ms);
        return std::string(text);
    };
    return "Range: " + side(range.hasFrom, range.fromMs, "start") + " to " + side(range.hasTo, range.toMs, "end") +
           " of the log\r\n";
}

// Recovers the session's origin by walking back from the last report. At 10,000,000 ticks a
// second, a last report at 50,020,000 and 2 ms gives an origin of 50,000,000; 1.5 ms is then
// 50,015,000.
int64_t TicksAtMs(const RateAnalysis& analysis, double ms) {
    const double perMs = static_cast<double>(analysis.frequency()) / 1000.0;
    const int64_t origin = analysis.lastTicks() - std::llround(analysis.MsOf(analysis.lastTicks()) * perMs);
    return origin + std::llround(ms * perMs);
}

// The result's clock starts again at its first report, so its times are not those of `analysis`.
// An empty source gives an empty analysis that still has both settings.
std::unique_ptr<RateAnalysis> CutToRange(const RateAnalysis& analysis, const TimeRange& range, int bounceThresholdMs) {
    // The same analysis over fewer rows: the same pass distance too.
    auto cut = std::make_unique<RateAnalysis>(analysis.frequency());
    cut->SetBounceThresholdMs(bounceThresholdMs);
    cut->SetPassDistanceInches(analysis.passDistanceInches());
    if (analysis.empty()) return cut;
    const int64_t from = range.hasFrom ? TicksAtMs(analysis, range.fromMs) : INT64_MIN;
    analysis.ForEachReport(RateAnalysis::kAllDevices, from, [&](const RawReport& r, double) {
        // The start tick is rounded and only shortens the walk; this test decides on both ends.
        if (range.Contains(analysis.MsOf(r.ticks))) cut->Add(r);
    });
    return cut;
}

void PlotSeriesBuilder::Reset(PlotType type, size_t columns, double x0, double x1) {
    type_ = type;
    series_ = InfoOf(type).series;
    x0_ = x0;
    x1_ = x1;
    // Both decimators are reset even for a single series, so that nothing of an earlier plot stays
    // in the second.
    for (ColumnDecimator& d : decimators_) d.Reset(columns, x0, x1);
    // Reversed infinities let the first point set both extremes.
    low_ = std::numeric_limits<double>::infinity();
    high_ = -std::numeric_limits<double>::infinity();
    points_ = 0;
}

}  // namespace mouse_tester
