// Trackmere's verdict on streams from a small model of a sensor moved by a
// hand (tests/unit/support/hand_sensor_model.h): healthy mice at each rate
// pass however they are read, mice that miss polls in fast motion fail, a
// hand too slow to show the rate is asked to move faster, and on steady
// streams the rate figures are what the interval rules always gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hand_sensor_model.h"
#include "mouse_verdict.h"
#include "plot_series.h"
#include "rate_analysis.h"
#include "rate_log.h"
#include "test_files.h"

namespace mouse_tester {
namespace {

using testing::HandModel;
using testing::HandReports;
using testing::Reads;

struct Judged {
    RateFigures rate;
    DiagnosticFigures diagnostics;
    std::string verdict;
};

Judged Judge(const std::vector<RawReport>& reports, int expectedHz) {
    RateAnalysis analysis(testing::kHandTicksPerSecond);
    for (const RawReport& r : reports) analysis.Add(r);
    Judged j;
    j.rate = analysis.Figures(0, analysis.lastTicks());
    j.diagnostics = analysis.Diagnostics(0);
    MouseVerdictInputs in = VerdictInputsFromFigures(j.rate, false);
    DiagnosticVerdictInputs(j.diagnostics, in);
    j.verdict = MouseVerdict(in, {5, false, expectedHz}).Text();
    return j;
}

// The hand's peak speed at each rate, in counts a ms: 1 kHz peaks at 4, an
// 8 kHz mouse at 25 (what a hand does at 800 to 1600 CPI).
double Peak(int hz) { return hz == 1000 ? 4 : hz == 2000 ? 8 : hz == 4000 ? 15 : 25; }

const char* Name(Reads reads) {
    return reads == Reads::OneByOne ? "one by one"
           : reads == Reads::Late   ? "late"
           : reads == Reads::Timer  ? "by a reader that wakes once a millisecond"
                                    : "in batches of 2 to 8";
}

TEST(RateHands, HealthyMicePassWithNoHolesHoweverTheyAreRead) {
    for (int hz : {1000, 2000, 4000, 8000}) {
        for (Reads reads : {Reads::OneByOne, Reads::Late, Reads::Batches}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz read " + Name(reads));
            HandModel m;
            m.pollHz = hz;
            m.peakCountsPerMs = Peak(hz);
            m.reads = reads;
            m.seed = static_cast<uint32_t>(hz) + static_cast<uint32_t>(reads);
            const Judged j = Judge(HandReports(m), hz);
            EXPECT_EQ(j.verdict, "PASS");
            EXPECT_EQ(j.diagnostics.holes, 0u);
            EXPECT_EQ(j.diagnostics.skippedPolls, 0u);
            EXPECT_EQ(j.diagnostics.early, 0u);
            EXPECT_EQ(j.rate.nominalHz, hz);
            EXPECT_TRUE(j.rate.rateReached);
            if (reads != Reads::Batches) {
                EXPECT_GT(j.diagnostics.fast, 1000u);
            }
            if (reads == Reads::Late && hz >= 4000) {
                EXPECT_GT(j.diagnostics.lateReads, 0u);
            }
        }
    }
}

TEST(RateHands, MiceThatMissPollsInFastMotionFail) {
    const struct {
        int hz;
        Reads reads;
        int missEvery;
        bool losesCounts;
    } cases[] = {
        {1000, Reads::OneByOne, 50, false}, {1000, Reads::Late, 50, false},    {1000, Reads::Batches, 50, false},
        {8000, Reads::OneByOne, 50, false}, {8000, Reads::Late, 50, false},    {8000, Reads::Batches, 50, false},
        {8000, Reads::OneByOne, 100, false}, {2000, Reads::OneByOne, 30, true}, {4000, Reads::Late, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz read " + Name(c.reads) + ", a poll missed every " +
                     std::to_string(c.missEvery) + (c.losesCounts ? ", its counts lost" : ""));
        HandModel m;
        m.pollHz = c.hz;
        m.peakCountsPerMs = Peak(c.hz);
        m.reads = c.reads;
        m.missEvery = c.missEvery;
        m.missLosesCounts = c.losesCounts;
        const Judged j = Judge(HandReports(m), c.hz);
        EXPECT_EQ(j.verdict.rfind("FAIL (", 0), 0u) << j.verdict;
        const bool named = j.verdict.find("% missing reports") != std::string::npos ||
                           j.verdict.find("skipped poll") != std::string::npos;
        EXPECT_TRUE(named) << j.verdict;
        // Read in batches, the counts still tell a skipped poll.
        if (!c.losesCounts) {
            EXPECT_GT(j.diagnostics.skippedPolls, 0u);
        }
        if (c.reads == Reads::OneByOne) {
            EXPECT_GT(j.diagnostics.holes, 0u);
        }
        EXPECT_EQ(j.rate.nominalHz, c.hz);
    }
}

// Sensors whose frame rate is no multiple of the polling rate send counts
// that differ from poll to poll (2, 2, 3, 5) with nothing missed; a reader
// that wakes about once a millisecond reads them in batches. Healthy mice
// pass; a mouse that misses polls or loses reports in fast motion fails on
// the reports that the reads' spans miss.
TEST(RateHands, BatchedReadsAreJudgedByTheirSpan) {
    const struct {
        int hz;
        double fps, peak;
        double lose;
        int missEvery;
        double stallEveryMs;
        const char* reason;  // in a FAIL's reasons; null: PASS
    } cases[] = {
        {2000, 7000, 10, 0, 0, 0, nullptr},
        {4000, 5000, 15, 0, 0, 0, nullptr},
        {8000, 10000, 25, 0, 0, 0, nullptr},
        {8000, 0, 25, 0, 0, 0, nullptr},
        {8000, 20000, 25, 0, 0, 250, nullptr},  // the reader stalls 4 ms four times a second
        {8000, 0, 25, 0.10, 0, 0, "% missing reports"},
        {8000, 10000, 25, 0.04, 0, 0, "% missing reports"},
        {4000, 5000, 15, 0.05, 0, 0, "% missing reports"},
        {8000, 0, 25, 0, 40, 0, "skipped polls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz, " + std::to_string(c.fps) + " frames/s, lose " +
                     std::to_string(c.lose) + ", miss every " + std::to_string(c.missEvery));
        HandModel m;
        m.pollHz = c.hz;
        m.framesPerSecond = c.fps;
        m.peakCountsPerMs = c.peak;
        m.loseShare = c.lose;
        m.missEvery = c.missEvery;
        m.reads = Reads::Timer;
        m.stallEveryMs = c.stallEveryMs;
        m.stallMs = 4;
        m.strokes = 8;
        const Judged j = Judge(HandReports(m), c.hz);
        EXPECT_EQ(j.rate.nominalHz, c.hz);
        EXPECT_GT(j.rate.batchedPercent, 50.0);
        if (c.reason == nullptr) {
            EXPECT_EQ(j.verdict, "PASS");
            EXPECT_EQ(j.diagnostics.skippedPolls, 0u);
            EXPECT_EQ(j.diagnostics.missing, 0u);
            EXPECT_GT(j.diagnostics.spanPolls, 1000u);
        } else {
            EXPECT_EQ(j.verdict.rfind("FAIL (", 0), 0u) << j.verdict;
            EXPECT_NE(j.verdict.find(c.reason), std::string::npos) << j.verdict;
            EXPECT_GT(j.diagnostics.missingPercent, kHoleRulePercent);
        }
    }
}

TEST(RateHands, AHandTooSlowToShowTheRateIsAskedToMoveFaster) {
    const struct {
        int hz;
        double peak;  // 1.25 counts a poll at the fastest; a sensor's frames make some polls carry more
        Reads reads;
    } cases[] = {
        {8000, 10, Reads::OneByOne}, {8000, 10, Reads::Batches}, {8000, 5, Reads::Timer}, {4000, 2.5, Reads::Timer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz read " + Name(c.reads));
        HandModel m;
        m.pollHz = c.hz;
        m.peakCountsPerMs = c.peak;
        m.framesPerSecond = c.reads == Reads::Timer ? 12000 : 0;
        m.reads = c.reads;
        const Judged j = Judge(HandReports(m), c.hz);
        // Too little fast motion to judge loss either: never a pass.
        EXPECT_EQ(j.verdict, "FAIL (rate not reached (move faster), loss not judged: move faster for longer)");
        EXPECT_FALSE(j.rate.rateReached);
        EXPECT_EQ(j.diagnostics.holes, 0u);
        EXPECT_EQ(j.diagnostics.skippedPolls, 0u);
        EXPECT_EQ(j.diagnostics.fast, 0u);
        // No rate is named that the mouse may not have.
        const std::string summary = FormatSummary("", j.rate);
        const size_t at = summary.find("Rate: ");
        ASSERT_NE(at, std::string::npos);
        const std::string line = summary.substr(at, summary.find("\r\n", at) - at);
        EXPECT_EQ(line, "Rate: " + std::to_string(std::lround(j.rate.sessionHz)) + " Hz (nominal not reached)");
    }
}

// Steady motion (the middle half of one long stroke, at 0.7 to 1 x its peak
// speed, without the clicks): the reports and the motion are those of
// the stamps, the nominal rate is the nearest to 1000 / the median interval
// as it always was, and the holes and early reports are at most what the
// plain rules (every interval after the lead-in above 1.5 x nominal, below
// 0.5 x) count.
TEST(RateHands, SteadyStreamsKeepTheirFiguresAndOnlyLoseHoles) {
    const struct {
        int hz;
        double countsPerMs;
        Reads reads;
        int missEvery;
    } cases[] = {
        {1000, 6, Reads::OneByOne, 0}, {1000, 0.6, Reads::OneByOne, 0}, {8000, 20, Reads::Late, 0},
        {8000, 5, Reads::Late, 0},     {1000, 6, Reads::OneByOne, 40},  {4000, 12, Reads::Late, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.countsPerMs) + " counts/ms");
        HandModel m;
        m.pollHz = c.hz;
        m.strokes = 1;
        m.strokeMs = 3000;
        m.reads = c.reads;
        m.missEvery = c.missEvery;
        m.peakCountsPerMs = c.countsPerMs;
        std::vector<RawReport> reports = HandReports(m);
        // The stroke's middle half, without the clicks.
        reports.erase(std::remove_if(reports.begin(), reports.end(), [](const RawReport& r) { return r.buttonFlags != 0; }),
                      reports.end());
        const double middle = reports.size() / 4.0;
        reports.erase(reports.begin(), reports.begin() + static_cast<ptrdiff_t>(middle));
        reports.resize(reports.size() - static_cast<size_t>(middle));
        const Judged j = Judge(reports, 0);

        std::vector<double> intervals;
        int64_t sumX = 0;
        for (size_t i = 0; i < reports.size(); ++i) {
            sumX += reports[i].x;
            const double ms = static_cast<double>(reports[i].ticks - reports.front().ticks) / 10'000.0;
            const double previous = i > 0 ? static_cast<double>(reports[i - 1].ticks - reports.front().ticks) / 10'000.0 : 0;
            // Every interval is judged, the lead-in's too.
            if (i > 0) intervals.push_back(ms - previous);
        }
        ASSERT_EQ(j.rate.reports, reports.size());
        EXPECT_EQ(j.rate.sumX, sumX);
        // The nominal rate as the median always gave it.
        EXPECT_EQ(j.rate.nominalHz, NominalRate(1000.0 / j.rate.medianMs));
        const double nominal = 1000.0 / j.rate.nominalHz;
        const auto plainHoles = std::count_if(intervals.begin(), intervals.end(), [&](double v) { return v > 1.5 * nominal; });
        const auto plainEarly = std::count_if(intervals.begin(), intervals.end(), [&](double v) { return v < 0.5 * nominal; });
        EXPECT_LE(j.diagnostics.holes, static_cast<uint64_t>(plainHoles));
        EXPECT_LE(j.diagnostics.early, static_cast<uint64_t>(plainEarly));
        if (c.missEvery > 0 && c.countsPerMs * 1000.0 / c.hz >= 2) {
            EXPECT_GT(j.diagnostics.holes, 0u);
        }
    }
}

// A completed stream's figures do not depend on the order of its intervals:
// 4,000 intervals of 1 ms and 2,000 of 2 ms, either way round.
TEST(RateHands, FiguresOfACompletedStreamDoNotDependOnTheOrder) {
    // From the stream's first report (where the lead-in once took 100 ms of
    // 1 ms intervals one way round and 100 ms of 2 ms ones the other: 1,949
    // holes against 1,997 and 3 left out), and after 200 ms of steady motion.
    for (int leadIn : {0, 200}) {
        SCOPED_TRACE(std::to_string(leadIn) + " reports first");
        auto run = [&](bool longFirst) {
            RateDiagnostics d;
            double ms = 0;
            auto add = [&](int n, double step) {
                for (int i = 0; i < n; ++i) {
                    RawReport r;
                    r.x = 10;
                    d.Add(r, ms += step);
                }
            };
            RawReport first;
            first.x = 10;
            d.Add(first, 0);  // the intervals follow it
            add(leadIn, 1.0);
            if (longFirst) {
                add(2000, 2.0), add(4000, 1.0);
            } else {
                add(4000, 1.0), add(2000, 2.0);
            }
            return d.Figures();
        };
        const DiagnosticFigures a = run(true), b = run(false);
        EXPECT_EQ(a.nominalHz, 1000);
        EXPECT_EQ(a.holes, 2000u);
        EXPECT_EQ(b.holes, 2000u);
        EXPECT_EQ(a.fast, b.fast);
        EXPECT_EQ(a.leftOut, b.leftOut);
        EXPECT_EQ(a.early, b.early);
        EXPECT_EQ(a.skippedPolls, b.skippedPolls);
        EXPECT_EQ(FormatDiagnosticLines(a), FormatDiagnosticLines(b));
    }
}

// ------------------------------------------------------------ the log

std::unique_ptr<RateAnalysis> LoadText(const std::string& csv, double passInches = 0) {
    LogLoadProgress progress;
    LoadedLog loaded = LoadCsvLog(testing::TextSource(csv), kDefaultBounceMs, progress, size_t{1} << 16,
                                  kDefaultRingCapacity, passInches);
    return std::move(loaded.analysis);
}

// Everything the summary says of a device but its name and wheel.
std::string Lines(const RateAnalysis& analysis, int device) {
    const DiagnosticFigures d = analysis.Diagnostics(device);
    const std::string all = FormatSummary("", analysis.Figures(device, analysis.lastTicks()), false, nullptr, &d);
    return all.substr(all.find("Reports: "));
}

// Save CSV writes each report's read stamp, so the reports of one read share
// a time; Open CSV takes rows of one time as one read and spreads them as the
// live analysis did: the figures are those the window showed when it saved.
TEST(RateHands, ASavedLogGivesTheFiguresItWasSavedWith) {
    for (Reads reads : {Reads::OneByOne, Reads::Late, Reads::Batches}) {
        SCOPED_TRACE(Name(reads));
        HandModel m;
        m.pollHz = 8000;
        m.peakCountsPerMs = Peak(8000);
        m.strokes = 8;
        m.reads = reads;
        m.missEvery = 50;
        RateAnalysis live(testing::kHandTicksPerSecond);
        for (const RawReport& r : HandReports(m)) live.Add(r);
        const std::string csv = FormatCsvLog("mouse", 800, live.RecentReports(0), live.frequency());
        const auto loaded = LoadText(csv);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Lines(*loaded, 0), Lines(live, 0));
        EXPECT_GT(live.Diagnostics(0).skippedPolls, 0u);
    }
}

// A cut to a range is the same analysis over fewer rows: cut to the whole
// log it gives the log's figures, its pass distance included, and a loaded
// log keeps the passes of the distance in force when it was opened.
TEST(RateHands, ACutIsTheSameAnalysisOverFewerRows) {
    HandModel m;
    m.strokes = 6;
    m.reads = Reads::Batches;
    RateAnalysis live(testing::kHandTicksPerSecond);
    for (const RawReport& r : HandReports(m)) live.Add(r);
    const auto log = LoadText(FormatCsvLog("mouse", 800, live.RecentReports(0), live.frequency()), 2.0);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->Diagnostics(0).passes, 6u);
    EXPECT_FALSE(log->Diagnostics(0).passCpi.empty());
    const auto whole = CutToRange(*log, ParseTimeRange("0", ""), kDefaultBounceMs);
    EXPECT_EQ(Lines(*whole, RateAnalysis::kAllDevices), Lines(*log, RateAnalysis::kAllDevices));
    EXPECT_EQ(FormatDiagnosticLines(whole->Diagnostics(0)), FormatDiagnosticLines(log->Diagnostics(0)));
    // The same distance again keeps the passes; another starts new ones.
    log->SetPassDistanceInches(2.0);
    EXPECT_EQ(log->Diagnostics(0).passes, 6u);
    log->SetPassDistanceInches(3.0);
    EXPECT_EQ(log->Diagnostics(0).passes, 0u);
}

// All devices is the one device's stream until a second device reports;
// then each report goes to both, and All devices counts them all.
TEST(RateHands, AllDevicesApartOnlyFromASecondDevice) {
    HandModel m;
    m.strokes = 4;
    std::vector<RawReport> reports = HandReports(m);
    RateAnalysis analysis(testing::kHandTicksPerSecond);
    const size_t half = reports.size() / 2;
    for (size_t i = 0; i < half; ++i) analysis.Add(reports[i]);
    EXPECT_EQ(Lines(analysis, RateAnalysis::kAllDevices), Lines(analysis, 0));
    RawReport other = reports[half];
    other.device = 0x2000;
    analysis.Add(other);
    for (size_t i = half; i < reports.size(); ++i) analysis.Add(reports[i]);
    const RateFigures all = analysis.Figures(RateAnalysis::kAllDevices, analysis.lastTicks());
    EXPECT_EQ(all.reports, reports.size() + 1);
    EXPECT_EQ(analysis.Figures(0, analysis.lastTicks()).reports, reports.size());
    EXPECT_EQ(analysis.Figures(1, analysis.lastTicks()).reports, 1u);
}

// Reports lost at the very end of a session, with no report after them to
// say so, are counted from the reader's own count, and not twice when a
// report after them does say so.
TEST(RateHands, ALossAtTheEndIsCounted) {
    RateAnalysis analysis(testing::kHandTicksPerSecond);
    RawReport r;
    r.ticks = 1000;
    analysis.Add(r);
    analysis.NoteReaderLost(3);
    EXPECT_EQ(analysis.Figures(RateAnalysis::kAllDevices, r.ticks).lost, 3u);
    r.ticks = 2000;
    r.lostBefore = 3;
    analysis.Add(r);
    EXPECT_EQ(analysis.Figures(RateAnalysis::kAllDevices, r.ticks).lost, 3u);
    analysis.NoteReaderLost(5);
    EXPECT_EQ(analysis.lost(), 5u);
}

// ------------------------------------------------------------ the e2e logs

// The logs that the end-to-end tests open with /load and /expect-rate, each
// made by the model, and beside each the lines from "Verdict:" on that its
// summary must end with. TRACKMERE_WRITE_HAND_LOGS=1 writes them anew.
struct HandLog {
    const char* name;
    int hz;
    Reads reads;
    int missEvery;
};
constexpr HandLog kHandLogs[] = {
    {"hand-1k-late", 1000, Reads::Late, 0},
    {"hand-8k-batches", 8000, Reads::Batches, 0},
    {"hand-8k-missing", 8000, Reads::OneByOne, 50},
};

using testing::ReadFile;

TEST(RateHands, TheEndToEndLogsAreTheModelsAndGiveTheirLines) {
    const bool write = std::getenv("TRACKMERE_WRITE_HAND_LOGS") != nullptr;
    for (const HandLog& h : kHandLogs) {
        SCOPED_TRACE(h.name);
        HandModel m;
        m.pollHz = h.hz;
        m.peakCountsPerMs = Peak(h.hz);
        m.strokes = 5;
        m.strokeMs = h.hz == 1000 ? 400 : 150;
        m.reads = h.reads;
        m.missEvery = h.missEvery;
        std::vector<RawReport> reports = HandReports(m);
        const std::string csv = FormatCsvLog("Made-up " + std::to_string(h.hz) + " Hz mouse moved by a hand", 800,
                                             reports, testing::kHandTicksPerSecond);
        const auto log = LoadText(csv);
        ASSERT_TRUE(log);
        const RateFigures f = log->Figures(0, log->lastTicks());
        const DiagnosticFigures d = log->Diagnostics(0);
        MouseVerdictInputs in = VerdictInputsFromFigures(f, false);
        DiagnosticVerdictInputs(d, in);
        const unit_verdict::Verdict verdict = MouseVerdict(in, {5, true, h.hz});
        // The log holds the amounts (its buttondata column): /load's summary
        // has no note on its wheel and tilt lines.
        const std::string summary = FormatSummary("log", f, true, &verdict, &d);
        const std::string lines = summary.substr(summary.find("Verdict: "));
        EXPECT_EQ(verdict.passed(), h.missEvery == 0) << lines;
        const std::string base = std::string(PROJECT_SOURCE_DIR) + "/tests/e2e/logs/" + h.name;
        if (write) {
            std::ofstream(base + ".csv", std::ios::binary) << csv;
            std::ofstream(base + ".expected.txt", std::ios::binary) << lines;
        }
        EXPECT_EQ(ReadFile(base + ".csv"), csv);
        EXPECT_EQ(ReadFile(base + ".expected.txt"), lines);
    }
}

}  // namespace
}  // namespace mouse_tester
