#include "plot_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plot {

namespace {

constexpr int kMaxLinearTicks = 100;  // against a step rounded to nothing

double NiceStep(double span, int maxTicks) {
    const double rough = span / std::max(1, maxTicks - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double residual = rough / magnitude;
    const double factor = residual <= 1 ? 1 : residual <= 2 ? 2 : residual <= 5 ? 5 : 10;
    return factor * magnitude;
}

}  // namespace

double PlotAxis::Position(double value) const {
    double p = 0;
    if (scale == AxisScale::Log) {
        if (!(value > 0)) return 0;
        p = (std::log10(value) - std::log10(low)) / (std::log10(high) - std::log10(low));
    } else {
        p = (value - low) / (high - low);
    }
    return std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
}

double PlotAxis::ValueAt(double position) const {
    const double p = std::isnan(position) ? 0 : std::clamp(position, 0.0, 1.0);
    if (scale == AxisScale::Log) return std::pow(10.0, std::log10(low) + p * (std::log10(high) - std::log10(low)));
    return low + p * (high - low);
}

std::string TickLabel(double value, double step) {
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 12);
    if (std::fabs(value) < step / 2) value = 0;  // no "-0.00"
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

PlotAxis LinearAxis(double low, double high, int maxTicks) {
    PlotAxis axis;
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
    if (low > high) std::swap(low, high);
    if (high - low <= std::fabs(high) * 1e-12) {
        const double room = low != 0 ? std::fabs(low) * 0.1 : 1.0;
        low -= room;
        high += room;
    }
    const double step = NiceStep(high - low, std::max(2, maxTicks));
    const double first = std::floor(low / step + 1e-9), last = std::ceil(high / step - 1e-9);
    const int count = static_cast<int>(std::min<double>(last - first, kMaxLinearTicks));
    axis.low = first * step;
    axis.high = (first + count) * step;
    for (int i = 0; i <= count; ++i) {
        const double value = (first + i) * step;  // from whole steps: no drift
        axis.ticks.push_back({value, TickLabel(value, step)});
    }
    return axis;
}

PlotAxis LogAxis(double low, double high) {
    PlotAxis axis;
    axis.scale = AxisScale::Log;
    if (!(low >= kLowestLogMs)) low = kLowestLogMs;  // also NaN
    if (!(high > low)) high = low;
    if (!std::isfinite(high)) high = 1e6;
    const int from = static_cast<int>(std::floor(std::log10(low) + 1e-9));
    int to = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
    if (to <= from) to = from + 1;
    axis.low = std::pow(10.0, from);
    axis.high = std::pow(10.0, to);
    for (int decade = from; decade <= to; ++decade) {
        const double value = std::pow(10.0, decade);
        axis.ticks.push_back({value, TickLabel(value, value)});
        if (decade == to) break;
        for (int m = 2; m <= 9; ++m) axis.ticks.push_back({m * value, {}});
    }
    return axis;
}

AxisScale FitIntervalScale(double lowMs, double highMs, double nominalMs) {
    if (!(lowMs > 0) || !(highMs > 0)) return AxisScale::Log;
    double low = std::min(lowMs, highMs), high = std::max(lowMs, highMs);
    if (nominalMs > 0) {
        low = std::min(low, nominalMs);
        high = std::max(high, nominalMs);
    }
    return high <= kLinearSpanFactor * low ? AxisScale::Linear : AxisScale::Log;
}

PlotAxis IntervalAxis(double lowMs, double highMs, double nominalMs, AxisChoice choice) {
    const AxisScale scale = choice == AxisChoice::Fit    ? FitIntervalScale(lowMs, highMs, nominalMs)
                            : choice == AxisChoice::Log ? AxisScale::Log
                                                         : AxisScale::Linear;
    double low = std::min(lowMs, highMs), high = std::max(lowMs, highMs);
    if (!std::isfinite(low) || !std::isfinite(high)) low = high = nominalMs > 0 ? nominalMs : 1.0;
    if (nominalMs > 0) {
        low = std::min(low, nominalMs);
        high = std::max(high, nominalMs);
    }
    if (scale == AxisScale::Log) return LogAxis(low, high);
    const double margin = std::max((high - low) / 10, (nominalMs > 0 ? nominalMs : std::fabs(high)) * 0.05);
    return LinearAxis(std::max(0.0, low - margin), high + margin);
}

int PlaceLabel(int anchor, int width, int low, int high) {
    if (high - low <= width) return low;
    return std::clamp(anchor - width / 2, low, high - width);
}

}  // namespace plot
