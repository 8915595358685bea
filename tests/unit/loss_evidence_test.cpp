// Loss judged by the counts a report carries and by the beat of the empty
// polls: a mouse modelled as it works (a hand's strokes, a sensor taking
// frames on its own clock, a controller polled on another, a link, a reader
// stamping reads), written as a log and loaded as /load loads it. Times are
// the log's ticks, passed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "rate_diagnostics.h"
#include "rate_log.h"
#include "test_files.h"

namespace mouse_tester {
namespace {

struct Report {
    double ms;
    int32_t x, y;
};

enum class Fault { None, Lose, Skip, Repeat, FakeDouble, FakeSplit };

// How the host reads: each report at once; after a wake-up latency (60 us on
// average, and 2 % of reads 0.1 to 1 ms late, taking what has arrived);
// every millisecond or so, all that has arrived under one stamp; or at once
// but held 16 ms every 100 ms.
enum class Reader { Exact, Late, Batched, Stalls };

struct Mouse {
    int pollHz = 1000;
    double frameRatio = 0;   // frames a poll; 0: one frame locked to each poll
    double strokeCounts = 3000, strokeMs = 250, pauseMs = 300;
    int strokes = 24;
    Fault fault = Fault::None;
    int faultEvery = 0;      // every Nth report with motion (Lose, Repeat at 0: all)
    double lateMs = 0;       // one report read this late, a second into the log
    Reader reader = Reader::Exact;
};

// A fixed sequence in [0, 1): the same on every machine.
struct Random {
    uint64_t state = 0x9E3779B97F4A7C15u;
    double operator()() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

// The reports (read in time order, 17 us after their polls with Exact)
// stamped as `reader` reads them.
std::vector<Report> Read(std::vector<Report> arrived, Reader reader) {
    Random random;
    std::vector<Report> out;
    size_t i = 0;
    double readAt = reader == Reader::Batched && !arrived.empty() ? arrived.front().ms + random() : 0, free = 0;
    while (i < arrived.size()) {
        if (reader == Reader::Batched) {
            readAt += 1.0 + 0.2 * (random() - 0.5);
        } else {
            readAt = std::max(arrived[i].ms, free);
            if (reader == Reader::Late) {
                readAt -= 0.06 * std::log(1 - random());
                if (random() < 0.02) readAt += 0.1 + 0.9 * random();
            } else if (reader == Reader::Stalls && std::fmod(readAt, 100.0) < 16.0) {
                readAt += 16.0 - std::fmod(readAt, 100.0);
            }
        }
        for (; i < arrived.size() && arrived[i].ms <= readAt; ++i) out.push_back({readAt, arrived[i].x, arrived[i].y});
        free = readAt + 0.003;
    }
    return out;
}

// Minimum-jerk position along a stroke, 0 to 1.
double MinJerk(double u) { return u * u * u * (10 - 15 * u + 6 * u * u); }

// The hand's position in counts at `ms`: strokes out and back along a
// diagonal, with pauses between.
double Position(const Mouse& m, double ms) {
    const double cycle = m.strokeMs + m.pauseMs;
    const int n = static_cast<int>(ms / cycle);
    if (n >= m.strokes) return (m.strokes % 2) * m.strokeCounts;
    const double u = std::min(1.0, (ms - n * cycle) / m.strokeMs);
    const double base = (n % 2) * m.strokeCounts;
    return base + (n % 2 ? -1 : 1) * m.strokeCounts * MinJerk(u);
}

// The reports as the host reads them, in time order.
std::vector<Report> Reports(const Mouse& m) {
    const double pollMs = 1000.0 / m.pollHz;
    const double end = m.strokes * (m.strokeMs + m.pauseMs);
    // The sensor's frames, free-running 50 ppm fast, or one 60 us before each poll.
    const double frameMs = m.frameRatio > 0 ? pollMs / m.frameRatio * (1 - 50e-6) : pollMs;
    double frameAt = m.frameRatio > 0 ? 0.37 * frameMs : pollMs - 0.06;
    double lastFramePos = 0, sentX = 0;
    int64_t pendX = 0;
    std::vector<Report> out;
    int moving = 0;
    bool repeatNext = false;
    Report repeatOf{};
    for (int64_t n = 1;; ++n) {
        const double poll = n * pollMs * (1 + 30e-6);
        if (poll > end + 200) break;
        // Frames finished 20 us before the poll go with it.
        while (frameAt <= poll - 0.02) {
            const double p = Position(m, frameAt);
            pendX += static_cast<int64_t>(std::floor(p)) - static_cast<int64_t>(std::floor(lastFramePos));
            lastFramePos = p;
            frameAt += frameMs;
        }
        const double readAt = poll + 0.017;
        if (repeatNext) {
            out.push_back({readAt, repeatOf.x, repeatOf.y});
            repeatNext = false;
            continue;  // this poll's counts wait for the next
        }
        // A 4 kHz mouse: samples at odd polls, and sends each sample twice,
        // or half of it (rounded down, on each axis) and then the rest.
        if ((m.fault == Fault::FakeDouble || m.fault == Fault::FakeSplit) && n % 2 == 0) continue;
        if (pendX == 0) continue;
        const int32_t x = static_cast<int32_t>(pendX);
        const int32_t y = static_cast<int32_t>(std::lround((sentX + pendX) * 0.4) - std::lround(sentX * 0.4));
        sentX += static_cast<double>(pendX);
        pendX = 0;
        ++moving;
        const bool hit = m.faultEvery > 0 && moving % m.faultEvery == 0;
        if (m.fault == Fault::Lose && hit) continue;  // lost on the link, counts and all
        if (m.fault == Fault::Skip && hit && std::abs(x) >= 2) {
            pendX = x;  // the poll skipped: its counts go with the next report
            sentX -= x;
            continue;
        }
        const double late = m.lateMs > 0 && out.size() == static_cast<size_t>(m.pollHz) ? m.lateMs : 0;
        if (m.fault == Fault::FakeSplit) {
            auto half = [](int32_t c) { return static_cast<int32_t>(std::floor(c / 2.0)); };
            out.push_back({readAt, half(x), half(y)});
            repeatNext = true;
            repeatOf = {readAt, x - half(x), y - half(y)};
            continue;
        }
        out.push_back({readAt + late, x, y});
        if ((m.fault == Fault::Repeat && (m.faultEvery == 0 || hit)) || m.fault == Fault::FakeDouble) {
            repeatNext = true;
            repeatOf = out.back();
        }
    }
    return m.reader == Reader::Exact ? out : Read(out, m.reader);
}

// The log as Save writes it, times scaled by `msPer` (0.001: seconds).
std::string Csv(const std::vector<Report>& reports, double scale = 1.0) {
    std::string s = "model mouse\r\n1600\r\nxCount,yCount,Time (ms),buttonflags\r\n";
    char line[96];
    for (const Report& r : reports) {
        std::snprintf(line, sizeof line, "%d,%d,%.4f,0\r\n", r.x, -r.y, (r.ms - reports.front().ms) * scale);
        s += line;
    }
    return s;
}

struct Judged {
    DiagnosticFigures d;
    std::vector<std::string> broken;
    uint64_t rows = 0;
    std::string rowsLine;
};

Judged JudgeLog(const std::string& csv) {
    LogLoadProgress progress;
    const LoadedLog loaded = LoadCsvLog(testing::TextSource(csv), kDefaultBounceMs, progress);
    Judged j;
    if (loaded.end != LogLoadEnd::Loaded) return j;
    j.d = loaded.analysis->Diagnostics(0);
    for (const unit_verdict::Reason& reason : BrokenRules(j.d.RuleFigures(), DiagnosticRules{})) j.broken.push_back(reason.text);
    const RateFigures f = loaded.analysis->Figures(0, loaded.analysis->lastTicks());
    j.rows = f.reports;
    j.rowsLine = FormatRowsSkippedLine(f);
    return j;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& r : v) s += (s.empty() ? "" : ", ") + r;
    return s.empty() ? "none" : s;
}

// Healthy mice pass at every rate and sensor, and however late a read.
TEST(LossEvidence, HealthyMiceBreakNoRule) {
    const struct {
        const char* name;
        Mouse m;
        FrameClock clock;  // what the empty polls are put down to
    } cases[] = {
        {"1 kHz, a 6-count report read 0.7 ms late", {1000, 0, 1500, 250, 300, 24, Fault::None, 0, 0.7}, FrameClock::None},
        {"1 kHz, sensor at 0.8 x the poll", {1000, 0.8}, FrameClock::Slower},
        {"1 kHz, sensor at 1.25 x the poll", {1000, 1.25}, FrameClock::None},
        {"1 kHz, sensor at 1.5 x the poll", {1000, 1.5}, FrameClock::None},
        {"4 kHz, sensor at 0.75 x the poll", {4000, 0.75, 6000, 200}, FrameClock::Slower},
        {"8 kHz at 12,000 frames a second", {8000, 1.5, 12000, 200}, FrameClock::None},
        {"8 kHz, sensor at 0.8 x the poll", {8000, 0.8, 12000, 200}, FrameClock::Slower},
        {"2 kHz, motion sync", {2000, 0, 5000, 250}, FrameClock::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged j = JudgeLog(Csv(Reports(c.m)));
        EXPECT_TRUE(j.d.loss.judged);
        EXPECT_EQ(Joined(j.broken), "none");
        EXPECT_EQ(j.d.loss.clock, c.clock);
        if (c.clock == FrameClock::Slower) {
            // The frame rate found, within the share of polls a slow hand leaves empty too.
            const double want = c.m.pollHz * c.m.frameRatio;
            EXPECT_NEAR(j.d.loss.frameHz, want, 0.05 * want);
        }
    }
}

// And at every rate, sensor and reader: frames slower than the poll, at
// its own rate, faster, or one locked to each poll, read at once, late, in
// batches or with stalls (the reader taken in turn).
TEST(LossEvidence, HealthyMiceAtEveryRateSensorAndReaderBreakNoRule) {
    const int rates[] = {1000, 2000, 4000, 8000};
    const double ratios[] = {0.8, 1.0, 1.25, 1.5, 2.5, 3.0, 0};
    const Reader readers[] = {Reader::Exact, Reader::Late, Reader::Batched, Reader::Stalls};
    int n = 0;
    for (int hz : rates) {
        for (double ratio : ratios) {
            Mouse m{hz, ratio, 1500.0 * std::sqrt(hz / 1000.0), 200, 250, 12};
            m.reader = readers[n++ % 4];
            SCOPED_TRACE(std::to_string(hz) + " Hz, frames " + std::to_string(ratio) + " a poll, reader " +
                         std::to_string(static_cast<int>(m.reader)));
            const Judged j = JudgeLog(Csv(Reports(m)));
            EXPECT_EQ(Joined(j.broken), "none");
            EXPECT_EQ(j.d.loss.repeated, 0u);
            EXPECT_EQ(j.d.loss.dataHz, 0);
        }
    }
}

// Faulty mice fail, each with a reason of its own.
TEST(LossEvidence, FaultyMiceFailWithTheirReason) {
    const struct {
        const char* name;
        Mouse m;
        const char* reason;    // in the reasons
        const char* orReason;  // or this one
    } cases[] = {
        {"1 kHz losing 1 report in 33", {1000, 1.25, 3000, 250, 300, 24, Fault::Lose, 33}, "% missing reports", "-"},
        // A loss at a fixed period makes a staircase that straight lines
        // take for slower motion: its gaps read as empty polls on no beat.
        {"8 kHz losing 1 report in 20", {8000, 1.5, 12000, 200, 300, 24, Fault::Lose, 20}, "% missing reports",
         "skipped polls"},
        {"2 kHz skipping 1 poll in 40", {2000, 1.5, 5000, 250, 300, 24, Fault::Skip, 40}, "skipped polls", "-"},
        {"1 kHz repeating every report", {1000, 2.5, 3000, 250, 300, 24, Fault::Repeat, 0}, "repeated reports", "-"},
        // Now and then: one report in 50 with motion sent again at the next poll.
        {"1 kHz repeating 2 % of its reports", {1000, 2.5, 3000, 250, 300, 24, Fault::Repeat, 50}, "repeated reports", "-"},
        {"4 kHz repeating 2 %", {4000, 1.5, 6000, 250, 300, 24, Fault::Repeat, 50}, "repeated reports", "-"},
        {"8 kHz repeating 2 %", {8000, 3.0, 12000, 200, 300, 24, Fault::Repeat, 50}, "repeated reports", "-"},
        {"a fake 8 kHz: a 4 kHz mouse sending each report twice", {8000, 0.625, 12000, 200, 300, 24, Fault::FakeDouble},
         "repeated reports", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged j = JudgeLog(Csv(Reports(c.m)));
        const std::string reasons = Joined(j.broken);
        EXPECT_TRUE(reasons.find(c.reason) != std::string::npos || reasons.find(c.orReason) != std::string::npos) << reasons;
        if (c.m.fault == Fault::FakeDouble) {
            EXPECT_EQ(j.d.loss.dataHz, 4000);
        }
    }
}

// A fake 8 kHz mouse, a 4 kHz one behind an 8 kHz poll, that splits each
// sample over two polls (no report repeated, none lost) shows its data rate
// (sending each sample twice is a repeat: FaultyMiceFailWithTheirReason).
TEST(LossEvidence, AFakeRateThatSplitsItsSamplesShowsItsDataRate) {
    const struct {
        const char* name;
        Mouse m;
    } cases[] = {
        {"a sensor at 1.5 x its own 4 kHz, read at once", {8000, 0.75, 20000, 200, 300, 24, Fault::FakeSplit}},
        {"a sensor at 2.5 x its own 4 kHz, read in batches", {8000, 1.25, 20000, 200, 300, 24, Fault::FakeSplit, 0, 0, Reader::Batched}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeLog(Csv(Reports(c.m))).d.loss.dataHz, 4000);
    }
}

// Too little fast motion, or times that fit no rate: never a pass.
TEST(LossEvidence, SessionsTooThinToJudgeAreNotJudged) {
    Mouse slow{8000, 1.5, 300, 1000, 300, 8, Fault::Lose, 10};
    Mouse fine{1000, 1.25};
    Mouse flicks{1000, 1.5, 4000, 150, 400, 40};  // strokes of 150 ms: the lead-in two thirds of each
    const struct {
        const char* name;
        std::string csv;
        bool judged;
    } cases[] = {
        {"10 % lost, moved slowly", Csv(Reports(slow)), false},
        {"times in microseconds", Csv(Reports(fine), 1000.0), false},
        {"times in seconds", Csv(Reports(fine), 0.001), false},
        {"flicks, all lead-in, count toward the fast motion", Csv(Reports(flicks)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged j = JudgeLog(c.csv);
        EXPECT_EQ(j.d.loss.judged, c.judged);
        EXPECT_EQ(Joined(j.broken), c.judged ? "none" : "loss not judged: move faster for longer");
    }
}

// A loaded log loses no row silently: a clock that steps back starts a new
// stretch, a malformed row is a report lost.
TEST(LossEvidence, LoadedLogsKeepTheirRows) {
    const std::vector<Report> healthy = Reports(Mouse{1000, 1.25});
    std::vector<Report> swapped = healthy, restarted = healthy;
    for (size_t i = 50; i + 1 < swapped.size(); i += 50) std::swap(swapped[i], swapped[i + 1]);
    const double half = restarted[restarted.size() / 2].ms;
    // The second half's clock starts again 2 ms after the log's first row.
    for (size_t i = restarted.size() / 2; i < restarted.size(); ++i) restarted[i].ms -= half - restarted.front().ms - 2;
    std::string malformed = Csv(healthy);
    const size_t at = malformed.find("\r\n", malformed.size() / 2) + 2;
    malformed.insert(at, "12,x,5\r\n");
    const struct {
        const char* name;
        std::string csv;
        uint64_t rows;
        const char* line;
    } cases[] = {
        {"two rows swapped every 50", Csv(swapped), swapped.size(), nullptr},
        {"a clock that restarts", Csv(restarted), restarted.size(),
         "Rows skipped: 0 (the clock stepped back 1 time, each a new stretch)\r\n"},
        {"a malformed row", malformed, healthy.size(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged j = JudgeLog(c.csv);
        EXPECT_EQ(j.rows, c.rows);
        if (c.line != nullptr) {
            EXPECT_EQ(j.rowsLine, c.line);
        }
        EXPECT_EQ(j.d.loss.lost, 0u);
        EXPECT_EQ(j.d.loss.skippedPolls, 0u);
    }
    EXPECT_EQ(JudgeLog(malformed).rowsLine.rfind("Rows skipped: 1 (1 malformed row counted as lost, the first at line ", 0), 0u);
}

// The figures of a log do not depend on the order of its intervals.
// The beat of the empty polls, fed straight to the evidence: strokes at
// 3 counts a poll on an 8 kHz poll, each poll that no frame reached left
// empty, its counts sent with the next report. A steady beat with a few
// bins far off it (a sensor that changes its frame rate for a moment, a
// reader that stalls) is still a frame clock; empty polls at random, as
// many, are skipped polls.
TEST(LossEvidence, TheBeatOfTheEmptyPollsIsReadFromMostOfItsBins) {
    enum class Beat { Steady, SteadyWithAFewBinsOff, Random };
    const struct {
        const char* name;
        Beat beat;
        FrameClock clock;
    } cases[] = {
        {"every fifth poll empty", Beat::Steady, FrameClock::Slower},
        {"every fifth, but every eighth for 1,800 polls", Beat::SteadyWithAFewBinsOff, FrameClock::Slower},
        {"a fifth of the polls empty at random", Beat::Random, FrameClock::Random},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LossEvidence evidence;
        Random random;
        constexpr double kPollMs = 0.125;
        int64_t poll = 0;
        for (int stroke = 0; stroke < 20; ++stroke) {
            int64_t owed = 0;
            bool first = true;  // the first read after the pause starts a new motion
            for (int n = 0; n < 900; ++n, ++poll) {
                const bool off = c.beat == Beat::SteadyWithAFewBinsOff && stroke < 2;
                const bool empty = c.beat == Beat::Random ? random() < 0.2 : poll % (off ? 8 : 5) == 0;
                owed += 3;
                if (empty) continue;
                evidence.Report(static_cast<int32_t>(owed), 0);
                owed = 0;
                evidence.Read(poll * kPollMs, 1, first);
                first = false;
            }
            poll += 2000;  // a pause between strokes
        }
        const LossFigures f = evidence.Figures(6, 8000);
        EXPECT_TRUE(f.judged);
        EXPECT_EQ(f.clock, c.clock);
    }
}

TEST(LossEvidence, HolesDoNotDependOnTheOrderOfTheIntervals) {
    // 4,000 intervals of 1 ms and 2,000 of 2 ms, one way round and the other.
    auto log = [](bool shortFirst) {
        std::vector<Report> r{{0, 10, 0}};
        double ms = 0;
        for (int part = 0; part < 2; ++part) {
            const bool shortPart = (part == 0) == shortFirst;
            for (int i = 0; i < (shortPart ? 4000 : 2000); ++i) r.push_back({ms += shortPart ? 1.0 : 2.0, 10, 0});
        }
        return Csv(r);
    };
    const DiagnosticFigures a = JudgeLog(log(true)).d, b = JudgeLog(log(false)).d;
    EXPECT_EQ(a.holes, b.holes);
    EXPECT_EQ(a.loss.polls, b.loss.polls);
    EXPECT_EQ(a.loss.emptyPolls, b.loss.emptyPolls);
    EXPECT_EQ(a.loss.lost, b.loss.lost);
}

}  // namespace
}  // namespace mouse_tester
