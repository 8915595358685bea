// What the Report rate window's left plot can show, portable: the plot
// types with their axis titles and units, each report's value on a type's
// axes, the value axis that fits a type's data, and the time range that a
// loaded log's plot and figures are cut to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "plot_axis.h"
#include "plot_decimation.h"
#include "rate_analysis.h"

namespace mouse_tester {

// The shared plot core (plot/) under Trackmere's names.
using namespace plot;

enum class PlotType { Interval, Rate, CountsX, CountsY, CountsXY, VelocityX, VelocityY, VelocityXY, Path };

struct PlotTypeInfo {
    PlotType type;
    const char* name;    // as the selector lists it
    const char* xTitle;  // with units
    const char* yTitle;
    int series;          // 1, or 2 for x and y together (x first)
};
inline constexpr PlotTypeInfo kPlotTypes[] = {
    {PlotType::Interval, "Interval vs time", "time (s)", "interval (ms)", 1},
    {PlotType::Rate, "Report rate vs time", "time (s)", "rate (Hz)", 1},
    {PlotType::CountsX, "x counts vs time", "time (s)", "x counts", 1},
    {PlotType::CountsY, "y counts vs time", "time (s)", "y counts", 1},
    {PlotType::CountsXY, "x and y counts vs time", "time (s)", "counts (x, y)", 2},
    {PlotType::VelocityX, "x velocity vs time", "time (s)", "x velocity (counts/ms)", 1},
    {PlotType::VelocityY, "y velocity vs time", "time (s)", "y velocity (counts/ms)", 1},
    {PlotType::VelocityXY, "x and y velocity vs time", "time (s)", "velocity (counts/ms; x, y)", 2},
    {PlotType::Path, "Path (x against y)", "x (counts)", "y (counts)", 1},
};
inline constexpr size_t kPlotTypeCount = sizeof kPlotTypes / sizeof kPlotTypes[0];
const PlotTypeInfo& InfoOf(PlotType type);

// One report as the plots see it: its time, its interval from the report
// before (negative for the first), its counts and the sums so far.
struct PlotSample {
    double ms = 0;
    double intervalMs = -1;
    int32_t dx = 0, dy = 0;
    int64_t sumX = 0, sumY = 0;
};

struct PlotPoint {
    double x, y;
};

// The point of `sample` on `type`'s series 0 or 1. False where the type has
// no value: the first report's interval, and rate and velocity where the
// interval is 0 (reports read together) or unknown. Time is in seconds,
// y of the path grows downwards as the pointer does.
bool PlotValue(PlotType type, int series, const PlotSample& sample, PlotPoint& point);

// The value axis of `type` for data from `low` to `high` (the seen extremes),
// `p1`/`p99` the interval percentiles and `nominalMs` the nominal interval
// (0 unknown). Interval and rate follow the interval rule (the rate's as
// 1000 / interval); the others are linear, and log only when asked and all
// values are above 0.
PlotAxis ValueAxis(PlotType type, AxisChoice choice, double low, double high, double p1Ms, double p99Ms,
                   double nominalMs);

// A time range typed into the From and To boxes, in ms of the log. An empty
// box leaves that end open. `ok` false when a box holds anything but a number
// of 0 or more, or From is after To.
struct TimeRange {
    bool ok = true;
    bool hasFrom = false, hasTo = false;
    double fromMs = 0, toMs = 0;
    bool Contains(double ms) const { return (!hasFrom || ms >= fromMs) && (!hasTo || ms <= toMs); }
};
TimeRange ParseTimeRange(const std::string& from, const std::string& to);
// The summary's line for a loaded log cut to `range`, so that figures of a
// part are never read as the whole log's: "Range: 100.0 ms to 250.5 ms of
// the log" ("start" or "end" for an open side), CR LF ended; empty for the
// whole log.
std::string FormatRangeLine(const TimeRange& range);

// The counter value at `ms` of `analysis`'s session (0 ms: its first report).
int64_t TicksAtMs(const RateAnalysis& analysis, double ms);
// A new analysis of `analysis`'s kept reports (every device) inside `range`,
// counting bounces below `bounceThresholdMs`: the figures of a range.
std::unique_ptr<RateAnalysis> CutToRange(const RateAnalysis& analysis, const TimeRange& range, int bounceThresholdMs);

// A plot's series cut into pixel columns: what the window draws. Reset with
// the x range, then Add each sample in order.
class PlotSeriesBuilder {
public:
    void Reset(PlotType type, size_t columns, double x0, double x1);
    void Add(const PlotSample& sample) {
        for (int s = 0; s < series_; ++s) {
            PlotPoint p;
            if (!PlotValue(type_, s, sample, p)) continue;
            if (p.x < x0_ || p.x > x1_) continue;
            decimators_[s].Add(p.x, p.y);
            if (p.y < low_) low_ = p.y;
            if (p.y > high_) high_ = p.y;
            ++points_;
        }
    }
    int series() const { return series_; }
    const ColumnDecimator& columns(int series) const { return decimators_[series]; }
    bool empty() const { return points_ == 0; }
    double low() const { return low_; }    // of the points taken
    double high() const { return high_; }

private:
    PlotType type_ = PlotType::Interval;
    int series_ = 1;
    double x0_ = 0, x1_ = 0;
    ColumnDecimator decimators_[2];
    double low_ = 0, high_ = 0;
    size_t points_ = 0;
};

}  // namespace mouse_tester
