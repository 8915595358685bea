// Per pixel column decimation of a plotted series: each column keeps the
// minimum and maximum of the points that fall in it (so that a single spike
// stays visible however many points share its column), and the first and
// last point (so that a line joins neighbouring columns where the series
// really ran). Portable; points arrive in any order, one at a time.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plot {

// How a decimated series is drawn: its columns' spread as points, lines
// through them, or both.
enum class PlotStyle { Points, Lines, Both };

struct PlotColumn {
    double min = 0, max = 0;
    double first = 0, last = 0;  // y of the first and last point added
    uint32_t count = 0;          // 0: no point in this column
};

class ColumnDecimator {
public:
    // `columns` pixel columns spread over x from `x0` to `x1` (both ends
    // inside); x1 <= x0 puts every point at x0 into the first column. Keeps
    // its storage: no allocation unless there are more columns than before.
    void Reset(size_t columns, double x0, double x1);
    // Points with x outside the range, or a y that is not a number, are left out.
    void Add(double x, double y) {
        const double offset = (x - x0_) * scale_;
        if (!(offset >= 0) || !(offset <= limit_) || std::isnan(y)) return;
        // x1 itself falls in the last column.
        const size_t i = static_cast<size_t>(offset);
        PlotColumn& c = columns_[i < columns_.size() ? i : columns_.size() - 1];
        if (c.count++ == 0) {
            c.min = c.max = c.first = y;
        } else {
            if (y < c.min) c.min = y;
            if (y > c.max) c.max = y;
        }
        c.last = y;
    }
    const std::vector<PlotColumn>& columns() const { return columns_; }

private:
    std::vector<PlotColumn> columns_;
    double x0_ = 0, scale_ = 1;
    double limit_ = -1;  // the largest offset taken: the column count
};

}  // namespace plot
