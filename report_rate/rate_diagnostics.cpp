#include "rate_diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "decimal_text.h"
#include "verdict.h"

namespace mouse_tester {

namespace {

// The nominal interval of each rate, worked out once: the diagnostics compare
// every interval with each of them.
struct NominalIntervals {
    std::array<double, kRateClasses> ms{}, longer{}, shorter{};
    std::array<double, kRateClasses - 1> midway{};  // ms of the rate midway between rate k and k + 1
    // The intervals of rate class k: below upper[k], not below lower[k].
    std::array<double, kRateClasses> upper{}, lower{};
    // A long interval and the next n + 1 together at most; a short one and
    // the n + 1 before it at least: a late read.
    std::array<std::array<double, kRateClasses>, 3> madeUpLong{}, madeUpShort{};
    constexpr NominalIntervals() {
        for (size_t k = 0; k < kRateClasses; ++k) {
            ms[k] = 1000.0 / kNominalRates[k];
            if (k + 1 < kRateClasses) midway[k] = 1000.0 / ((kNominalRates[k] + kNominalRates[k + 1]) / 2.0);
            upper[k] = k == 0 ? HUGE_VAL : midway[k - 1];
            lower[k] = k + 1 < kRateClasses ? midway[k] : -HUGE_VAL;
            longer[k] = kHoleFactor * ms[k];
            shorter[k] = kEarlyFactor * ms[k];
            for (size_t n = 0; n < 3; ++n) {
                madeUpLong[n][k] = (static_cast<double>(n) + kLateReadSpan) * ms[k];
                madeUpShort[n][k] = (static_cast<double>(n) + kHoleFactor) * ms[k];
            }
        }
    }
};
constexpr NominalIntervals kNominal;
constexpr double NominalMs(size_t rateClass) { return kNominal.ms[rateClass]; }

int32_t MainCounts(int32_t x, int32_t y) {
    return static_cast<int32_t>(std::min<int64_t>(std::max(std::llabs(int64_t{x}), std::llabs(int64_t{y})), INT32_MAX));
}

// The class of the median of intervals counted by class (nearest rank,
// counted from the shortest interval, i.e. the highest rate): the nominal
// rate of 1000 / median, since the class follows the interval monotonically.
int MedianClassRate(const std::array<uint64_t, kRateClasses>& classes, uint64_t n) {
    const uint64_t rank = (n + 1) / 2;
    if (rank == 0) return 0;
    uint64_t seen = 0;
    for (size_t i = kRateClasses; i-- > 0;) {
        seen += classes[i];
        if (seen >= rank) return kNominalRates[i];
    }
    return kNominalRates[0];
}

// A count for each rate, kept as runs of rates: one more from the run's
// first rate, one less from the rate after its last (the counts wrap and
// unwrap as they are summed).
void AddRun(std::array<uint64_t, kRateClasses + 1>& runs, size_t first, size_t end) {
    ++runs[first];
    --runs[end];
}

uint64_t CountAt(const std::array<uint64_t, kRateClasses + 1>& runs, size_t rateClass) {
    uint64_t n = 0;
    for (size_t i = 0; i <= rateClass; ++i) n += runs[i];
    return n;
}

}  // namespace

size_t RateClassOf(double ms) {
    if (!(ms > 0)) return kRateClasses - 1;
    // 1000 / ms above the rate midway: shorter than its interval.
    size_t i = 0;
    while (i + 1 < kRateClasses && ms < kNominal.midway[i]) ++i;
    return i;
}

int NominalRate(double hz) { return hz > 0 ? kNominalRates[RateClassOf(1000.0 / hz)] : 0; }

RateDiagnostics::RateDiagnostics() = default;

void RateDiagnostics::Clear() {
    const int nominal = fixedNominalHz_;
    const double inches = passInches_;
    *this = RateDiagnostics();
    fixedNominalHz_ = nominal;
    passInches_ = inches;
}

void RateDiagnostics::ClearPasses() {
    const StrokeTotals kept = strokes_;
    strokes_ = StrokeTotals();
    strokes_.judged = kept.judged;
    strokes_.snapped = kept.snapped;
    // The stroke under way began before: it is no pass.
    if (stroke_.moving > 0) stroke_.pass = false;
}

void RateDiagnostics::SetPassDistanceInches(double inches) {
    inches = inches > 0 ? inches : 0;
    if (inches == passInches_) return;
    passInches_ = inches;
    ClearPasses();
}

int RateDiagnostics::NominalHz() const {
    if (fixedNominalHz_ > 0) return fixedNominalHz_;
    return RateReached() ? MedianClassRate(fastClasses_, fastIntervals_ + leadInFast_)
                         : MedianClassRate(allClasses_, allIntervals_);
}

PollingStatus RateDiagnostics::Polling() const {
    PollingStatus s;
    s.reports = reports_;
    s.spanMs = started_ ? lastMs_ - firstMs_ : 0;
    if (reports_ == 0) {
        s.fit = PollingFit::NoReports;
    } else if (allIntervals_ == 0) {
        s.fit = PollingFit::NoIntervals;
    } else if (2 * tooFast_ > allIntervals_) {
        s.fit = PollingFit::TooFast;
    } else if (!RateReached()) {
        s.fit = PollingFit::NotReached;
    } else {
        s.fit = PollingFit::Shown;
        s.nominalHz = NominalHz();
    }
    return s;
}

size_t RateDiagnostics::NominalClass() const {
    const int hz = NominalHz();
    return RateClassOf(hz > 0 ? 1000.0 / hz : 0);
}

void RateDiagnostics::JudgeLong(const Timed* intervals, int count, IntervalTotals& t, bool final) {
    // intervals[0] is judged; up to kLateReach after it may make it up.
    const Timed& a = intervals[0];
    if (!a.judged || !(a.ms > kNominal.longer[kRateClasses - 1])) return;  // long at no rate
    // a and the next 1, 2, 3 together; a run past the last interval there
    // is makes up nothing (infinite), so that each rate takes the same three
    // tests.
    std::array<double, kLateReach> spans;
    if (count == kLateReach + 1) {  // all but at a run's end
        spans[0] = a.ms + intervals[1].ms;
        spans[1] = spans[0] + intervals[2].ms;
        spans[2] = spans[1] + intervals[3].ms;
    } else {
        spans.fill(HUGE_VAL);
        double span = a.ms;
        for (int n = 1; n < count; ++n) spans[static_cast<size_t>(n - 1)] = span += intervals[n].ms;
    }
    const auto& madeUp = kNominal.madeUpLong;
    // Long against the fastest rates, from `first` on.
    size_t first = kRateClasses - 1;
    while (first > 0 && a.ms > kNominal.longer[first - 1]) --first;
    auto late = [&](size_t k) {
        // Longer alone than the longest run that could make it up: not late.
        const bool beyond = count < 2 || a.ms > madeUp[static_cast<size_t>(count - 2)][k];
        return !beyond && (spans[0] <= madeUp[0][k] || spans[1] <= madeUp[1][k] || spans[2] <= madeUp[2][k]);
    };
    // A run that makes it up at a rate makes it up at every slower one (the
    // limits grow as the rate falls): late at the slowest of these rates, up
    // to before `end`, and not at the faster ones.
    size_t end = first;
    while (end < kRateClasses && late(end)) ++end;
    if (end > first) AddRun(t.late, first, end);
    if (end == kRateClasses || !a.fast) return;
    if (count == kLateReach + 1 || final) {
        AddRun(t.holes, end, kRateClasses);
        t.longestFrom[end] = std::max(t.longestFrom[end], a.ms);
    } else {
        AddRun(t.leftOut, end, kRateClasses);  // too near the run's end to tell
    }
}

void RateDiagnostics::AddTimed(const Timed& interval, IntervalTotals& t) {
    if (interval.judged && interval.ms < kNominal.shorter[0]) {
        // It and the 1, 2, 3 before it together; a run past the first
        // interval there is makes up nothing (minus infinity).
        std::array<double, kLateReach> spans;
        const int before = std::min(t.runCount, kLateReach);
        if (before == kLateReach) {  // all but at a run's start
            const Timed* last = t.run.data() + t.runCount - 1;
            spans[0] = interval.ms + last[0].ms;
            spans[1] = spans[0] + last[-1].ms;
            spans[2] = spans[1] + last[-2].ms;
        } else {
            spans.fill(-HUGE_VAL);
            double span = interval.ms;
            for (int n = 1; n <= before; ++n) spans[static_cast<size_t>(n - 1)] = span += t.run[static_cast<size_t>(t.runCount - n)].ms;
        }
        const auto& madeUp = kNominal.madeUpShort;
        // Short against the slowest rates, up to before `end`.
        size_t end = 1;
        while (end < kRateClasses && interval.ms < kNominal.shorter[end]) ++end;
        auto late = [&](size_t k) {
            // The catch-up of reports read late before it (not when even the
            // longest run before it falls short of the least).
            const bool within = before == 0 || spans[static_cast<size_t>(before - 1)] < madeUp[0][k];
            return !within && (spans[0] >= madeUp[0][k] || spans[1] >= madeUp[1][k] || spans[2] >= madeUp[2][k]);
        };
        // The limits fall as the rate grows: late at the fastest of these
        // rates, from `begin` on, and early at the slower ones.
        size_t begin = end;
        while (begin > 0 && late(begin - 1)) --begin;
        if (begin < end) AddRun(t.late, begin, end);
        if (begin > 0) AddRun(before == kLateReach ? t.early : t.leftOut, 0, begin);  // left out: too near the run's start to tell
    }
    if (interval.judged) {
        ++t.judged;
        t.fast += interval.fast;
    }
    if (t.runCount == kLateReach + 1) {
        JudgeLong(t.run.data(), t.runCount, t);
        for (int i = 0; i < kLateReach; ++i) t.run[static_cast<size_t>(i)] = t.run[static_cast<size_t>(i + 1)];
        --t.runCount;
    }
    t.run[static_cast<size_t>(t.runCount++)] = interval;
}

void RateDiagnostics::EndRun(IntervalTotals& t, bool final) {
    for (int i = 0; i < t.runCount; ++i) JudgeLong(t.run.data() + i, t.runCount - i, t, final);
    t.runCount = 0;
}

void RateDiagnostics::Interval(double intervalMs, bool fast, ReportMarks marks) {
    if (marks.afterLost) {
        ++intervals_.leftOutAll;
        EndRun(intervals_);
        return;
    }
    // Every interval of the rate figures, for the nominal rate.
    // Mostly the class of the interval before.
    size_t rateClass = lastClass_;
    if (!(intervalMs < kNominal.upper[rateClass] && !(intervalMs < kNominal.lower[rateClass]))) {
        lastClass_ = rateClass = RateClassOf(intervalMs);
    }
    ++allClasses_[rateClass];
    ++allIntervals_;
    tooFast_ += intervalMs < kTooFastMs;
    if (fast) {
        ++fastClasses_[rateClass];
        ++fastIntervals_;
    }
    if (marks.estimated) {
        ++intervals_.leftOutAll;
        EndRun(intervals_);
        return;
    }
    AddTimed(Timed{intervalMs, fast, true}, intervals_);
}

void RateDiagnostics::Add(const RawReport& report, double ms, ReportMarks marks) {
    // Positions of an absolute device are no motion; they end a steady run.
    const int32_t x = report.absolute ? 0 : report.x;
    const int32_t y = report.absolute ? 0 : report.y;
    const int32_t main = MainCounts(x, y);

    ++reports_;
    const bool alone = marks.readSize <= 1;  // most reads at 1 kHz: no read to keep open
    if (!alone && (marks.readStart || readLeft_ == 0)) {
        // A read begins: its span runs from the read before it.
        readBeforeMs_ = lastMs_;
        readSize_ = readLeft_ = marks.readSize;
        readFast_ = true;
    }
    const bool fast = lastMain_ >= kFastCounts && main >= kFastCounts;
    const bool paused = !started_ || ms - lastMs_ > kPauseMs;
    if (paused) {
        // The first report, or the first after a pause: motion starts here.
        if (!started_) firstMs_ = ms;
        motionStartMs_ = ms;
        EndRun(intervals_, started_);
    } else if (lastMs_ - motionStartMs_ >= kLeadInMs) {
        Interval(ms - lastMs_, fast, marks);
    } else if (marks.estimated || marks.afterLost) {
        EndRun(intervals_);
    } else {
        // The lead-in's intervals are left out of the figures but judged:
        // in fast motion the hand no longer speeds up. In fast motion they
        // show the polling rate as well: a flick may be all lead-in.
        AddTimed(Timed{ms - lastMs_, fast, true}, intervals_);
        if (fast) {
            ++fastClasses_[RateClassOf(ms - lastMs_)];
            ++leadInFast_;
        }
    }
    const bool fastHere = !paused && fast && !marks.afterLost;
    if (alone) {
        if (fastHere) {
            spans_.runMs += ms - lastMs_;
            ++spans_.runReports;
            ++spans_.runReads;
        } else if (spans_.runReads > 0) {
            EndSpanRun(spans_);
        }
    } else {
        readFast_ = readFast_ && fastHere;
        if (--readLeft_ == 0) {
            if (readFast_) {
                spans_.runMs += ms - readBeforeMs_;
                spans_.runReports += readSize_;
                spans_.runBatched += readSize_;
                ++spans_.runReads;
            } else if (spans_.runReads > 0) {
                EndSpanRun(spans_);
            }
        }
    }
    // The counts' evidence of loss: the position at the end of each read.
    evidence_.Report(x, y);
    if (alone) {
        evidence_.Read(ms, 1, paused || report.absolute);
    } else {
        if (marks.readStart || readLeft_ + 1 == readSize_) readPaused_ = false;
        readPaused_ = readPaused_ || paused || report.absolute;
        if (readLeft_ == 0) evidence_.Read(ms, readSize_, readPaused_);
    }
    started_ = true;
    lastMs_ = ms;
    lastMain_ = main;


    const int64_t counts = std::llabs(int64_t{x}) + std::llabs(int64_t{y});
    Clicks(report, ms, counts);
    if (counts > 0) {
        if (stroke_.moving > 0 && ms - lastMotionMs_ > kPauseMs) {
            CloseStroke(stroke_, strokes_);
            stroke_ = Stroke();
        }
        StrokeReport(x, y);
        moved_ = true;
        lastMotionMs_ = ms;
    }
}

void RateDiagnostics::EndSpanRun(SpanTotals& t) {
    // Reads one at a time keep the interval rules.
    if (t.runReads >= kMinSpanReads && 2 * t.runBatched >= t.runReports) {
        for (size_t k = 0; k < kRateClasses; ++k) {
            const double held = std::floor(t.runMs / NominalMs(k) * (1.0 - kPollClockTolerance)) - 1.0;
            const uint64_t polls = held > static_cast<double>(t.runReports) ? static_cast<uint64_t>(held) : t.runReports;
            const uint64_t missing = polls - t.runReports;
            t.polls[k] += polls;
            t.missing[k] += missing;
        }
    }
    t.runMs = 0;
    t.runReports = t.runBatched = t.runReads = 0;
}

DiagnosticFigures RateDiagnostics::Figures() const {
    DiagnosticFigures f;
    f.nominalHz = NominalHz();
    f.rateReached = RateReached();
    IntervalTotals t = intervals_;
    EndRun(t, started_);
    SpanTotals spans = spans_;
    EndSpanRun(spans);
    const size_t k = NominalClass();
    f.polling = Polling();
    f.spanPolls = spans.polls[k];
    f.missing = spans.missing[k];
    if (f.spanPolls > 0) f.missingPercent = 100.0 * static_cast<double>(f.missing) / static_cast<double>(f.spanPolls);
    f.intervals = allIntervals_;
    f.fastIntervals = fastIntervals_;
    f.judged = t.judged;
    f.fast = t.fast;
    f.slow = t.judged - t.fast;
    f.leftOut = t.leftOutAll + CountAt(t.leftOut, k);
    f.holes = CountAt(t.holes, k);
    f.early = CountAt(t.early, k);
    f.lateReads = CountAt(t.late, k);
    for (size_t i = 0; i <= k; ++i) f.longestHoleMs = std::max(f.longestHoleMs, t.longestFrom[i]);
    if (t.fast > 0) f.holesPercent = 100.0 * static_cast<double>(f.holes) / static_cast<double>(t.fast);
    if (t.judged > 0) f.earlyPercent = 100.0 * static_cast<double>(f.early) / static_cast<double>(t.judged);
    f.loss = evidence_.Figures(k, f.polling.fit == PollingFit::Shown ? f.polling.nominalHz : 0);
    // Polls are counted against the polling rate: where fast motion did not
    // show it (or no rate fits the times), loss is not judged.
    f.loss.judged = f.loss.judged && f.polling.fit == PollingFit::Shown;
    // The skipped polls are the empty polls on no frame clock's beat: a
    // report with twice its neighbours' counts is what a sensor beating
    // against the poll sends too.
    f.skippedPolls = f.loss.skippedPolls;

    StrokeTotals totals = strokes_;
    CloseStroke(stroke_, totals);
    f.strokes = totals.judged;
    f.snappedStrokes = totals.snapped;
    if (totals.judged > 0) {
        f.snappedPercent = 100.0 * static_cast<double>(totals.snapped) / static_cast<double>(totals.judged);
    }
    if (totals.judged < kSnapMinStrokes) {
        f.snapping = SnappingVerdict::NotEnoughStrokes;
    } else {
        f.snapping = f.snappedPercent >= 100.0 * kSnapLikelyShare ? SnappingVerdict::Likely : SnappingVerdict::NoSign;
    }

    f.clicks = clicks_;
    for (int i = 0; i < openCount_; ++i) CloseClick(open_[static_cast<size_t>(i)], f.clicks);
    for (const ClickFigures& c : f.clicks) {
        f.allClicks.watched += c.watched;
        f.allClicks.withMotion += c.withMotion;
        f.allClicks.largestCounts = std::max(f.allClicks.largestCounts, c.largestCounts);
    }

    f.passes = totals.passes;
    if (passInches_ > 0 && totals.passes > 0) {
        const size_t kept = static_cast<size_t>(std::min<uint64_t>(totals.passes, kMaxPassesKept));
        for (size_t i = 0; i < kept; ++i) {
            const size_t slot = (totals.passHead + kMaxPassesKept - kept + i) % kMaxPassesKept;
            f.passCpi.push_back(static_cast<double>(totals.passCounts[slot]) / passInches_);
        }
        f.meanCpi = totals.passMean / passInches_;
        const double sd = totals.passes > 1 ? std::sqrt(totals.passM2 / static_cast<double>(totals.passes - 1)) : 0.0;
        f.sdPercent = 100.0 * sd / totals.passMean;
        f.rangePercent = 100.0 * static_cast<double>(totals.passMax - totals.passMin) / totals.passMean;
    }
    return f;
}

}  // namespace mouse_tester
