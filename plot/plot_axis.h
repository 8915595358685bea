// Plot axes that fit what they show: a linear axis with ticks in steps of 1,
// 2 or 5 times a power of ten, or a log axis with a labelled line at each
// decade (0.1, 1, 10, 100) and unlabelled lines at 2 to 9 times it; and the
// rule that picks one for the report intervals. Portable.
//
// The interval rule: linear when the intervals shown (the caller passes a
// low and a high end, e.g. the 1st and 99th percentile, so that a rare
// outlier does not decide) and the nominal interval together lie within a
// factor of kLinearSpanFactor (2), e.g. 0.110 to 0.138 ms around 0.125 ms;
// log otherwise, or when an end is 0 or unknown. The linear axis then runs
// around them with a margin of a tenth of their span (at least 5 % of the
// nominal interval), out to the next whole tick.
#pragma once

#include <string>
#include <vector>

namespace plot {

inline constexpr double kLinearSpanFactor = 2.0;
inline constexpr double kLowestLogMs = 0.001;  // a log axis starts at 1 us at the lowest

enum class AxisScale { Linear, Log };
enum class AxisChoice { Fit, Linear, Log };  // Fit: by the rule above

struct AxisTick {
    double value;
    std::string label;  // empty: a grid line without a label
};

struct PlotAxis {
    AxisScale scale = AxisScale::Linear;
    double low = 0, high = 1;
    std::vector<AxisTick> ticks;  // from low to high
    // 0 at `low`, 1 at `high`; values beyond are clamped.
    double Position(double value) const;
    // The value at `position` (0 at `low`, 1 at `high`; beyond is clamped).
    double ValueAt(double position) const;
};

// Ticks every 1, 2 or 5 times a power of ten, at most about `maxTicks` of
// them; the axis runs from the tick at or below `low` to the one at or above
// `high`. low == high gets a tenth of its value as room on each side (1 for 0).
PlotAxis LinearAxis(double low, double high, int maxTicks = 6);
// Whole decades around low..high (low at least kLowestLogMs), one at least.
PlotAxis LogAxis(double low, double high);

AxisScale FitIntervalScale(double lowMs, double highMs, double nominalMs);
// The interval axis for data from lowMs to highMs; nominalMs 0 when unknown.
PlotAxis IntervalAxis(double lowMs, double highMs, double nominalMs, AxisChoice choice);

// A tick's label with as many decimals as the step needs ("0.125", "10").
std::string TickLabel(double value, double step);

// The left edge of a label `width` wide centred on `anchor`, moved inside
// [low, high] so that the first and last labels are not cut off.
int PlaceLabel(int anchor, int width, int low, int high);

}  // namespace plot
