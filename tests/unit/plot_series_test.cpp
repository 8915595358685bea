// The left plot's types: each report's point on each type, the value axis
// of each type, the typed time range, the figures cut to a range, and the
// columns that keep a spike among 480,000 reports visible.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plot_series.h"

namespace mouse_tester {
namespace {

// Follows the left plot from report to columns. PlotValue turns one report into a point, or
// returns false when it has none for that type; a PlotSeriesBuilder, given a type, a column count
// and a time range by Reset, gathers points into one set of columns per series and keeps their low
// and high. ValueAxis picks the scale from extremes, percentiles and the nominal interval. Typed
// limits become a TimeRange, which serves both the summary's line and CutToRange, whose result is
// a separate analysis with figures of its own.
TEST(PlotSeries, EachTypeTakesItsValueFromAReport) {
    // In order: time and interval in ms, x and y counts, and their running sums. Time is plotted
    // in seconds, 2500 ms as 2.5. An interval of -1 means there is none; 0 is a value to plot, but
    // nothing can be divided by it.
    const PlotSample steady{2500, 0.5, 3, -4, 30, -40};
    const PlotSample first{0, -1, 3, -4, 3, -4};    // no interval yet
    const PlotSample batched{10, 0, 3, -4, 6, -8};  // read with the one before
    const struct {
        const char* name;
        PlotType type;
        int series;
        PlotSample sample;
        bool has;
        double x, y;
    } cases[] = {
        {"interval", PlotType::Interval, 0, steady, true, 2.5, 0.5},
        {"the first report has no interval", PlotType::Interval, 0, first, false, 0, 0},
        {"a batched report's interval is 0", PlotType::Interval, 0, batched, true, 0.01, 0},
        {"rate", PlotType::Rate, 0, steady, true, 2.5, 2000},
        {"no rate from an interval of 0", PlotType::Rate, 0, batched, false, 0, 0},
        {"x counts", PlotType::CountsX, 0, steady, true, 2.5, 3},
        {"y counts", PlotType::CountsY, 0, steady, true, 2.5, -4},
        {"both: x first", PlotType::CountsXY, 0, steady, true, 2.5, 3},
        {"both: y second", PlotType::CountsXY, 1, steady, true, 2.5, -4},
        {"x velocity in counts per ms", PlotType::VelocityX, 0, steady, true, 2.5, 6},
        {"y velocity", PlotType::VelocityY, 0, steady, true, 2.5, -8},
        {"both velocities: y", PlotType::VelocityXY, 1, steady, true, 2.5, -8},
        {"no velocity without an interval", PlotType::VelocityX, 0, first, false, 0, 0},
        {"no velocity from an interval of 0", PlotType::VelocityXY, 1, batched, false, 0, 0},
        {"the path runs on the sums", PlotType::Path, 0, steady, true, 30, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlotPoint p{};
        ASSERT_EQ(PlotValue(c.type, c.series, c.sample, p), c.has);
        if (!c.has) continue;
        // Rates and velocities divide by the interval: 1000 / 0.5 ms = 2000 Hz, and 3 counts / 0.5
        // ms = 6.
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
    }
    // Compares addresses, so InfoOf must return the table's own entry; a type listed twice would
    // fail on its second entry.
    for (const PlotTypeInfo& info : kPlotTypes) EXPECT_EQ(&InfoOf(info.type), &info) << info.name;
}

// Intervals and rates are fitted to the percentiles, so a lone 9 ms does not stretch the axis of
// an 8 kHz mouse. For a rate the two swap ends: the 99th percentile of 8 ms gives the low 1000 / 8
// = 125 Hz, the 1st of 0.1 ms the high 10000 Hz. The other types use low and high; a range with
// negative values cannot go on a log axis.
TEST(PlotSeries, EachTypeGetsAnAxisThatFitsIt) {
    const struct {
        const char* name;
        PlotType type;
        AxisChoice choice;
        double low, high, p1, p99, nominal;
        AxisScale scale;
        double from, to;  // the axis reaches at least these
    } cases[] = {
        {"8 kHz intervals: linear around 0.125 ms", PlotType::Interval, AxisChoice::Fit, 0.1, 9, 0.110, 0.138, 0.125,
         AxisScale::Linear, 0.110, 0.138},
        {"a wide spread: log", PlotType::Interval, AxisChoice::Fit, 0.1, 9, 0.1, 8, 1, AxisScale::Log, 0.1, 8},
        {"the user's linear", PlotType::Interval, AxisChoice::Linear, 0.1, 9, 0.1, 8, 1, AxisScale::Linear, 0.1, 8},
        {"8 kHz rate: linear around 8000 Hz", PlotType::Rate, AxisChoice::Fit, 100, 9000, 0.110, 0.138, 0.125,
         AxisScale::Linear, 7247, 9091},
        {"a rate that jumps: log", PlotType::Rate, AxisChoice::Fit, 100, 9000, 0.1, 8, 1, AxisScale::Log, 125, 10000},
        {"counts both ways stay linear when log is asked", PlotType::CountsX, AxisChoice::Log, -12, 30, 0, 0, 1,
         AxisScale::Linear, -12, 30},
        {"positive velocities on log when asked", PlotType::VelocityX, AxisChoice::Log, 0.5, 40, 0, 0, 1, AxisScale::Log,
         0.5, 40},
        {"the path keeps its start in sight", PlotType::Path, AxisChoice::Fit, 50, 400, 0, 0, 1, AxisScale::Linear, 0, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlotAxis axis = ValueAxis(c.type, c.choice, c.low, c.high, c.p1, c.p99, c.nominal);
        EXPECT_EQ(axis.scale, c.scale);
        EXPECT_LE(axis.low, c.from);
        EXPECT_GE(axis.high, c.to);
    }
}

// An empty box leaves that end open, and blanks around a number are ignored. The whole text must
// be a plain, finite number of at least 0, so hex and 1e400, which overflows a double, are
// refused. One bad end, or ends in the wrong order, drops both: 300 to 200 sets neither flag.
TEST(PlotSeries, TheTypedRangeTakesMsOrSaysItCannot) {
    const struct {
        const char* from;
        const char* to;
        bool ok, hasFrom, hasTo;
        double fromMs, toMs;
    } cases[] = {
        {"", "", true, false, false, 0, 0},
        {"100", "250.5", true, true, true, 100, 250.5},
        {" 100 ", "", true, true, false, 100, 0},
        {"", "0", true, false, true, 0, 0},
        {"300", "200", false, false, false, 0, 0},
        {"-5", "", false, false, false, 0, 0},
        {"10ms", "", false, false, false, 0, 0},
        {"", "inf", false, false, false, 0, 0},
        {"nan", "", false, false, false, 0, 0},
        {"0x10", "", false, false, false, 0, 0},
        {"1e400", "", false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const TimeRange r = ParseTimeRange(c.from, c.to);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.hasFrom, c.hasFrom);
        EXPECT_EQ(r.hasTo, c.hasTo);
        if (r.hasFrom) {
            EXPECT_DOUBLE_EQ(r.fromMs, c.fromMs);
        }
        if (r.hasTo) {
            EXPECT_DOUBLE_EQ(r.toMs, c.toMs);
        }
    }
}

// An open end is put in words, and a range open at both ends gives no line at all.
TEST(PlotSeries, TheSummarySaysWhichPartOfTheLogItIsOf) {
    const struct {
        const char* from;
        const char* to;
        const char* line;
    } cases[] = {
        {"", "", ""},
        {"100", "250.5", "Range: 100.0 ms to 250.5 ms of the log\r\n"},
        {"100", "", "Range: 100.0 ms to end of the log\r\n"},
        {"", "0", "Range: start to 0.0 ms of the log\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        EXPECT_EQ(FormatRangeLine(ParseTimeRange(c.from, c.to)), c.line);
    }
}

// A log-like session at 1 MHz: 1000 reports 1 ms apart, 1 count each in x,
// then 1000 reports 0.5 ms apart, 2 counts each, after a pause of 50 ms.
RateAnalysis TwoPartSession() {
    RateAnalysis a(1'000'000);
    int64_t t = 5'000'000;  // the session starts anywhere
    for (int i = 0; i < 1000; ++i, t += 1000) a.Add(RawReport{t, 7, 1, 0});
    // The loop has already moved t one period past the last report at 999 ms, so the second part
    // begins at 1050 ms.
    t += 50'000;
    for (int i = 0; i < 1000; ++i, t += 500) a.Add(RawReport{t, 7, 2, 0});
    return a;
}

// Limits count from the first report, and both are included: 100 to 999 holds 900 reports. A range
// that falls into the pause must still give an analysis to ask, with figures of 0.
TEST(PlotSeries, TheFiguresFollowTheRange) {
    const RateAnalysis whole = TwoPartSession();
    const struct {
        const char* name;
        const char* from;
        const char* to;
        uint64_t reports;
        int64_t sumX;
        int nominalHz;  // 0: not looked at (too few intervals after the lead-in)
    } cases[] = {
        {"the whole session", "", "", 2000, 3000, 0},
        {"the first part", "", "999", 1000, 1000, 1000},
        {"the second part", "1000", "", 1000, 2000, 2000},
        {"both ends inside the first part", "100", "999", 900, 900, 1000},
        {"a short range", "100", "199", 100, 100, 0},
        {"a range between the parts", "1000", "1040", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cut = CutToRange(whole, ParseTimeRange(c.from, c.to), 30);
        const RateFigures f = cut->Figures(RateAnalysis::kAllDevices, cut->lastTicks());
        EXPECT_EQ(f.reports, c.reports);
        EXPECT_EQ(f.sumX, c.sumX);
        if (c.nominalHz > 0) {
            EXPECT_EQ(f.nominalHz, c.nominalHz);
        }
    }
    // Adds to the first report's ticks, at 1000 ticks per ms: 5,000,000 + 1,049,000. No report
    // lies at 1049 ms, so the time need not match one.
    EXPECT_EQ(TicksAtMs(whole, 0), 5'000'000);
    EXPECT_EQ(TicksAtMs(whole, 1049), 6'049'000);
}

TEST(PlotSeries, ASpikeAmong480000ReportsStaysInItsColumn) {
    // 60 s at 8 kHz on 400 columns, one 5 ms hole at 30 s and x counts that
    // jump to 90 once.
    PlotSeriesBuilder interval, counts;
    // The range is in seconds while the samples carry ms; each of the 400 columns spans 0.15 s.
    interval.Reset(PlotType::Interval, 400, 0, 60);
    counts.Reset(PlotType::CountsXY, 400, 0, 60);
    PlotSample s;
    for (int i = 0; i < 480'000; ++i) {
        const bool hole = i == 240'000;
        s.intervalMs = i == 0 ? -1 : hole ? 5.0 : 0.125;
        // The hole delays what follows by 4.875 ms, which pushes the last 38 reports past 60 s.
        // They hold ordinary values, so the expected figures do not depend on them.
        s.ms += i == 0 ? 0 : s.intervalMs;
        s.dx = i == 100'000 ? 90 : 1;
        s.dy = -1;
        interval.Add(s);
        counts.Add(s);
    }
    const auto& columns = interval.columns(0).columns();
    // The report that ends the hole comes at 30.004875 s, in column 200, together with ordinary
    // intervals that keep the minimum at 0.125.
    const size_t holeColumn = static_cast<size_t>(30.005 / 60 * 400);
    EXPECT_DOUBLE_EQ(columns[holeColumn].max, 5.0);
    EXPECT_DOUBLE_EQ(columns[holeColumn].min, 0.125);
    EXPECT_DOUBLE_EQ(columns[holeColumn + 1].max, 0.125);
    EXPECT_DOUBLE_EQ(interval.high(), 5.0);
    EXPECT_EQ(counts.series(), 2);
    // Low and high span both series: 90 comes from x, -1 from y.
    EXPECT_DOUBLE_EQ(counts.high(), 90);
    EXPECT_DOUBLE_EQ(counts.low(), -1);
    EXPECT_DOUBLE_EQ(counts.columns(0).columns()[static_cast<size_t>(12.5 / 60 * 400)].max, 90);
    // Report 100,000 falls at 12.5 s, in column 83; the jump in x must not show in the y series
    // there.
    EXPECT_DOUBLE_EQ(counts.columns(1).columns()[static_cast<size_t>(12.5 / 60 * 400)].max, -1);
}

}  // namespace
}  // namespace mouse_tester
