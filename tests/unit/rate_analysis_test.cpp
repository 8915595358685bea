// The report-rate analysis fed with synthetic timed reports: steady rates and
// jitter, the lead-in and pauses, the nominal rate's boundaries, button
// bounces, wheel notches and reversals, devices kept apart, and the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "rate_analysis.h"

namespace mouse_tester {
namespace {

constexpr int64_t kFrequency = 10'000'000;  // a 10 MHz counter: 0.1 us ticks

int64_t Ticks(double ms) { return static_cast<int64_t>(std::llround(ms * kFrequency / 1000.0)); }

// Feeds reports at the given times (ms); returns the time of the last.
struct Feeder {
    RateAnalysis& analysis;
    double now = 0;
    uint64_t device = 0x1000;

    void At(double ms, uint16_t flags = 0, int16_t data = 0, int32_t x = 0, int32_t y = 0) {
        now = ms;
        RawReport r;
        r.ticks = Ticks(ms);
        r.device = device;
        r.x = x;
        r.y = y;
        r.buttonFlags = flags;
        r.buttonData = data;
        analysis.Add(r);
    }
    void Steady(int count, double periodMs) {
        const double start = now;
        for (int i = 0; i < count; ++i) At(start + i * periodMs);
    }
};

int LeadInIntervals(double periodMs) { return static_cast<int>(std::ceil(100.0 / periodMs - 1e-9)); }

// ---------------------------------------------------------------- rates

struct SteadyCase {
    double hz;
    int reports;
    int nominal;
};

TEST(RateAnalysis, SteadyRatesReadExactly) {
    const SteadyCase cases[] = {{1000, 2000, 1000}, {8000, 16000, 8000}, {125, 400, 125}, {500, 1000, 500}};
    for (const SteadyCase& c : cases) {
        SCOPED_TRACE(c.hz);
        RateAnalysis analysis(kFrequency);
        Feeder feed{analysis};
        const double period = 1000.0 / c.hz;
        feed.Steady(c.reports, period);
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
        EXPECT_EQ(f.reports, static_cast<uint64_t>(c.reports));
        EXPECT_EQ(f.intervals, static_cast<uint64_t>(c.reports - 1 - LeadInIntervals(period)));
        for (double v : {f.meanMs, f.medianMs, f.minMs, f.maxMs, f.p1Ms, f.p99Ms}) EXPECT_NEAR(v, period, 1e-9);
        EXPECT_NEAR(f.sdMs, 0.0, 1e-9);
        EXPECT_NEAR(f.sessionHz, c.hz, 1e-6);
        EXPECT_EQ(f.nominalHz, c.nominal);
        // The last second holds `hz` reports (or all of them when fewer).
        EXPECT_DOUBLE_EQ(f.liveHz, std::min<double>(c.hz, c.reports));
    }
}

TEST(RateAnalysis, JitterGivesTheSpreadAndPercentiles) {
    // Intervals drawn from 0.9..1.1 ms by a fixed generator; the exact
    // statistics are computed here from the stamps themselves.
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    uint32_t state = 12345;
    std::vector<int64_t> stamps;
    double t = 0;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1664525u + 1013904223u;
        t += 0.9 + 0.2 * (state >> 8) / double(1 << 24);
        feed.At(t);
        stamps.push_back(Ticks(t));
    }
    std::vector<double> counted;
    for (size_t k = 1; k < stamps.size(); ++k) {
        if ((stamps[k - 1] - stamps[0]) * 1000.0 / kFrequency >= 100.0) {
            counted.push_back((stamps[k] - stamps[k - 1]) * 1000.0 / kFrequency);
        }
    }
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
    ASSERT_EQ(f.intervals, counted.size());
    double sum = 0;
    for (double v : counted) sum += v;
    const double mean = sum / counted.size();
    double squares = 0;
    for (double v : counted) squares += (v - mean) * (v - mean);
    std::vector<double> sorted = counted;
    std::sort(sorted.begin(), sorted.end());
    auto rank = [&](double p) { return sorted[static_cast<size_t>(std::ceil(p / 100 * sorted.size())) - 1]; };
    EXPECT_NEAR(f.meanMs, mean, 1e-9);
    EXPECT_NEAR(f.sdMs, std::sqrt(squares / (counted.size() - 1)), 1e-9);
    EXPECT_NEAR(f.minMs, sorted.front(), 1e-9);
    EXPECT_NEAR(f.maxMs, sorted.back(), 1e-9);
    // Percentiles come from bins 0.058 % wide.
    EXPECT_NEAR(f.medianMs, rank(50), rank(50) * 6e-4);
    EXPECT_NEAR(f.p1Ms, rank(1), rank(1) * 6e-4);
    EXPECT_NEAR(f.p99Ms, rank(99), rank(99) * 6e-4);
    EXPECT_EQ(f.nominalHz, 1000);
}

TEST(RateAnalysis, LeadInAndPausesAreLeftOut) {
    struct Burst {
        double gapBefore;  // ms since the previous burst's last report
        int reports;
        double period;
    };
    struct Case {
        const char* name;
        std::vector<Burst> bursts;
        uint64_t intervals;
        double maxMs;
    };
    const Case cases[] = {
        {"one burst", {{0, 200, 1.0}}, 99, 1.0},
        {"two bursts after a pause", {{0, 200, 1.0}, {500, 200, 2.0}}, 99 + 149, 2.0},
        // 100 ms is still motion, so it is an interval and no new lead-in
        {"gap of exactly 100 ms", {{0, 200, 1.0}, {100, 50, 1.0}}, 99 + 1 + 49, 100.0},
        {"gap just over 100 ms", {{0, 200, 1.0}, {100.1, 150, 1.0}}, 99 + 49, 1.0},
        {"burst shorter than the lead-in", {{0, 50, 1.0}}, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateAnalysis analysis(kFrequency);
        Feeder feed{analysis};
        bool first = true;
        for (const Burst& b : c.bursts) {
            if (!first) feed.now += b.gapBefore;
            first = false;
            feed.Steady(b.reports, b.period);
        }
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
        EXPECT_EQ(f.intervals, c.intervals);
        EXPECT_NEAR(f.maxMs, c.maxMs, 1e-9);
    }
}

TEST(RateAnalysis, NominalRateAtEachBoundary) {
    const struct {
        double hz;
        int nominal;
    } cases[] = {
        {0, 0},        {-5, 0},         {1, 125},         {187.5, 125},   {187.6, 250},   {375, 250},
        {375.1, 500},  {750, 500},      {750.1, 1000},    {1500, 1000},   {1500.1, 2000}, {3000, 2000},
        {3000.1, 4000}, {6000, 4000},   {6000.1, 8000},   {1e6, 8000},
    };
    for (const auto& c : cases) EXPECT_EQ(NominalRate(c.hz), c.nominal) << c.hz;
}

TEST(RateAnalysis, NominalRateFollowsTheMedianNotTheMean) {
    // Mostly 1 ms with a few long intervals: the mean says less than 750 Hz,
    // the median says 1000.
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    feed.Steady(400, 1.0);
    for (int i = 0; i < 60; ++i) feed.Steady(2, 90.0 / 2);  // wide, still within a burst
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
    EXPECT_LT(f.sessionHz, 750);
    EXPECT_EQ(f.nominalHz, 1000);
}

// ---------------------------------------------------------------- buttons

TEST(RateAnalysis, BouncesAreFastPressesAfterARelease) {
    const struct {
        double gapMs;
        int threshold;
        uint64_t bounces;
    } cases[] = {
        {8, 30, 1},  {29.9, 30, 1}, {30, 30, 0},  {150, 30, 0}, {0.5, 1, 1},
        {1, 1, 0},   {199, 200, 1}, {5, 0, 0},  // threshold clamped to 1 ms
        {250, 500, 0},                          // clamped to 200 ms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gapMs);
        RateAnalysis analysis(kFrequency);
        analysis.SetBounceThresholdMs(c.threshold);
        Feeder feed{analysis};
        feed.At(0, kRiLeftDown);
        feed.At(50, kRiLeftUp);
        feed.At(50 + c.gapMs, kRiLeftDown);
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
        EXPECT_EQ(f.buttons[0].presses, 2u);
        EXPECT_EQ(f.buttons[0].bounces, c.bounces);
        if (c.bounces) {
            EXPECT_NEAR(f.buttons[0].shortestGapMs, c.gapMs, 1e-6);
        }
    }
}

TEST(RateAnalysis, ButtonsAreKeptApartWithTheirShortestGap) {
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    feed.At(0, kRiRightDown);  // a first press has no release before it
    feed.At(10, kRiRightUp | kRiX2Down);
    feed.At(22, kRiRightDown);  // 12 ms
    feed.At(40, kRiRightUp | kRiX2Up);
    feed.At(46, kRiRightDown);  // 6 ms
    feed.At(60, kRiRightUp);
    feed.At(70, kRiRightDown | kRiRightUp);  // pressed and released in one report
    feed.At(80, kRiMiddleDown);
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
    EXPECT_EQ(f.buttons[1].presses, 4u);
    EXPECT_EQ(f.buttons[1].bounces, 3u);
    EXPECT_NEAR(f.buttons[1].shortestGapMs, 6.0, 1e-6);
    EXPECT_EQ(f.buttons[4].presses, 1u);
    EXPECT_EQ(f.buttons[2].presses, 1u);
    EXPECT_EQ(f.buttons[0].presses, 0u);
    EXPECT_EQ(f.buttons[2].bounces + f.buttons[4].bounces, 0u);
}

TEST(RateAnalysis, ReleaseAndPressInOneReportIsABounceOfNoGap) {
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    feed.At(0, kRiLeftDown);
    feed.At(40, kRiLeftDown | kRiLeftUp);  // held: released, then pressed again
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
    EXPECT_EQ(f.buttons[0].presses, 2u);
    EXPECT_EQ(f.buttons[0].bounces, 1u);
    EXPECT_EQ(f.buttons[0].shortestGapMs, 0.0);
}

// ---------------------------------------------------------------- wheel

TEST(RateAnalysis, WheelNotchesCarryRemaindersAndCountReversals) {
    struct Step {
        int16_t amount;
        double afterMs;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        uint64_t up, down, reversals;
    } cases[] = {
        {"whole notches", {{120, 10}, {240, 10}, {-120, 300}}, 3, 1, 0},
        {"30 units four times", {{30, 5}, {30, 5}, {30, 5}, {30, 5}}, 1, 0, 0},
        {"30 units seven times", {{30, 5}, {30, 5}, {30, 5}, {30, 5}, {30, 5}, {30, 5}, {30, 5}}, 1, 0, 0},
        {"down in eighths", {{-15, 1}, {-15, 1}, {-15, 1}, {-15, 1}, {-15, 1}, {-15, 1}, {-15, 1}, {-15, 1}}, 0, 1, 0},
        {"flip within 200 ms", {{120, 10}, {-120, 50}}, 1, 1, 1},
        {"flip at 200 ms", {{120, 10}, {-120, 200}}, 1, 1, 1},
        {"flip after 200 ms", {{120, 10}, {-120, 201}}, 1, 1, 0},
        {"a part-notch does not cancel the other way", {{60, 10}, {-240, 20}}, 0, 2, 1},
        {"encoder chatter", {{120, 5}, {-120, 5}, {120, 5}, {-120, 5}}, 2, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateAnalysis analysis(kFrequency);
        Feeder feed{analysis};
        for (const Step& s : c.steps) feed.At(feed.now + s.afterMs, kRiWheel, s.amount);
        feed.At(feed.now + 1, kRiHWheel, 120);  // the horizontal wheel is not counted
        feed.At(feed.now + 1, 0, 120);          // nor data without the wheel flag
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
        EXPECT_EQ(f.wheelUp, c.up);
        EXPECT_EQ(f.wheelDown, c.down);
        EXPECT_EQ(f.reversals, c.reversals);
    }
}

// ---------------------------------------------------------------- devices

TEST(RateAnalysis, TwoDevicesAreKeptApart) {
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    // A: 1 kHz moving right; B: 125 Hz moving down with a left press.
    for (int i = 0; i < 2000; ++i) {
        feed.device = 0xA;
        feed.At(i * 1.0, 0, 0, 1, 0);
        if (i % 8 == 4) {
            feed.device = 0xB;
            feed.At(i * 1.0 + 0.5, i == 1004 ? kRiLeftDown : 0, 0, 0, 2);
        }
    }
    ASSERT_EQ(analysis.deviceCount(), 2);
    EXPECT_EQ(analysis.deviceHandle(0), 0xAu);
    EXPECT_EQ(analysis.deviceHandle(1), 0xBu);
    EXPECT_EQ(analysis.lastDevice(), 0);
    const int64_t now = Ticks(feed.now);
    const RateFigures a = analysis.Figures(0, now);
    const RateFigures b = analysis.Figures(1, now);
    const RateFigures all = analysis.Figures(RateAnalysis::kAllDevices, now);
    EXPECT_EQ(a.reports, 2000u);
    EXPECT_EQ(b.reports, 250u);
    EXPECT_EQ(all.reports, 2250u);
    EXPECT_EQ(a.nominalHz, 1000);
    EXPECT_EQ(b.nominalHz, 125);
    EXPECT_NEAR(a.medianMs, 1.0, 1e-9);
    EXPECT_NEAR(b.medianMs, 8.0, 1e-9);
    EXPECT_EQ(a.sumX, 2000);
    EXPECT_EQ(a.sumY, 0);
    EXPECT_EQ(b.sumX, 0);
    EXPECT_EQ(b.sumY, 500);
    EXPECT_EQ(all.sumX, 2000);
    EXPECT_EQ(all.sumY, 500);
    EXPECT_EQ(a.buttons[0].presses, 0u);
    EXPECT_EQ(b.buttons[0].presses, 1u);
    EXPECT_DOUBLE_EQ(a.liveHz, 1000);
    EXPECT_DOUBLE_EQ(b.liveHz, 125);
    // The plot of one device sees only its own reports and intervals.
    int seen = 0;
    analysis.ForEachReport(1, Ticks(1000), [&](const RawReport& r, double interval) {
        EXPECT_EQ(r.device, 0xBu);
        if (seen++ > 0) {
            EXPECT_NEAR(interval, 8.0, 1e-9);
        }
    });
    EXPECT_EQ(seen, 125);
}

TEST(RateAnalysis, DevicesBeyondTheLastSlotShareIt) {
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    for (int d = 0; d < kMaxDevices + 4; ++d) {
        feed.device = 100 + d;
        feed.At(d);
    }
    EXPECT_EQ(analysis.deviceCount(), kMaxDevices);
    EXPECT_EQ(analysis.Figures(kMaxDevices - 1, Ticks(feed.now)).reports, 5u);
    EXPECT_EQ(analysis.lastDevice(), kMaxDevices - 1);
}

TEST(RateAnalysis, MotionSumsAreExactAndAbsoluteMovesAreNotMotion) {
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    for (int i = 0; i < 3; ++i) feed.At(i, 0, 0, INT32_MAX, INT32_MIN);
    RawReport absolute;
    absolute.ticks = Ticks(10);
    absolute.device = feed.device;
    absolute.x = absolute.y = 30000;
    absolute.absolute = true;
    analysis.Add(absolute);
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(10));
    EXPECT_EQ(f.sumX, 3 * int64_t{INT32_MAX});
    EXPECT_EQ(f.sumY, 3 * int64_t{INT32_MIN});
    EXPECT_EQ(f.reports, 4u);
}

// ---------------------------------------------------------------- ring

TEST(RateAnalysis, RingKeepsTheNewestReportsInOrder) {
    RateAnalysis analysis(kFrequency, 8);
    Feeder feed{analysis};
    for (int i = 0; i < 20; ++i) feed.At(i, 0, 0, i);
    std::vector<int32_t> kept;
    analysis.ForEachReport(RateAnalysis::kAllDevices, 0, [&](const RawReport& r, double) { kept.push_back(r.x); });
    EXPECT_EQ(kept, (std::vector<int32_t>{12, 13, 14, 15, 16, 17, 18, 19}));
    kept.clear();
    analysis.ForEachReport(RateAnalysis::kAllDevices, Ticks(17), [&](const RawReport& r, double) { kept.push_back(r.x); });
    EXPECT_EQ(kept, (std::vector<int32_t>{17, 18, 19}));
    // The statistics are not limited by the ring.
    EXPECT_EQ(analysis.Figures(RateAnalysis::kAllDevices, Ticks(19)).reports, 20u);
    EXPECT_EQ(analysis.Figures(RateAnalysis::kAllDevices, Ticks(19)).sumX, 190);
}

TEST(RateAnalysis, RecentReportsSpanSixtySeconds) {
    RateAnalysis analysis(kFrequency, 1000);
    Feeder feed{analysis};
    feed.Steady(100, 1000.0);  // 100 s at 1 Hz
    const std::vector<RawReport> recent = analysis.RecentReports(RateAnalysis::kAllDevices);
    ASSERT_EQ(recent.size(), 61u);
    EXPECT_EQ(recent.front().ticks, Ticks(39000));
    // The last second's count falls to 0 when the reports stop.
    EXPECT_DOUBLE_EQ(analysis.Figures(RateAnalysis::kAllDevices, Ticks(99000)).liveHz, 1);
    EXPECT_DOUBLE_EQ(analysis.Figures(RateAnalysis::kAllDevices, Ticks(101000)).liveHz, 0);
}

TEST(RateAnalysis, ResetForgetsEverythingButTheThreshold) {
    RateAnalysis analysis(kFrequency);
    analysis.SetBounceThresholdMs(50);
    Feeder feed{analysis};
    feed.Steady(300, 1.0);
    analysis.Reset();
    EXPECT_TRUE(analysis.empty());
    EXPECT_EQ(analysis.deviceCount(), 0);
    EXPECT_EQ(analysis.bounceThresholdMs(), 50);
    feed.now = 5000;
    feed.At(5000, kRiLeftUp);
    feed.At(5040, kRiLeftDown);  // 40 ms: a bounce at 50 ms, not at 30
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(5040));
    EXPECT_EQ(f.reports, 2u);
    EXPECT_EQ(f.buttons[0].bounces, 1u);
}

}  // namespace
}  // namespace mouse_tester
