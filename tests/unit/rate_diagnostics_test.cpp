// The sensor and switch diagnostics fed with made-up report streams that show
// each fault and its absence: holes and early reports, skipped polls, angle
// snapping, motion on click, resolution passes; the summary lines; and the
// two made-up logs of the end-to-end tests read through the CSV reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rate_analysis.h"
#include "rate_diagnostics.h"
#include "rate_log.h"
#include "test_files.h"

namespace mouse_tester {
namespace {

// Times are in milliseconds on a made-up clock. The default members let a case write just {ms, x,
// y} and leave the button flags and the marks clear.
struct Row {
    double ms;
    int32_t x = 0, y = 0;
    uint16_t flags = 0;
    ReportMarks marks{};
};
using Rows = std::vector<Row>;

// Builds a new RateDiagnostics for each call, so no case sees another's state. The nominal rate
// and the pass distance are set before the first report goes in, and the figures are read once
// after the last. With `nominalHz` 0 the rate is found from the reports themselves: the 1 kHz and
// the 8 kHz cases below both run that way and are held to different interval bounds. With `inches`
// 0 no resolution passes are counted.
DiagnosticFigures Diagnose(const Rows& rows, int nominalHz = 0, double inches = 0) {
    RateDiagnostics d;
    d.SetNominalHz(nominalHz);
    d.SetPassDistanceInches(inches);
    for (const Row& row : rows) {
        RawReport r;
        r.x = row.x;
        r.y = row.y;
        r.buttonFlags = row.flags;
        d.Add(r, row.ms, row.marks);
    }
    return d.Figures();
}

// `n` reports every `periodMs` after the last row (or from 0), each moving (x, y).
void Steady(Rows& rows, int n, double periodMs, int32_t x = 10, int32_t y = 0) {
    // Starting one period before zero puts the first row of an empty list at exactly 0 ms. On a
    // list that has rows, the new ones follow the last without a gap, so calls can be chained.
    const double start = rows.empty() ? -periodMs : rows.back().ms;
    for (int i = 1; i <= n; ++i) rows.push_back({start + i * periodMs, x, y});
}

// Drops the rows from `fromMs` up to but not including `toMs`.
void Drop(Rows& rows, double fromMs, double toMs) {
    // Both bounds are lowered by the same slack, so a row that rounding left a hair below a bound
    // is treated as if it stood on it: one at `fromMs` goes, one at `toMs` stays. Drop(r, 501,
    // 505) removes four rows and leaves a single 5 ms interval from 500 to 505.
    std::erase_if(rows, [&](const Row& r) { return r.ms >= fromMs - 1e-9 && r.ms < toMs - 1e-9; });
}

// Moves the rows from `fromMs` on later by `byMs`.
void Shift(Rows& rows, double fromMs, double byMs) {
    // The shifted rows keep their spacing, so just the interval that leads into the first of them
    // grows. `fromMs` is compared with the current times, which earlier shifts may already have
    // moved.
    for (Row& r : rows) r.ms += r.ms >= fromMs - 1e-9 ? byMs : 0;
}

// Finds a row by its current time, so a row that a case has moved must be looked up by its new
// time. The reference is good until rows are inserted or erased. A time that isn't there fails the
// test but doesn't stop it, and hands back the first row, so `rows` must not be empty.
Row& At(Rows& rows, double ms) {
    for (Row& r : rows) {
        if (std::fabs(r.ms - ms) < 1e-9) return r;
    }
    ADD_FAILURE() << "no row at " << ms;
    return rows.front();
}

// 1000 reports at 1 kHz, 10 counts to the right each: t = 0 .. 999 ms. Every
// interval is judged, the 100 ms lead-in's too (the rate figures leave those
// out).
Rows Steady1k() {
    Rows rows;
    Steady(rows, 1000, 1.0);
    return rows;
}
constexpr uint64_t kJudged1k = 999;

// ------------------------------------------------------------ intervals

TEST(RateDiagnostics, HolesAndEarlyReportsCompareTheIntervalItself) {
    const struct {
        const char* name;
        std::function<Rows()> make;
        int nominalHz;
        uint64_t judged, holes, early, leftOut;
        double longestMs;
        uint64_t late = 0;
        uint64_t fast = UINT64_MAX;  // the judged ones unless said
    } cases[] = {
        {"steady 1 kHz", Steady1k, 0, kJudged1k, 0, 0, 0, 0},
        {"a 5 ms hole",
         [] {
             Rows r = Steady1k();
             Drop(r, 501, 505);
             return r;
         },
         0, kJudged1k - 4, 1, 0, 0, 5.0},
        // 1.5 x nominal is not yet a hole; just over it is.
        {"1.5 ms is no hole, 1.51 ms is; 0.5 ms is not early, 0.49 ms is",
         [] {
             Rows r = Steady1k();
             Shift(r, 300, 0.5);
             Shift(r, 600, 0.51);
             r.insert(r.begin() + 701, Row{701.51, 10, 0});  // 0.5 ms after the one before, 0.5 ms before the next
             r.insert(r.begin() + 802, Row{802.5, 10, 0});   // 0.49 ms after, 0.51 ms before
             return r;
         },
         0, kJudged1k + 2, 1, 1, 0, 1.51},
        // One report read late: a long interval that the next makes up; both
        // are late reads.
        {"a late read is neither a hole nor an early report",
         [] {
             Rows r = Steady1k();
             At(r, 400).ms = 400.6;  // 1.6 ms, then 0.4 ms
             At(r, 700).ms = 700.9;  // 1.9 ms, then 0.1 ms
             return r;
         },
         0, kJudged1k, 0, 0, 0, 0, 4},
        // Three reports late by 0.3, 0.6 and 0.9 ms, then one on time.
        {"a run of late reads is made up over the intervals after it",
         [] {
             Rows r = Steady1k();
             At(r, 400).ms = 400.3;
             At(r, 401).ms = 401.6;
             At(r, 402).ms = 402.9;
             return r;
         },
         0, kJudged1k, 0, 0, 0, 0, 1},
        // Late, and a poll missed too: 2.6 ms and 0.4 ms span three polls.
        {"a late read after a missed poll is a hole",
         [] {
             Rows r = Steady1k();
             Drop(r, 400, 401);
             At(r, 401).ms = 401.6;
             return r;
         },
         0, kJudged1k - 1, 1, 0, 0, 2.6, 1},
        // A hand that moves less than a count a poll leaves polls empty.
        {"slow motion leaves polls empty, and is not judged for holes",
         [] {
             Rows r;
             Steady(r, 1000, 1.0, 1);
             Drop(r, 500, 503);
             return r;
         },
         0, kJudged1k - 3, 0, 0, 0, 0, 0, 0},
        {"the ends of a stroke are not judged either",
         [] {
             Rows r = Steady1k();
             At(r, 499).x = 1;  // the report before the gap carries one count
             Drop(r, 500, 502);
             return r;
         },
         0, kJudged1k - 2, 0, 0, 0, 0, 0, kJudged1k - 4},
        {"an early report",
         [] {
             Rows r = Steady1k();
             r.insert(r.begin() + 501, Row{500.3, 10, 0});  // 0.3 ms, then 0.7 ms: one early
             return r;
         },
         0, kJudged1k + 1, 0, 1, 0, 0},
        {"a hole in the lead-in is judged too",
         [] {
             Rows r = Steady1k();
             Drop(r, 51, 56);
             return r;
         },
         0, kJudged1k - 5, 1, 0, 0, 6.0},
        // 150 ms without a report is a pause: a new lead-in follows.
        {"a pause is no hole",
         [] {
             Rows r = Steady1k();
             for (Row& row : r) row.ms += row.ms >= 500 ? 150 : 0;
             return r;
         },
         0, kJudged1k - 1, 0, 0, 0, 0},
        {"an estimated interval is left out",
         [] {
             Rows r = Steady1k();
             Drop(r, 501, 505);
             At(r, 505).marks.estimated = true;
             At(r, 700).marks.estimated = true;
             return r;
         },
         0, kJudged1k - 6, 0, 0, 2, 0},
        {"an interval across lost reports is left out",
         [] {
             Rows r = Steady1k();
             Drop(r, 501, 505);
             At(r, 505).marks.afterLost = true;
             return r;
         },
         0, kJudged1k - 5, 0, 0, 1, 0},
        {"8 kHz jitter of 0.110 and 0.140 ms is neither",
         [] {
             Rows r;
             for (int i = 0; i < 4000; ++i) r.push_back({i * 0.125 + (i % 2 ? -0.015 : 0), 3, 0});
             r.erase(r.begin() + 3000);  // one missing: 0.250 ms
             return r;
         },
         0, 4000 - 1 - 1, 1, 0, 0, 0.25},
        // The caller's nominal rate: at 250 Hz (4 ms) every 1 ms interval is early.
        {"the caller's nominal rate is used", Steady1k, 250, kJudged1k, 0, kJudged1k - 3, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosticFigures f = Diagnose(c.make(), c.nominalHz);
        EXPECT_EQ(f.judged, c.judged);
        EXPECT_EQ(f.holes, c.holes);
        EXPECT_EQ(f.early, c.early);
        EXPECT_EQ(f.leftOut, c.leftOut);
        EXPECT_NEAR(f.longestHoleMs, c.longestMs, 1e-9);
        EXPECT_EQ(f.lateReads, c.late);
        const uint64_t fast = c.fast == UINT64_MAX ? c.judged : c.fast;
        EXPECT_EQ(f.fast, fast);
        EXPECT_NEAR(f.holesPercent, 100.0 * c.holes / std::max<uint64_t>(fast, 1), 1e-9);
    }
}

// ------------------------------------------------------------ skipped polls

// Reads in batches judged by their span, through the analysis as a reader
// gives them (the reports of a read share its stamp): `reads` reads, one
// every `everyMs`, each of `size` reports of `counts` counts, the read at
// `stallAt` taking `stallMs` more and as many more reports as its polls.
struct Reads {
    int reads;
    double everyMs;
    int size;
    int32_t counts = 10;
    int stallAt = -1;
    double stallMs = 0;
};

DiagnosticFigures ReadThrough(const Reads& r) {
    RateAnalysis analysis(10'000'000);
    double ms = 0;
    for (int i = 0; i < r.reads; ++i) {
        int size = r.size;
        ms += r.everyMs;
        if (i == r.stallAt) {
            ms += r.stallMs;
            size += static_cast<int>(std::lround(r.stallMs / r.everyMs * r.size));
        }
        for (int k = 0; k < size; ++k) {
            RawReport report;
            report.ticks = static_cast<int64_t>(std::llround(ms * 10'000));
            report.device = 7;
            report.x = r.counts;
            analysis.Add(report);
        }
    }
    return analysis.Diagnostics(0);
}

TEST(RateDiagnostics, BatchedReadsAreJudgedByTheirSpan) {
    const struct {
        const char* name;
        Reads reads;
        uint64_t missing;
        double percent;
        uint64_t polls;  // the spans' polls at the nominal rate
    } cases[] = {
        // 8 kHz read once a millisecond: 8 polls a read. The first read
        // starts the stream (no interval), so a run holds the 299 after it,
        // 299 ms: floor(299 x 8 x 0.999) - 1 = 2388 polls (one left for the
        // phase at either end, 0.1 % for the clock), at least its reports.
        {"every poll read", {300, 1.0, 8}, 0, 0, 299 * 8},
        {"a report short in every read", {300, 1.0, 7}, 2388 - 299 * 7, 100.0 * (2388 - 299 * 7) / 2388, 2388},
        {"a reader that stalls 4 ms takes the polls of the stall", {300, 1.0, 8, 10, 100, 4.0}, 0, 0, 299 * 8 + 32},
        {"two reads are too few to judge", {3, 1.0, 7}, 0, 0, 0},
        {"reads one at a time keep the interval rules", {300, 2.0, 1}, 0, 0, 0},
        {"slow motion is not judged", {300, 1.0, 4, 1}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosticFigures f = ReadThrough(c.reads);
        EXPECT_EQ(f.missing, c.missing);
        EXPECT_NEAR(f.missingPercent, c.percent, 1e-9);
        EXPECT_EQ(f.spanPolls, c.polls);
    }
}

TEST(RateDiagnostics, SkippedPollIsAMissingReportMadeUpInTheNext) {
    // The report at `ms` is dropped and its counts arrive with the next one.
    auto skip = [](Rows& r, double ms) {
        Row& next = At(r, ms + 1);
        const Row& gone = At(r, ms);
        next.x += gone.x;
        next.y += gone.y;
        Drop(r, ms, ms + 1);
    };
    const struct {
        const char* name;
        std::function<Rows()> make;
        uint64_t skipped, holes;
    } cases[] = {
        {"steady motion", Steady1k, 0, 0},
        // A poll left empty whose motion comes with the next report is what
        // a sensor beating against the poll sends too: a few are no fault.
        {"one skipped poll",
         [&] {
             Rows r = Steady1k();
             skip(r, 500);
             return r;
         },
         0, 1},
        {"three, downward on y",
         [&] {
             Rows r;
             Steady(r, 1000, 1.0, 1, -7);
             for (double ms : {300.0, 500.0, 800.0}) skip(r, ms);
             return r;
         },
         0, 3},
        // Many, at random: on no frame clock's beat.
        {"eighty at random in eight seconds",
         [&] {
             Rows r;
             Steady(r, 8000, 1.0);
             for (int i = 0; i < 80; ++i) skip(r, 50 + 97.0 * i + (i * 37 % 41));
             return r;
         },
         80, 80},
        // A sensor at 0.8 times the poll: every fifth poll empty, each
        // report one frame: a steady beat, no skipped poll.
        {"every fifth poll empty, on a frame clock's beat",
         [&] {
             Rows r;
             Steady(r, 8000, 1.0, 12);
             for (int i = 1; i < 1600; ++i) Drop(r, 5.0 * i, 5.0 * i + 1);
             return r;
         },
         0, 1599},
        {"a hole whose counts are lost is not one",
         [] {
             Rows r = Steady1k();
             Drop(r, 500, 501);
             return r;
         },
         0, 1},
        {"doubled counts at the nominal interval are not one",
         [] {
             Rows r = Steady1k();
             At(r, 500).x = 20;
             return r;
         },
         0, 0},
        {"unsteady motion around it is not steady",
         [&] {
             Rows r = Steady1k();
             skip(r, 500);
             At(r, 498).x = 0;
             return r;
         },
         0, 1},
        {"a reversal around it is not steady",
         [&] {
             Rows r = Steady1k();
             skip(r, 500);
             At(r, 503).x = -10;
             return r;
         },
         0, 1},
        // 1.8 x the median of the 8 around: 17 counts against 10 is not enough.
        {"counts below 1.8 x the median",
         [&] {
             Rows r = Steady1k();
             skip(r, 500);
             At(r, 501).x = 17;
             return r;
         },
         0, 1},
        {"a 3 ms interval is not about twice nominal",
         [&] {
             Rows r = Steady1k();
             skip(r, 500);
             Drop(r, 499, 500);
             At(r, 501).x = 30;
             return r;
         },
         0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosticFigures f = Diagnose(c.make());
        EXPECT_EQ(f.skippedPolls, c.skipped);
        EXPECT_EQ(f.holes, c.holes);
    }
}

// ------------------------------------------------------------ angle snapping

enum class Snap { None, Steps, Flat };

// A stroke of `reports` reports at 1 kHz, `counts` per report along x (or y),
// drawn at `degrees` off that axis, after a 300 ms pause. Snap::Steps holds
// the other axis at 0 and lets its motion out every tenth report; Snap::Flat
// drops it altogether.
void AddStroke(Rows& rows, double degrees, Snap snap, bool alongY = false, int reports = 40, int counts = 10) {
    // The pause is what separates one stroke from the next; without it all strokes would run
    // together into one.
    const double start = rows.empty() ? 0 : rows.back().ms + 300;
    const double slope = std::tan(degrees * 3.14159265358979323846 / 180.0);
    int64_t sentAlong = 0, sentAcross = 0;
    for (int i = 1; i <= reports; ++i) {
        const int64_t along = std::llround(static_cast<double>(counts) * i) - sentAlong;
        // Each report sends the rounded total so far less what was already sent, so rounding
        // errors don't build up and motion held back comes out later by itself. At 3 degrees and
        // 10 counts, Snap::Steps sends 5, 5, 6 and 5 counts across at reports 10, 20, 30 and 40.
        int64_t across = std::llround(static_cast<double>(counts) * i * slope) - sentAcross;
        // The last report is let through even if it isn't a tenth one, so the stroke as a whole
        // keeps its true angle. With Snap::Flat nothing is ever sent across, so the stroke ends
        // with a net angle of zero.
        if ((snap == Snap::Steps && i % 10 != 0 && i != reports) || snap == Snap::Flat) across = 0;
        sentAlong += along;
        sentAcross += across;
        const auto a = static_cast<int32_t>(along), b = static_cast<int32_t>(across);
        // Raw y grows downward, so the minus sign makes a stroke along y go up.
        rows.push_back({start + i, alongY ? b : a, alongY ? -a : b});
    }
}

TEST(RateDiagnostics, AngleSnappingComparesTheStrokesAngleWithItsReports) {
    auto strokes = [](int n, double degrees, Snap snap, int snapped = 0, bool alongY = false, int reports = 40,
                      int counts = 10) {
        Rows r;
        // The first `snapped` strokes are stepped and the others follow `snap`, which gives the
        // mixed sets such as two of six.
        for (int i = 0; i < n; ++i) AddStroke(r, degrees, i < snapped ? Snap::Steps : snap, alongY, reports, counts);
        return r;
    };
    // Strokes of `reports` reports of 10 counts along x, each with what
    // `acrossAt(i)` gives on y.
    auto across = [](int n, int reports, int (*acrossAt)(int)) {
        Rows r;
        for (int s = 0; s < n; ++s) {
            const double start = r.empty() ? 0 : r.back().ms + 300;
            // The motion across is given directly, without AddStroke's running totals, so a case
            // can choose a net sum apart from the single reports. With -1 and +1 in turn, 200
            // reports add up to 0 across, like a flat stroke, though no report lies on the axis.
            for (int i = 0; i < reports; ++i) r.push_back({start + i + 1, 10, acrossAt(i)});
        }
        return r;
    };
    // The verdict needs enough judged strokes first: four are refused though all four are snapped.
    // The stroke count is still reported then. The default stroke is 40 x 10 = 400 counts long; 19
    // reports give 190, just under the 200 needed.
    const struct {
        const char* name;
        Rows rows;
        uint64_t judged, snapped;
        SnappingVerdict verdict;
    } cases[] = {
        {"true 3 degree strokes", strokes(6, 3, Snap::None), 6, 0, SnappingVerdict::NoSign},
        {"the same strokes snapped in steps", strokes(6, 3, Snap::Steps), 6, 6, SnappingVerdict::Likely},
        {"the same strokes snapped flat", strokes(6, 3, Snap::Flat), 6, 6, SnappingVerdict::Likely},
        {"true 10 degree strokes upward", strokes(6, 10, Snap::None, 0, true), 6, 0, SnappingVerdict::NoSign},
        {"slow true 3 degree strokes", strokes(6, 3, Snap::None, 0, false, 400, 1), 6, 0, SnappingVerdict::NoSign},
        {"four strokes are not enough", strokes(4, 3, Snap::Steps), 4, 4, SnappingVerdict::NotEnoughStrokes},
        {"strokes under 200 counts are not judged", strokes(6, 3, Snap::Steps, 0, false, 19), 0, 0,
         SnappingVerdict::NotEnoughStrokes},
        {"strokes 30 degrees off the axis are not judged", strokes(6, 30, Snap::Steps), 0, 0,
         SnappingVerdict::NotEnoughStrokes},
        {"two of six snapped is likely", strokes(6, 3, Snap::None, 2), 6, 2, SnappingVerdict::Likely},
        {"one of six snapped is no sign", strokes(6, 3, Snap::None, 1), 6, 1, SnappingVerdict::NoSign},
        // Judged report by report, not on the net sum across.
        {"across +1, -1 on every report is no snapping", across(6, 200, [](int i) { return i % 2 ? 1 : -1; }), 6, 0,
         SnappingVerdict::NoSign},
        {"a slight angle let out in three jumps is snapped",
         across(6, 400, [](int i) { return i % 100 == 99 ? 7 : 0; }), 6, 6, SnappingVerdict::Likely},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosticFigures f = Diagnose(c.rows);
        EXPECT_EQ(f.strokes, c.judged);
        EXPECT_EQ(f.snappedStrokes, c.snapped);
        EXPECT_EQ(f.snapping, c.verdict);
    }
}

// ------------------------------------------------------------ motion on click

TEST(RateDiagnostics, MotionOnClickIsWatchedAfterAQuietSpell) {
    constexpr uint16_t kDown = kRiLeftDown, kUp = kRiLeftUp;
    // 200 ms of motion, the last at 199 ms; then the rows of each case.
    auto after = [](Rows tail) {
        Rows r;
        // A row at 400 ms therefore follows 201 ms of stillness, while one at 349 ms follows 150
        // ms and is too soon.
        Steady(r, 200, 1.0, 1, 0);
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    };
    // `watched` counts presses and releases separately, `withMotion` those followed by motion
    // within their window. `largest` adds up absolute counts on both axes: (2, -1) and then (0, 1)
    // give 2 + 1 + 1 = 4, although the net motion is 2. In the case of the release within the
    // press's window, the motion at 460 ms is 60 ms after the press but 40 ms after the release,
    // so just the release has motion.
    const struct {
        const char* name;
        Rows rows;
        int button;
        uint64_t watched, withMotion;
        int64_t largest;
    } cases[] = {
        {"a still click", after({{400, 0, 0, kDown}, {480, 0, 0, kUp}}), 0, 2, 0, 0},
                // The release comes 60 ms after motion: not watched.
        {"motion 10 ms after the press", after({{400, 0, 0, kDown}, {410, 2, -1}, {420, 0, 1}, {480, 0, 0, kUp}}), 0, 1, 1,
         4},
        {"motion in the press's own report", after({{400, 3, 0, kDown}}), 0, 1, 1, 3},
        {"motion 50 ms after is still in", after({{400, 0, 0, kDown}, {450, 1, 0}}), 0, 1, 1, 1},
        {"motion 51 ms after is not", after({{400, 0, 0, kDown}, {451, 1, 0}}), 0, 1, 0, 0},
        {"a press 150 ms after motion is not watched", after({{349, 0, 0, kDown}, {355, 5, 0}}), 0, 0, 0, 0},
        {"the release within the press's window", after({{400, 0, 0, kDown}, {420, 0, 0, kUp}, {460, 0, 3}}), 0, 2, 1,
         3},
        {"press and release in one report", after({{400, 0, 0, kDown | kUp}, {401, 1, 1}}), 0, 2, 2, 2},
        {"the right button kept apart", after({{400, 0, 0, kRiRightDown}, {405, 6, 0}}), 1, 1, 1, 6},
        // Nothing is known of the time before the first report.
        {"a press in the first report", {{0, 0, 0, kDown}, {300, 0, 0, kUp}, {310, 2, 0}}, 0, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosticFigures f = Diagnose(c.rows);
        const ClickFigures& b = f.clicks[static_cast<size_t>(c.button)];
        EXPECT_EQ(b.watched, c.watched);
        EXPECT_EQ(b.withMotion, c.withMotion);
        EXPECT_EQ(b.largestCounts, c.largest);
        // Each case uses one button, so the total over all buttons must equal that button's count;
        // an event booked twice or under another button would show here.
        EXPECT_EQ(f.allClicks.watched, c.watched);
    }
}

// ------------------------------------------------------------ resolution passes

TEST(RateDiagnostics, ResolutionPassesGiveTheCpiAndItsSpread) {
    constexpr double kInches = 100 / kMmPerInch;
    // A pass of `counts` along x in 100 reports, back and forth, after a pause.
    auto passes = [](std::vector<int> counts) {
        Rows r;
        int sign = 1;
        for (int c : counts) {
            const double start = r.empty() ? 0 : r.back().ms + 500;
            // Each report gets c / 100 counts and the first c % 100 get one more, so the pass adds
            // up exactly: 3150 is 50 reports of 32 and 50 of 31. The single count on y in every
            // seventh report makes the path slightly crooked, as a hand's would be, without
            // changing the printed CPI.
            for (int i = 0; i < 100; ++i) r.push_back({start + i, sign * (c / 100 + (i < c % 100 ? 1 : 0)), i % 7 == 0});
            sign = -sign;
        }
        return r;
    };
    // In the first case the mean is 3145.75 counts, or 799 CPI over 3.937 inches. The range is
    // (3181 - 3118) / 3145.75 = 2.00 %. The standard deviation divides by n - 1: the squared
    // deviations add up to 2168.75, a third of that has the root 26.9, and this is 0.85 % of the
    // mean. Dividing by n would give 0.74 %.
    const struct {
        const char* name;
        Rows rows;
        double inches;
        const char* line;
        size_t listed;
    } cases[] = {
        // 800 CPI over 100 mm is 3150 counts.
        {"four passes at 800 CPI", passes({3150, 3118, 3181, 3134}), kInches,
         "Resolution passes: 4, mean 799 CPI, sd 0.85 %, range 2.00 %", 4},
        {"one pass", passes({3150}), kInches, "Resolution passes: 1, mean 800 CPI, sd 0.00 %, range 0.00 %", 1},
        {"short strokes are no passes", passes({3150, 150, 3150}), kInches,
         "Resolution passes: 2, mean 800 CPI, sd 0.00 %, range 0.00 %", 2},
        {"no distance", passes({3150, 3118}), 0, "Resolution passes: none", 0},
        {"no passes", Rows{}, kInches, "Resolution passes: none", 0},
        {"the list keeps the last 64", passes(std::vector<int>(70, 400)), 1.0,
         "Resolution passes: 70, mean 400 CPI, sd 0.00 %, range 0.00 %", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosticFigures f = Diagnose(c.rows, 0, c.inches);
        const std::string lines = FormatDiagnosticLines(f);
        // The line breaks on both sides make this match a whole line, so extra text at either end
        // fails too. The formatted text is printed on failure.
        EXPECT_NE(lines.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << lines;
        EXPECT_EQ(f.passCpi.size(), c.listed);
    }
    // The list holds each pass's CPI in order; clearing starts a new set.
    RateDiagnostics d;
    d.SetPassDistanceInches(2.0);
    double t = 0;
    for (int counts : {1000, 1600, 1602, 1598}) {
        // No pause has followed the 1000-count stroke yet, so clearing must also discard a stroke
        // still in progress. Otherwise its 500 CPI would show up in the list below.
        if (counts == 1600) d.ClearPasses();
        RawReport r;
        // The same report is added twice, 1 ms apart, so each stroke has its full count; over 2
        // inches, 1600 counts are 800 CPI.
        r.x = counts / 2;
        d.Add(r, t += 500);
        d.Add(r, t += 1);
    }
    // Nothing follows the last stroke, yet its 799 CPI is expected, so Figures has to include a
    // pass that no pause has ended.
    const DiagnosticFigures f = d.Figures();
    EXPECT_EQ(f.passCpi, (std::vector<double>{800, 801, 799}));
    EXPECT_EQ(f.passes, 3u);
    EXPECT_NEAR(f.meanCpi, 800, 1e-9);
}

// ------------------------------------------------------------ summary lines

TEST(RateDiagnostics, SummaryLinesReadAsDocumented) {
    DiagnosticFigures full;
    full.holes = 31;
    full.holesPercent = 31 * 100.0 / 5961;
    full.longestHoleMs = 5;
    full.early = 10;
    full.earlyPercent = 10 * 100.0 / 5961;
    full.skippedPolls = 30;
    full.strokes = 12;
    full.snapping = SnappingVerdict::NoSign;
    full.allClicks = {10, 3, 3};
    full.passes = 4;
    full.passCpi = {790, 800, 805, 797};
    full.meanCpi = 798;
    full.sdPercent = 1.2;
    full.rangePercent = 2.9;
    full.rateReached = true;
    DiagnosticFigures ones;
    ones.rateReached = true;
    ones.holes = 1;
    ones.holesPercent = 100;
    ones.longestHoleMs = 2.5;
    ones.leftOut = 1;
    ones.strokes = 1;
    ones.allClicks = {1, 1, 1};
    DiagnosticFigures many = ones;
    many.leftOut = 7;
    many.snapping = SnappingVerdict::Likely;
    many.strokes = 9;
    const struct {
        const char* name;
        const DiagnosticFigures& f;
        const char* text;
    } cases[] = {
        {"all present", full,
         "Holes: 31 (0.52 %), longest 5.000 ms\r\n"
         "Early reports: 10 (0.17 %)\r\n"
         "Skipped polls: 30\r\n"
         "Angle snapping: no sign of snapping (12 strokes)\r\n"
         "Motion on click: 3 of 10 button events, largest 3 counts\r\n"
         "Resolution passes: 4, mean 798 CPI, sd 1.20 %, range 2.90 %\r\n"},
        // Early reports are counted against a nominal rate: not judged
        // where fast motion did not show it.
        {"nothing", DiagnosticFigures{},
         "Holes: 0 (0.00 %), longest 0.000 ms\r\n"
         "Early reports: not judged (nominal not reached)\r\n"
         "Skipped polls: 0\r\n"
         "Angle snapping: not enough strokes (0 strokes)\r\n"
         "Motion on click: no button events\r\n"
         "Resolution passes: none\r\n"},
        {"singular words", ones,
         "Holes: 1 (100.00 %), longest 2.500 ms, 1 interval left out\r\n"
         "Early reports: 0 (0.00 %)\r\n"
         "Skipped polls: 0\r\n"
         "Angle snapping: not enough strokes (1 stroke)\r\n"
         "Motion on click: 1 of 1 button event, largest 1 count\r\n"
         "Resolution passes: none\r\n"},
        {"intervals left out, snapping likely", many,
         "Holes: 1 (100.00 %), longest 2.500 ms, 7 intervals left out\r\n"
         "Early reports: 0 (0.00 %)\r\n"
         "Skipped polls: 0\r\n"
         "Angle snapping: snapping likely (9 strokes)\r\n"
         "Motion on click: 1 of 1 button event, largest 1 count\r\n"
         "Resolution passes: none\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDiagnosticLines(c.f), c.text);
    }
}

TEST(RateDiagnostics, VerdictRulesNameWhatFails) {
    // Loss by the counts decides; the holes are shown and decide nothing.
    DiagnosticFigures atLimit;
    atLimit.holesPercent = 30.0;
    atLimit.loss.judged = true;
    atLimit.loss.lostPercent = 1.0;
    DiagnosticFigures bad;
    bad.loss.judged = true;
    bad.loss.lostPercent = 1.004;
    bad.loss.skippedPolls = 1;
    bad.allClicks.withMotion = 2;
    DiagnosticFigures thin;
    thin.loss.lostPercent = 3.0;
    thin.loss.skippedPolls = 12;
    DiagnosticFigures repeating;
    repeating.loss.judged = true;
    repeating.loss.repeats = true;
    repeating.loss.repeated = 1700;
    const DiagnosticRules all{true, true, true};
    const struct {
        const char* name;
        const DiagnosticFigures& f;
        DiagnosticRules rules;
        std::vector<std::string> broken;
    } cases[] = {
        {"1 % missing passes, whatever the holes", atLimit, all, {}},
        // 1.004 % reads above the rule's 1 %, not as "1.00".
        {"all three", bad, all, {"missing: 1.004 % missing reports", "skipped: 1 skipped poll", "click-motion: 2 clicks with motion"}},
        {"the defaults leave motion on click out", bad, DiagnosticRules{}, {"missing: 1.004 % missing reports", "skipped: 1 skipped poll"}},
        {"all switched off", bad, DiagnosticRules{false, false, false}, {}},
        {"too little to judge: said, and nothing else of loss", thin, all, {"not-judged: loss not judged: move faster for longer"}},
        {"repeated reports, a fault of their own", repeating, DiagnosticRules{}, {"repeat: 1700 repeated reports"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> broken;  // "code: text"
        for (const unit_verdict::Reason& r : BrokenRules(c.f.RuleFigures(), c.rules)) {
            broken.push_back(std::string(r.code.text()) + ": " + r.text);
        }
        EXPECT_EQ(broken, c.broken);
    }
}

// Millimetres are divided by 25.4, so 12.7 gives 0.5, and a comma is taken as a decimal point.
// Text that isn't a plain number of reasonable length gives 0, the same value that turns
// resolution passes off.
TEST(RateDiagnostics, PassDistanceTextInMillimetresOrInches) {
    const struct {
        const char* text;
        bool inches;
        double expected;
    } cases[] = {
        {"254", false, 10.0},  {"12.7", false, 0.5}, {"3,5", true, 3.5}, {"4", true, 4.0},
        {"", false, 0},        {"0", true, 0},       {"-5", false, 0},   {"1.2.3", true, 0},
        {"10 mm", false, 0},   {".", true, 0},       {"1234567890123", true, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(PassDistanceInches(c.text, c.inches), c.expected, 1e-12) << c.text;
}

// ------------------------------------------------------------ made-up logs

using testing::ReadFile;

// The logs that tests/e2e/diagnostic_logs.py writes, read as /load reads
// them, give the lines written beside them.
TEST(RateDiagnostics, MadeUpLogsGiveTheirExpectedLines) {
    for (const char* name : {"faulty", "clean"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string(PROJECT_SOURCE_DIR) + "/tests/e2e/logs/diagnostics-" + name;
        const std::string csv = ReadFile(base + ".csv");
        ASSERT_FALSE(csv.empty());
        RateDiagnostics d;
        int64_t first = -1;
        CsvLogReader reader([&](const RawReport& r) {
            if (first < 0) first = r.ticks;
            d.Add(r, static_cast<double>(r.ticks - first) * 1000.0 / kLogFrequency);
        });
        reader.Feed(csv.data(), csv.size());
        EXPECT_EQ(reader.Finish().badLines, 0u);
        EXPECT_EQ(FormatDiagnosticLines(d.Figures()), ReadFile(base + ".expected.txt"));

        // /load and /rate: the analysis of the loaded log gives them after
        // the summary's other lines.
        LogLoadProgress progress;
        const LoadedLog loaded = LoadCsvLog(testing::TextSource(csv), kDefaultBounceMs, progress);
        ASSERT_EQ(loaded.end, LogLoadEnd::Loaded);
        const DiagnosticFigures figures = loaded.analysis->Diagnostics(0);
        const std::string summary = FormatSummary(
            "log", loaded.analysis->Figures(0, loaded.analysis->lastTicks()), false, nullptr, &figures);
        const std::string expected = ReadFile(base + ".expected.txt");
        // Then the rows skipped (none), and the tilt line last; these logs
        // (another tool's columns) hold no tilt amounts.
        const std::string judging = FormatJudgingLines(figures) + "Rows skipped: 0\r\n" +
                                    "Tilt wheel: 0 left, 0 right (the log holds no tilt amounts)\r\n";
        ASSERT_GE(summary.size(), expected.size() + judging.size());
        EXPECT_EQ(summary.substr(summary.size() - expected.size() - judging.size()), expected + judging);
        EXPECT_NE(summary.find("\r\nCapture: "), std::string::npos);
        EXPECT_LT(summary.find("\r\nCapture: "), summary.find("\r\nHoles: "));
    }
}

}  // namespace
}  // namespace mouse_tester
