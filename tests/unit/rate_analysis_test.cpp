// The report-rate analysis fed with synthetic timed reports: steady rates and
// jitter, the lead-in and pauses, the nominal rate's boundaries, reads in
// batches and lost reports, button bounces and their recount, wheel notches
// and reversals, devices kept apart, and the ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "rate_analysis.h"
#include "rate_log.h"

namespace mouse_tester {
namespace {

constexpr int64_t kFrequency = 10'000'000;  // a 10 MHz counter: 0.1 us ticks

int64_t Ticks(double ms) { return static_cast<int64_t>(std::llround(ms * kFrequency / 1000.0)); }
double MsOfTicks(int64_t ticks) { return ticks * 1000.0 / kFrequency; }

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

// ---------------------------------------------------------------- batches

// A steady stream of one device read in batches, as the reader does it: a
// read takes the reports that came since the last one and stamps them all
// with its own time, a little after the last of them arrived.
struct BatchedStream {
    RateAnalysis& analysis;
    double periodMs;
    uint32_t random = 2024;

    double Unit() {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) / double(1 << 24);
    }
    // `batch` 0: every read takes 1 to 8 reports.
    void Run(double seconds, int batch, std::vector<int> lostAt = {}) {
        const int total = static_cast<int>(seconds * 1000.0 / periodMs);
        uint32_t pendingLost = 0;
        for (int first = 0; first < total;) {
            const int n = batch > 0 ? batch : 1 + static_cast<int>(Unit() * 8);
            const int last = std::min(first + n, total) - 1;
            // Read 5 to 45 % of a period after the last report arrived.
            const int64_t stamp = Ticks(last * periodMs + periodMs * (0.05 + 0.4 * Unit()));
            for (int k = first; k <= last; ++k) {
                if (std::find(lostAt.begin(), lostAt.end(), k) != lostAt.end()) {
                    ++pendingLost;
                    continue;
                }
                RawReport r;
                r.ticks = stamp;
                r.device = 7;
                r.lostBefore = pendingLost;
                pendingLost = 0;
                analysis.Add(r);
            }
            first = last + 1;
        }
    }
};

TEST(RateAnalysis, BatchedReadsKeepTheRateAndTheMedian) {
    const struct {
        int hz;
        int batch;  // 0: 1 to 8 at random
    } cases[] = {
        {1000, 1}, {1000, 2}, {1000, 3}, {1000, 4}, {1000, 8}, {1000, 0},
        {4000, 1}, {4000, 2}, {4000, 5}, {4000, 8}, {4000, 0},
        {8000, 1}, {8000, 2}, {8000, 6}, {8000, 7}, {8000, 8}, {8000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, batches of " << c.batch);
        RateAnalysis analysis(kFrequency);
        BatchedStream stream{analysis, 1000.0 / c.hz};
        stream.Run(2.0, c.batch);
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, analysis.lastTicks());
        EXPECT_EQ(f.nominalHz, c.hz);
        EXPECT_NEAR(f.medianMs, stream.periodMs, stream.periodMs * 0.02);
        EXPECT_NEAR(f.sessionHz, c.hz, c.hz * 0.02);
        if (c.batch == 1) {
            EXPECT_EQ(f.batched, 0u);
            EXPECT_FALSE(f.estimated);
        } else {
            EXPECT_GT(f.batchedPercent, 50.0);
            EXPECT_TRUE(f.estimated);
        }
    }
}

TEST(RateAnalysis, ABatchAfterAnIdlePauseKeepsThePause) {
    // 1 kHz in reads of 4; the mouse rests for 30 ms (still within motion),
    // then one read takes the two reports after the rest.
    RateAnalysis analysis(kFrequency);
    BatchedStream stream{analysis, 1.0};
    stream.Run(0.5, 4);
    const double last = MsOfTicks(analysis.lastTicks());
    for (int k = 0; k < 2; ++k) {
        RawReport r;
        r.ticks = Ticks(last + 31.2);
        r.device = 7;
        analysis.Add(r);
    }
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, analysis.lastTicks());
    // Spread over the whole 31.2 ms it would read as two intervals of 15.6.
    EXPECT_NEAR(f.maxMs, 30.2, 0.05);
    EXPECT_EQ(f.nominalHz, 1000);
}

TEST(RateAnalysis, ReportsOfOneStampAreABatchPerDevice) {
    // Two mice in every read, one report each: neither device is batched,
    // the two together are.
    RateAnalysis analysis(kFrequency);
    Feeder feed{analysis};
    for (int i = 0; i < 500; ++i) {
        feed.device = 1;
        feed.At(i * 1.0);
        feed.device = 2;
        feed.At(i * 1.0);
    }
    const int64_t now = Ticks(feed.now);
    EXPECT_EQ(analysis.Figures(0, now).batched, 0u);
    EXPECT_EQ(analysis.Figures(1, now).batched, 0u);
    EXPECT_EQ(analysis.Figures(RateAnalysis::kAllDevices, now).batched, 1000u);
    EXPECT_NEAR(analysis.Figures(0, now).medianMs, 1.0, 1e-9);
}

// ---------------------------------------------------------------- lost reports

TEST(RateAnalysis, IntervalsAcrossLostReportsAreLeftOut) {
    const struct {
        const char* name;
        int batch;
        std::vector<int> lostAt;
    } cases[] = {
        {"none", 1, {}},
        {"one among single reads", 1, {500}},
        {"three in a row", 1, {500, 501, 502}},
        {"two apart", 1, {300, 700}},
        {"one within a batch", 4, {501}},
        {"a whole batch", 4, {500, 501, 502, 503}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateAnalysis analysis(kFrequency);
        BatchedStream stream{analysis, 1.0};
        stream.Run(1.0, c.batch, c.lostAt);
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, analysis.lastTicks());
        EXPECT_EQ(f.lost, c.lostAt.size());
        EXPECT_EQ(analysis.lost(), c.lostAt.size());
        // No interval of 2 ms or more: none spans a lost report.
        EXPECT_LT(f.maxMs, 1.5);
        EXPECT_NEAR(f.medianMs, 1.0, 0.02);
    }
}

TEST(RateAnalysis, ALossLeavesOutTheNextIntervalOfEveryDevice) {
    // A reports at even ms, B at odd ms, 2 ms apart each. B's report at
    // 401 ms is lost and A's next report carries the loss: the reader cannot
    // tell whose it was, so each device's next interval is left out.
    RateAnalysis analysis(kFrequency);
    for (int i = 0; i < 300; ++i) {
        RawReport r;
        r.ticks = Ticks(i * 2.0);
        r.device = 0xA;
        r.lostBefore = i == 201 ? 1 : 0;
        analysis.Add(r);
        if (i == 200) continue;
        r.ticks = Ticks(i * 2.0 + 1);
        r.device = 0xB;
        r.lostBefore = 0;
        analysis.Add(r);
    }
    const int64_t now = analysis.lastTicks();
    const RateFigures a = analysis.Figures(0, now), b = analysis.Figures(1, now);
    EXPECT_EQ(a.intervals, 299u - LeadInIntervals(2.0) - 1);
    EXPECT_EQ(b.intervals, 298u - LeadInIntervals(2.0) - 1);
    EXPECT_NEAR(b.maxMs, 2.0, 1e-9);  // not the 4 ms across the loss
    EXPECT_EQ(b.lost, 1u);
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

TEST(RateAnalysis, ANewThresholdRecountsLiveAndLoadedReports) {
    // Presses after releases by these gaps, then thresholds set one after
    // another: each recounts every press so far, as the kept gaps say.
    const double gaps[] = {0.5, 5, 29.9, 30, 45, 150, 199.5, 250};
    std::vector<RawReport> reports;
    double t = 0;
    auto report = [&](double ms, uint16_t flags) {
        RawReport r;
        r.ticks = Ticks(ms);
        r.device = kLogDevice;
        r.buttonFlags = flags;
        reports.push_back(r);
    };
    report(t, kRiLeftDown);
    for (double gap : gaps) {
        t += 300;
        report(t, kRiLeftUp);
        report(t + gap, kRiLeftDown);
    }
    RateAnalysis live(kFrequency);
    for (const RawReport& r : reports) live.Add(r);
    RateAnalysis loaded(kLogFrequency);
    CsvLogReader log([&](const RawReport& r) { loaded.Add(r); });
    const std::string text = FormatCsvLog("mouse", 400, reports, kFrequency);
    log.Feed(text.data(), text.size());
    ASSERT_EQ(log.Finish().rows, reports.size());

    const struct {
        int threshold;
        uint64_t bounces;
    } steps[] = {{1, 1}, {5, 1}, {6, 2}, {30, 3}, {31, 4}, {46, 5}, {200, 7}, {30, 3}, {29, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.threshold);
        for (RateAnalysis* analysis : {&live, &loaded}) {
            analysis->SetBounceThresholdMs(step.threshold);
            const RateFigures f = analysis->Figures(RateAnalysis::kAllDevices, analysis->lastTicks());
            EXPECT_EQ(f.buttons[0].presses, 9u);
            EXPECT_EQ(f.buttons[0].bounces, step.bounces);
            EXPECT_NEAR(f.buttons[0].shortestGapMs, 0.5, 1e-6);
        }
    }
}

TEST(RateAnalysis, TheThresholdAppliesOnlyWhenItsTextIsComplete) {
    // What the box holds when it is completed (Enter, leaving it, the spin
    // control), in turn; keystrokes in between apply nothing.
    const struct {
        const char* text;
        bool applies;
        int ms;  // in force after it, and shown in the box
    } steps[] = {
        {"100", true, 100}, {"100", false, 100}, {"5", true, 5},    {"", false, 5},   {"0", false, 5},
        {"201", false, 5},  {"200", true, 200},  {"1", true, 1},    {"030", true, 30}, {"1x", false, 30},
        {"-5", false, 30},  {"9999", false, 30},
    };
    BounceThresholdEntry entry;
    EXPECT_EQ(entry.ms(), kDefaultBounceMs);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        EXPECT_EQ(entry.Complete(step.text), step.applies);
        EXPECT_EQ(entry.ms(), step.ms);
        EXPECT_EQ(entry.text(), std::to_string(step.ms));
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
        {"an up, then a down 150 ms later: two notches", {{120, 10}, {-120, 150}}, 1, 1, 0},
        {"a turn back after a run: no blip", {{120, 10}, {120, 30}, {-120, 40}, {-120, 30}}, 2, 2, 0},
        {"one notch down inside a run up", {{120, 10}, {120, 30}, {-120, 30}, {120, 30}, {120, 30}}, 4, 1, 1},
        {"the blip at 200 ms on both sides", {{120, 10}, {-120, 200}, {120, 200}}, 2, 1, 1},
        {"a blip after 200 ms is a turn", {{120, 10}, {-120, 201}, {120, 50}}, 2, 1, 0},
        {"a blip followed after 200 ms is a turn", {{120, 10}, {-120, 50}, {120, 201}}, 2, 1, 0},
        {"two notches the other way are a turn", {{120, 10}, {-120, 20}, {-120, 20}, {120, 20}}, 2, 2, 0},
        {"a part-notch blip of a high-resolution wheel", {{30, 5}, {30, 5}, {-30, 5}, {30, 5}, {30, 5}}, 0, 0, 1},
        {"a part-notch does not cancel the other way", {{60, 10}, {-240, 20}}, 0, 2, 0},
        {"encoder chatter", {{120, 5}, {-120, 5}, {120, 5}, {-120, 5}}, 2, 2, 2},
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

// The tilt wheel: RI_MOUSE_HWHEEL, positive to the right, 120 a step; a
// held tilt repeats its report. The vertical wheel's reports are not tilts.
TEST(RateAnalysis, TiltStepsAreCountedEachWay) {
    const struct {
        const char* name;
        std::vector<int16_t> amounts;
        uint64_t left, right;
    } cases[] = {
        {"one each way", {120, -120}, 1, 1},
        {"a tilt held right, repeating", {120, 120, 120, 120}, 0, 4},
        {"two steps in one report", {-240}, 2, 0},
        {"parts of a step add up", {30, 30, 30, 30, 30}, 0, 1},
        {"parts the other way start anew", {60, -60, -60}, 1, 0},
        {"the most one report carries", {-32768}, 273, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateAnalysis analysis(kFrequency);
        Feeder feed{analysis};
        for (int16_t amount : c.amounts) feed.At(feed.now + 10, kRiHWheel, amount);
        feed.At(feed.now + 10, kRiWheel, -120);  // a notch of the vertical wheel
        feed.At(feed.now + 10, 0, 120);          // data without a wheel's flag
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, Ticks(feed.now));
        EXPECT_EQ(f.tiltLeft, c.left);
        EXPECT_EQ(f.tiltRight, c.right);
        EXPECT_EQ(f.wheelDown, 1u);
        EXPECT_EQ(analysis.Figures(0, Ticks(feed.now)).tiltRight, c.right);  // the device's own figures too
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

// The diagnostics judge the intervals that the rate figures take, at the
// spread times; what the capture estimated or lost is left out and counted.
TEST(RateAnalysis, DiagnosticsGetTheCapturesMarks) {
    const struct {
        const char* name;
        int batch;
        std::vector<int> lostAt;
        uint64_t leftOutBeyondTheFigures;  // judged + left out - the figures' intervals (spread times): the lead-in's
        bool allLeftOut;
    } cases[] = {
        {"single reads", 1, {}, 100, false},
        {"batches of four are estimates", 4, {}, 0, true},
        {"the interval after a loss", 1, {500, 501, 502}, 101, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateAnalysis analysis(kFrequency);
        BatchedStream stream{analysis, 1.0};
        stream.Run(1.0, c.batch, c.lostAt);
        // A report after a pause completes the last read, and adds no interval.
        RawReport after;
        after.ticks = analysis.lastTicks() + Ticks(500);
        after.device = 7;
        analysis.Add(after);
        const RateFigures f = analysis.Figures(0, analysis.lastTicks());
        const DiagnosticFigures d = analysis.Diagnostics(0);
        EXPECT_EQ(d.judged == 0, c.allLeftOut);
        EXPECT_EQ(d.judged + d.leftOut, f.intervals + c.leftOutBeyondTheFigures);
        EXPECT_EQ(d.early, 0u);
        EXPECT_EQ(d.holes, 0u);
        EXPECT_EQ(analysis.Diagnostics(RateAnalysis::kAllDevices).judged, d.judged);
    }
}

TEST(RateAnalysis, ResetClearsTheDiagnosticsButKeepsThePassDistance) {
    RateAnalysis analysis(kFrequency);
    analysis.SetPassDistanceInches(2.0);
    Feeder feed{analysis};
    // One pass of 1600 counts over 2 inches: 800 CPI.
    for (int i = 0; i < 160; ++i) feed.At(i, 0, 0, 10, 0);
    feed.At(400);
    ASSERT_EQ(analysis.Diagnostics(0).passes, 1u);
    EXPECT_DOUBLE_EQ(analysis.Diagnostics(0).meanCpi, 800.0);
    analysis.Reset();
    EXPECT_EQ(analysis.Diagnostics(RateAnalysis::kAllDevices).passes, 0u);
    EXPECT_EQ(analysis.Diagnostics(RateAnalysis::kAllDevices).judged, 0u);
    feed.device = 0x2000;  // a device first seen after the reset
    for (int i = 0; i < 100; ++i) feed.At(5000 + i, 0, 0, 0, -20);
    feed.At(5400);
    for (int device : {0, RateAnalysis::kAllDevices}) {
        const DiagnosticFigures d = analysis.Diagnostics(device);
        ASSERT_EQ(d.passes, 1u);
        EXPECT_DOUBLE_EQ(d.meanCpi, 1000.0);
    }
    analysis.ClearPasses();
    EXPECT_EQ(analysis.Diagnostics(0).passes, 0u);
}

TEST(RateAnalysis, ResetForgetsEverythingButTheThreshold) {
    RateAnalysis analysis(kFrequency);
    analysis.SetBounceThresholdMs(50);
    Feeder feed{analysis};
    feed.Steady(300, 1.0);
    RawReport afterLoss;
    afterLoss.ticks = Ticks(301);
    afterLoss.lostBefore = 3;
    analysis.Add(afterLoss);
    ASSERT_EQ(analysis.lost(), 3u);
    analysis.Reset();
    EXPECT_TRUE(analysis.empty());
    EXPECT_EQ(analysis.lost(), 0u);
    EXPECT_EQ(analysis.Figures(RateAnalysis::kAllDevices, 0).lost, 0u);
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
