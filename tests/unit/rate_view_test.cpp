// What the Report rate window shows: a log cut to a range (the compared log
// with it), the plots' time axis and layers live and for a log, and the
// panels' texts where a figure has nothing to show.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "rate_log.h"
#include "rate_view.h"
#include "test_files.h"
#include "trackmere_resource.h"

namespace mouse_tester {
namespace {

// At a million ticks a second one tick is a microsecond, so a millisecond is 1,000 ticks. `Steady`
// multiplies its period by that same 1,000; change the one and the other must follow.
constexpr int64_t kFrequency = 1'000'000;  // ticks per second

// `count` reports of one device, one every `periodMs`, `counts` right each
// (1: slow motion, which shows no polling rate).
std::unique_ptr<RateAnalysis> Steady(int count, double periodMs, int32_t counts = 1) {
    auto analysis = std::make_unique<RateAnalysis>(kFrequency);
    for (int i = 0; i < count; ++i) {
        RawReport report;
        // The first report sits at tick 1,000,000, not 0, so a range that was measured from tick 0
        // and not from the log's first report would show up here: 250 ms into the log is tick
        // 1,250,000. The cast drops any part of a tick; the periods used here (0.5, 1 and 2 ms)
        // are whole ticks.
        report.ticks = kFrequency + static_cast<int64_t>(i * periodMs * 1000);
        report.device = 7;
        report.x = counts;
        analysis->Add(report);
    }
    return analysis;
}

std::map<int, std::string> ById(const std::vector<ControlText>& texts) {
    std::map<int, std::string> byId;
    // A later text for the same control replaces an earlier one, so the map holds what a panel
    // would show last.
    for (const ControlText& t : texts) byId[t.id] = t.text;
    return byId;
}

// The ends are texts, as a user types them, in milliseconds from the log's start. An empty end
// leaves that side open, and two empty ends mean the whole log.
TimeRange Range(const char* from, const char* to) { return ParseTimeRange(from, to); }

TEST(RateView, ARangeCutsTheLogAndTheComparedLogOnce) {
    RateView view;
    view.ShowLog(Steady(1001, 1.0), "bench log");
    // Both logs last 1,000 ms, 1,001 reports at 1 ms and 2,001 at 0.5 ms. One range therefore
    // falls inside both but must give different counts.
    view.Compare(Steady(2001, 0.5), "other", 30);
    EXPECT_FALSE(view.cut());
    EXPECT_TRUE(view.SetRange(Range("100", "200"), 30));
    EXPECT_TRUE(view.cut());
    // Both ends belong to the range: reports at 100, 101, ... 200 ms are 101. The compared log has
    // two reports per millisecond, so the same range holds 100 / 0.5 + 1 = 201 of them.
    EXPECT_EQ(view.Shown().Figures(RateAnalysis::kAllDevices, view.Shown().lastTicks()).reports, 101u);
    const RateAnalysis* other = view.ComparedShown();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Figures(RateAnalysis::kAllDevices, other->lastTicks()).reports, 201u);
    EXPECT_FALSE(view.SetRange(Range("100", "200"), 30)) << "the same range is not cut again";
    // Clearing both ends is a change of range, so this returns true, and the 1,001 reports come
    // back. A cut must therefore leave the loaded log as it was.
    EXPECT_TRUE(view.SetRange(Range("", ""), 30));
    EXPECT_FALSE(view.cut());
    EXPECT_EQ(view.Shown().Figures(RateAnalysis::kAllDevices, view.Shown().lastTicks()).reports, 1001u);

    // A new log is shown whole; live input has no range at all.
    view.SetRange(Range("100", ""), 30);
    view.ShowLog(Steady(10, 1.0), "next");
    EXPECT_FALSE(view.cut());
    // `cut()` alone could be false while the old start was still remembered; this checks that the
    // range itself is gone, so it can't be applied to the next log.
    EXPECT_FALSE(view.range().hasFrom);
    view.ShowLive(std::make_unique<RateAnalysis>(kFrequency));
    EXPECT_FALSE(view.SetRange(Range("1", "2"), 30));
    view.ClearComparison();
    EXPECT_EQ(view.ComparedShown(), nullptr);
}

// A cut of a loaded log takes every row it asks for, beyond the live ring's
// 524,288 too (a log of 592,974 rows once gave 524,288 rows from 0, and
// none from 0 to 60,000 ms); a log longer than a loaded log keeps says that
// its cut is partial, and from where.
TEST(RateView, ACutOfALongLogUsesAllItsRows) {
    constexpr int kRows = 620'000;  // at 1 kHz: 620 s
    // The header has a title line, a line with 800 and the column names. Row i then has the time i
    // ms, so the rows a range should hold can be worked out from its ends.
    std::string csv = "long log\r\n800\r\nxCount,yCount,Time (ms),buttonflags\r\n";
    for (int i = 0; i < kRows; ++i) csv += "1,0," + std::to_string(i) + ",0\r\n";
    auto load = [&](size_t ringCapacity) {
        LogLoadProgress progress;
        // The ring's capacity is passed in so that a log longer than its ring can be tested with
        // 100,000 rows kept, without a file larger than `kLogRingCapacity`.
        LoadedLog loaded = LoadCsvLog(testing::TextSource(csv), 30, progress, size_t{1} << 16, ringCapacity);
        // `loaded` is a local, but its member isn't moved by a plain return, and a `unique_ptr`
        // can't be copied; hence the explicit move.
        return std::move(loaded.analysis);
    };
    // A ring of 100,000 keeps the newest rows, those from 520,000 to 619,999 ms. From 0 the cut is
    // partial and says where it starts; from 530,000 ms all 90,000 rows asked for are still held,
    // so the same log gives a plain line. With both ends given, 0 to 60,000 ms is 60,001 rows, as
    // both ends count.
    const struct {
        size_t ringCapacity;
        const char *from, *to;
        uint64_t rows;
        const char* rangeLine;
    } cases[] = {
        {kLogRingCapacity, "0", "", kRows, "Range: 0.0 ms to end of the log\r\n"},
        {kLogRingCapacity, "0", "60000", 60'001, "Range: 0.0 ms to 60000.0 ms of the log\r\n"},
        {kLogRingCapacity, "", "1000", 1'001, "Range: start to 1000.0 ms of the log\r\n"},
        {kLogRingCapacity, "600000", "", 20'000, "Range: 600000.0 ms to end of the log\r\n"},
        {100'000, "0", "", 100'000, "Range: 0.0 ms to end of the log (partial: the rows from 520000.0 ms on)\r\n"},
        {100'000, "530000", "", 90'000, "Range: 530000.0 ms to end of the log\r\n"},
    };
    std::map<size_t, RateView> views;  // one load of the log for each capacity
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // The map makes an empty view at the first use of a capacity, and `has()` tells that it
        // still needs its log. The reference keeps later cases on that same view.
        RateView& view = views[c.ringCapacity];
        if (!view.has()) view.ShowLog(load(c.ringCapacity), "long log");
        ASSERT_TRUE(view.has());
        // The cases of one capacity follow each other on one view, so each cut must start from the
        // whole log. After the range up to 1,000 ms, a cut of that cut from 600,000 ms on would
        // find no rows instead of 20,000.
        ASSERT_TRUE(view.SetRange(Range(c.from, c.to), 30));
        EXPECT_EQ(view.Shown().Figures(RateAnalysis::kAllDevices, view.Shown().lastTicks()).reports, c.rows);
        EXPECT_EQ(view.RangeLine(), c.rangeLine);
    }
}

TEST(RateView, PlotsShowTheLastTenSecondsLiveAndTheLogsRange) {
    // The reports end at tick 2,000,000, two seconds on the clock, and `now` is at 50 s. The live
    // layer must still run from 40 s to 50 s: it follows the clock handed in, not the last report.
    const int64_t now = 50 * kFrequency;
    const struct {
        const char* name;
        bool log;
        const char *from, *to;
        // The axis is in seconds and the layers are in ticks, from different origins. Live, the
        // axis counts back from now (-10 to 0); for a log it counts from the first report, so 250
        // ms is 0.25 on the axis and `kFrequency` + 250,000 in the layer. Without a range a log's
        // layer has no bounds at all.
        double fromSeconds, toSeconds;
        int64_t layerFrom, layerTo;
    } cases[] = {
        {"live: the last 10 s up to now", false, "", "", -10, 0, now - 10 * kFrequency, now},
        {"a log: the whole of it", true, "", "", 0, 1.0, INT64_MIN, INT64_MAX},
        {"a log's range", true, "250", "500", 0.25, 0.5, kFrequency + 250'000, kFrequency + 500'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateView view;
        if (c.log) {
            view.ShowLog(Steady(1001, 1.0), "log");
            // For the whole-log case both texts are empty, so this leaves the log uncut, and one
            // path serves both log cases.
            view.SetRange(Range(c.from, c.to), 30);
        } else {
            view.ShowLive(Steady(1001, 1.0));
        }
        const PlotView plot = view.View({1, 2, 1});
        EXPECT_EQ(plot.type, PlotType::Rate);
        EXPECT_EQ(plot.axis, AxisChoice::Log);
        EXPECT_EQ(plot.style, PlotStyle::Lines);
        EXPECT_DOUBLE_EQ(plot.fromSeconds, c.fromSeconds);
        EXPECT_DOUBLE_EQ(plot.toSeconds, c.toSeconds);
        const std::vector<PlotLayer> layers = view.Layers(RateAnalysis::kAllDevices, now);
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0].fromTicks, c.layerFrom);
        EXPECT_EQ(layers[0].toTicks, c.layerTo);
        // The layers carry a nominal interval even for this slow motion of one count a report,
        // which shows no polling rate.
        EXPECT_NEAR(layers[0].nominalMs, 1.0, 1e-9);
    }
    RateView compared;
    compared.ShowLog(Steady(100, 1.0), "log");
    compared.Compare(Steady(3001, 1.0), "longer", 30);
    // The shown log of 100 reports ends at 0.099 s and the compared one of 3,001 at 3.0 s. Taking
    // the end from the shown log alone would cut off most of the other curve.
    EXPECT_DOUBLE_EQ(compared.View({}).toSeconds, 3.0) << "the time axis spans the longer log";
    EXPECT_EQ(compared.Layers(0, 0).size(), 2u);
}

TEST(RateView, FiguresWithNothingToShowSayDash) {
    RateFigures none;
    RateFigures some;
    some.reports = 10;
    some.intervals = 9;
    some.meanMs = 1.0;
    some.nominalHz = 1000;
    some.wheelUp = 2;
    some.buttons[0].presses = 3;
    some.buttons[0].bounces = 1;
    some.buttons[0].shortestGapMs = 4.5;
    some.polling = {PollingFit::Shown, 1000, 10, 9.0};
    // `nominalHz` stays 1000 in this copy, yet the panel must show a dash: the text of the nominal
    // rate depends on the polling fit, not on that number alone.
    RateFigures slow = some;
    slow.polling = {PollingFit::NotReached, 0, 10, 9.0};
    RateFigures unfit = none;  // 9,000 reports in 40 ms, all in a motion's first 100 ms
    unfit.reports = 9000;
    unfit.polling = {PollingFit::NoIntervals, 0, 9000, 40.0};
    const struct {
        const char* name;
        // A reference, so the figures above must outlive the table.
        const RateFigures& f;
        bool log;
        // Each button has three controls in a row. From the first ID, + 2 is the first button's
        // shortest gap, and + 5 is the second button's, which has no bounce in `some`.
        int id;
        std::string text;
    } cases[] = {
        {"no interval: no mean", none, false, IDC_RATE_MEAN, "-"},
        {"no interval: no nominal rate", none, false, IDC_RATE_NOMINAL_HZ, "-"},
        {"no report: no batch share", none, false, IDC_RATE_BATCHED, "-"},
        {"the mean", some, false, IDC_RATE_MEAN, "1.000"},
        {"live wheel", some, false, IDC_RATE_WHEEL_UP, "2"},
        {"a log holds no wheel amounts", some, true, IDC_RATE_WHEEL_UP, "-"},
        {"a log loses no reports", some, true, IDC_RATE_LOST, "-"},
        {"presses", some, false, IDC_RATE_BUTTON_FIRST, "3"},
        {"the shortest bounce gap", some, false, IDC_RATE_BUTTON_FIRST + 2, "4.5"},
        {"no bounce: no gap", some, false, IDC_RATE_BUTTON_FIRST + 5, "-"},
        {"the nominal rate that fast motion showed", some, false, IDC_RATE_NOMINAL_HZ, "1000"},
        {"a hand too slow names no rate", slow, false, IDC_RATE_NOMINAL_HZ, "-"},
        {"a hand too slow: the note says so", slow, false, IDC_RATE_ESTIMATED, "Nominal rate not reached: move faster"},
        {"reports with no polling rate: none", unfit, false, IDC_RATE_NOMINAL_HZ, "none"},
        {"reports with no polling rate: no session rate", unfit, false, IDC_RATE_SESSION_HZ, "-"},
        {"reports with no polling rate: the note", unfit, false, IDC_RATE_ESTIMATED,
         "No polling rate fits (the summary says why)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A control that got no text at all reads as "" from the map. No case expects "", so a
        // missing control fails here too.
        EXPECT_EQ(ById(FigureTexts(c.f, c.log))[c.id], c.text);
    }
}

TEST(RateView, TheComparisonIsEmptyUntilALogIsCompared) {
    RateView view;
    view.ShowLog(Steady(101, 1.0), "log");
    // Taken once, before the comparison, and used again after it: comparing another log must not
    // change the figures of the shown one.
    const RateFigures shown = view.Shown().Figures(RateAnalysis::kAllDevices, view.Shown().lastTicks());
    for (const auto& [id, text] : ById(ComparisonTexts(view, shown))) EXPECT_EQ(text, "") << id;
    // Five counts a report are fast enough to show a polling rate, and 201 reports at 2 ms last
    // 400 ms, well past a motion's first 100 ms. One report every 2 ms is the 500 Hz expected
    // below. The shown log ends at 100 ms, so it gets "none".
    view.Compare(Steady(201, 2.0, 5), "other log", 30);
    auto texts = ById(ComparisonTexts(view, shown));
    EXPECT_EQ(texts[IDC_RATE_COMPARE_THIS], "This log");
    EXPECT_EQ(texts[IDC_RATE_COMPARE_OTHER], "other log");
    EXPECT_EQ(texts[IDC_RATE_COMPARE_FIRST], "101");
    EXPECT_EQ(texts[IDC_RATE_COMPARE_OTHER_FIRST], "201");
    EXPECT_EQ(texts[IDC_RATE_COMPARE_OTHER_FIRST + 2], "500");  // nominal rate: fast motion showed it
    EXPECT_EQ(texts[IDC_RATE_COMPARE_FIRST + 2], "none");  // every interval in the first 100 ms
}

}  // namespace
}  // namespace mouse_tester
