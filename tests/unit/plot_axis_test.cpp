// The plots' axes and decimation: which interval axis fits which data, the
// ticks and labels of linear and log axes, labels kept inside the plot, and
// the per-column minimum and maximum that keep a spike visible.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot_axis.h"
#include "plot_decimation.h"

namespace plot {
namespace {

// Joins the non-empty labels with single spaces, so one string comparison covers a whole axis.
// Ticks without a label, such as the lines between decades on a log axis, are skipped here and
// have to be checked through axis.ticks.
std::string Labels(const PlotAxis& axis) {
    std::string s;
    for (const AxisTick& t : axis.ticks) {
        if (t.label.empty()) continue;
        if (!s.empty()) s += ' ';
        s += t.label;
    }
    return s;
}

// Linear and log are told apart by how far the data strays from the nominal interval: with a
// nominal of 1.0, data up to 2.0 stays linear while 2.1 goes to log. An explicit choice overrides
// this, as the last two cases show.
TEST(PlotAxis, TheIntervalAxisFitsTheData) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double low, high, nominal;
        AxisChoice choice;
        AxisScale scale;
        const char* labels;
    } cases[] = {
        {"8 kHz: 0.110 to 0.138 ms apart", 0.110, 0.138, 0.125, AxisChoice::Fit, AxisScale::Linear,
         "0.10 0.11 0.12 0.13 0.14 0.15"},
        {"1 kHz with little jitter", 0.99, 1.01, 1.0, AxisChoice::Fit, AxisScale::Linear, "0.90 0.95 1.00 1.05 1.10"},
        {"steady 125 Hz", 8.0, 8.0, 8.0, AxisChoice::Fit, AxisScale::Linear, "7.6 7.8 8.0 8.2 8.4"},
        {"twice nominal is still linear", 1.0, 2.0, 1.0, AxisChoice::Fit, AxisScale::Linear, "0.5 1.0 1.5 2.0 2.5"},
        {"holes of 5 ms: log", 0.9, 5.0, 1.0, AxisChoice::Fit, AxisScale::Log, "0.1 1 10"},
        {"data far from nominal: log", 1.9, 2.1, 1.0, AxisChoice::Fit, AxisScale::Log, "1 10"},
        {"batched reads near 0: log from 1 us", 0.0, 8.0, 1.0, AxisChoice::Fit, AxisScale::Log, "0.001 0.01 0.1 1 10"},
        {"today's range", 0.1, 100, 1.0, AxisChoice::Fit, AxisScale::Log, "0.1 1 10 100"},
        {"no data yet", kNan, kNan, 0, AxisChoice::Fit, AxisScale::Log, "1 10"},
        {"linear chosen for wide data", 0.5, 8.0, 1.0, AxisChoice::Linear, AxisScale::Linear, "0 2 4 6 8 10"},
        {"log chosen for narrow data", 0.99, 1.01, 1.0, AxisChoice::Log, AxisScale::Log, "0.1 1 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlotAxis axis = IntervalAxis(c.low, c.high, c.nominal, c.choice);
        EXPECT_EQ(axis.scale, c.scale);
        EXPECT_EQ(Labels(axis), c.labels);
        // The axis holds the data and runs through its ticks in order.
        ASSERT_FALSE(axis.ticks.empty());
        // The outermost ticks are the axis ends themselves, so the ends are rounded outwards to
        // ticks: 0.110 to 0.138 becomes 0.10 to 0.15.
        EXPECT_DOUBLE_EQ(axis.ticks.front().value, axis.low);
        EXPECT_DOUBLE_EQ(axis.ticks.back().value, axis.high);
        // Two kinds of case skip the containment check. A log axis cannot reach 0, so data from
        // 0.0 starts at 0.001, above its own low end; and NaN fails this comparison, as it would
        // fail both checks inside.
        if (c.low > 0) {
            EXPECT_LE(axis.low, c.low);
            EXPECT_GE(axis.high, c.high);
        }
        // Strictly less, so a repeated tick fails as well as one out of order.
        for (size_t i = 1; i < axis.ticks.size(); ++i) EXPECT_LT(axis.ticks[i - 1].value, axis.ticks[i].value);
    }
}

// The ends move outwards to multiples of the step: -37 to 120 with a step of 50 gives -50 to 150.
// All labels of an axis share the decimals its step needs, and a range of no width is widened
// around its value.
TEST(PlotAxis, LinearTicksStepByOneTwoOrFive) {
    const struct {
        double low, high;
        const char* labels;
    } cases[] = {
        {0, 8123, "0 2000 4000 6000 8000 10000"},  // report rate
        {-37, 120, "-50 0 50 100 150"},            // counts, both ways
        {-0.3, 0.3, "-0.4 -0.2 0.0 0.2 0.4"},
        {0, 0, "-1.0 -0.5 0.0 0.5 1.0"},
        {0, 1e-3, "0.0000 0.0002 0.0004 0.0006 0.0008 0.0010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels);
        EXPECT_EQ(Labels(LinearAxis(c.low, c.high)), c.labels);
    }
}

TEST(PlotAxis, LogAxisPositionsAndLabelsStayInside) {
    const PlotAxis axis = LogAxis(0.1, 100);
    EXPECT_EQ(axis.ticks.size(), 28u);  // 4 decades' lines and 2..9 between
    EXPECT_DOUBLE_EQ(axis.Position(0.1), 0.0);
    // The axis spans three decades and 1 lies one decade above 0.1, hence a third.
    EXPECT_NEAR(axis.Position(1), 1.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(axis.Position(100), 1.0);
    // Values outside the range are held at the ends. Zero has no logarithm, so it too must come
    // out as 0.
    EXPECT_DOUBLE_EQ(axis.Position(1000), 1.0);
    EXPECT_DOUBLE_EQ(axis.Position(0), 0.0);
    // The last label ("100", 18 pixels) at the right edge of a plot from 26
    // to 300 ends at the edge, not half beyond it.
    const struct {
        int anchor, width, low, high, left;
    } labels[] = {{300, 18, 26, 300, 282}, {26, 18, 26, 300, 26}, {150, 18, 26, 300, 141}, {30, 40, 26, 50, 26}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.anchor);
        // A label is centred on its anchor when there is room: 150 - 18 / 2 = 141. At anchor 26 it
        // would start at 17, so it moves to 26. A label of 40 in a space of 24 cannot fit and
        // keeps its left edge at the low end.
        EXPECT_EQ(PlaceLabel(l.anchor, l.width, l.low, l.high), l.left);
    }
}

TEST(PlotDecimation, EachColumnKeepsItsMinimumAndMaximum) {
    // 480,000 points of 1 ms over 0..60 s with one spike, into 600 columns.
    ColumnDecimator d;
    // Each column covers 60,000 / 600 = 100 ms, which is 800 points at 0.125 ms.
    d.Reset(600, 0, 60'000);
    for (int i = 0; i < 480'000; ++i) {
        // 0.125 is a power of two, so every x is exact and points on a column's edge do not drift
        // into the neighbour.
        const double x = i * 0.125;
        d.Add(x, i == 240'001 ? 9.0 : (i % 2 ? 0.9 : 1.1));
    }
    const std::vector<PlotColumn>& c = d.columns();
    ASSERT_EQ(c.size(), 600u);
    // 30,000.125 / 100 is just over 300, so the spike belongs to column 300 and must leave 299
    // untouched.
    EXPECT_EQ(c[300].max, 9.0);  // the spike, at 30,000.125 ms
    EXPECT_EQ(c[299].max, 1.1);
    EXPECT_EQ(c[300].min, 0.9);
    EXPECT_EQ(c[0].count, 800u);
    EXPECT_EQ(c[0].first, 1.1);
    EXPECT_EQ(c[0].last, 0.9);

    const struct {
        const char* name;
        size_t columns;
        double x0, x1, x, y;
        int column;  // -1: left out
    } points[] = {
        {"the left end", 10, 0, 100, 0, 1, 0},
        {"the right end is in the last column", 10, 0, 100, 100, 1, 9},
        {"just below a column's edge", 10, 0, 100, 19.999, 1, 1},
        {"before the range", 10, 0, 100, -0.001, 1, -1},
        {"after the range", 10, 0, 100, 100.001, 1, -1},
        {"not a number", 10, 0, 100, 50, std::numeric_limits<double>::quiet_NaN(), -1},
        {"an empty range takes its one point", 10, 5, 5, 5, 1, 0},
        {"an empty range takes nothing else", 10, 5, 5, 6, 1, -1},
        {"no columns", 0, 0, 100, 50, 1, -1},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        // The same decimator is reused, so Reset also has to drop the counts of the previous case.
        d.Reset(p.columns, p.x0, p.x1);
        d.Add(p.x, p.y);
        for (size_t i = 0; i < d.columns().size(); ++i) {
            // A column of -1 equals no index, so every count must then be 0.
            EXPECT_EQ(d.columns()[i].count, static_cast<int>(i) == p.column ? 1u : 0u) << i;
        }
    }
}

TEST(PlotAxis, AValueAtAPositionIsThePositionsValue) {
    // A drag on a plot reads values back from pixel positions.
    const struct {
        const char* name;
        PlotAxis axis;
        double value, position;
    } cases[] = {
        {"linear, inside", LinearAxis(0, 10), 2.5, 0.25},
        {"linear, below: the low end", LinearAxis(0, 10), 0, -1},
        {"linear, above: the high end", LinearAxis(0, 10), 10, 2},
        {"log, a decade in", LogAxis(0.1, 100), 1, 1.0 / 3},
        {"log, the middle of a decade", LogAxis(1, 10), std::sqrt(10.0), 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On a log axis the middle is the geometric mean: halfway from 1 to 10 is the square root
        // of 10, about 3.16.
        EXPECT_NEAR(c.axis.ValueAt(c.position), c.value, 1e-9);
        // The round trip holds only inside the plot: position -1 reads as the low end, whose own
        // position is 0.
        if (c.position >= 0 && c.position <= 1) {
            EXPECT_NEAR(c.axis.Position(c.axis.ValueAt(c.position)), c.position, 1e-9);
        }
    }
}

}  // namespace
}  // namespace plot
