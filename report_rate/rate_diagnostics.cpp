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

std::string Fixed(double value, int decimals) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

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

// Sorts eight values with a fixed network of 19 compare-and-swaps: no
// branches to mispredict, for the skipped polls' median at every report.
void SortEight(std::array<int64_t, 8>& v) {
    static constexpr uint8_t kPairs[19][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6},
                                              {3, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}, {2, 4}, {3, 5},
                                              {1, 4}, {3, 6}, {1, 2}, {3, 4}, {5, 6}};
#pragma GCC unroll 19
    for (const auto& p : kPairs) {
        const int64_t a = v[p[0]], b = v[p[1]];
        v[p[0]] = std::min(a, b);
        v[p[1]] = std::max(a, b);
    }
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

std::string SharePercent(double percent, double limit) {
    int decimals = 2;
    std::string text = Fixed(percent, decimals);
    // Printed as at or below the limit while it is above: more digits.
    while (percent > limit && std::strtod(text.c_str(), nullptr) <= limit && decimals < 9) text = Fixed(percent, ++decimals);
    return text;
}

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

std::string NoFitReason(const PollingStatus& s) {
    using unit_verdict::CountedReason;
    if (s.fit == PollingFit::TooFast) {
        return "most intervals below " + Fixed(kTooFastMs, 4) + " ms, faster than " +
               std::to_string(kNominalRates[kRateClasses - 1]) + " Hz polling";
    }
    if (s.fit != PollingFit::NoIntervals) return {};
    if (s.reports == 1) return "1 report";
    const std::string reports = CountedReason(s.reports, "report", "reports");
    if (!(s.spanMs > 0)) return reports + " read at one time";
    return reports + " in " + Fixed(s.spanMs, 1) + " ms, none " + Fixed(kLeadInMs, 0) + " ms into a motion";
}

std::string PollingText(const PollingStatus& s) {
    switch (s.fit) {
        case PollingFit::Shown: return "nominal " + std::to_string(s.nominalHz) + " Hz";
        case PollingFit::NotReached: return "nominal not reached";
        case PollingFit::NoIntervals:
        case PollingFit::TooFast: return "no polling rate fits: " + NoFitReason(s);
        case PollingFit::NoReports: break;
    }
    return "nominal 0 Hz";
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
    uint8_t kind = 0;
    double interval = 0;
    const bool fast = lastMain_ >= kFastCounts && main >= kFastCounts;
    const bool paused = !started_ || ms - lastMs_ > kPauseMs;
    if (paused) {
        // The first report, or the first after a pause: motion starts here.
        if (!started_) firstMs_ = ms;
        motionStartMs_ = ms;
        ++run_;
        EndRun(intervals_, started_);
    } else if (lastMs_ - motionStartMs_ >= kLeadInMs) {
        interval = ms - lastMs_;
        Interval(interval, fast, marks);
        kind = marks.afterLost ? 0 : (marks.estimated ? 2 : 1);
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

    if (report.absolute) ++run_;
    const Recent newest{x, y, static_cast<float>(interval), kind, run_};
    recent_[recentSlot_] = newest;
    recent_[recentSlot_ + kLookAhead] = newest;
    recentSlot_ = recentSlot_ + 1 == kLookAhead ? 0 : recentSlot_ + 1;
    ++recentCount_;
    if (recentCount_ >= kLookAhead) CheckSkippedPoll();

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

void RateDiagnostics::StrokeReport(int32_t x, int32_t y) {
    // A jump: more counts across than a straight line at the stroke's angle
    // so far gives with this report's counts along (k tan a, rounded up),
    // by more than one. Both axes are tried as the main one; the stroke's
    // end says which it was.
    const int64_t ax = std::llabs(int64_t{x}), ay = std::llabs(int64_t{y});
    const int64_t sx = std::llabs(stroke_.sumX), sy = std::llabs(stroke_.sumY);
    auto jump = [](int64_t along, int64_t across, int64_t sumAlong, int64_t sumAcross) {
        // across > ceil(along * sumAcross / sumAlong) + 1, without a division:
        // for whole numbers, across - 2 >= along * tan a.
        if (sumAlong == 0 || across < 2) return false;  // no angle yet, or no more than one count
        return static_cast<double>(across - 2) * static_cast<double>(sumAlong) >=
               static_cast<double>(along) * static_cast<double>(sumAcross);
    };
    if (jump(ax, ay, sx, sy)) stroke_.jumpsX += static_cast<uint64_t>(ay);
    if (jump(ay, ax, sy, sx)) stroke_.jumpsY += static_cast<uint64_t>(ax);
    stroke_.sumX += x;
    stroke_.sumY += y;
    stroke_.travelX += static_cast<uint64_t>(ax);
    stroke_.travelY += static_cast<uint64_t>(ay);
    ++stroke_.moving;
}

void RateDiagnostics::CheckSkippedPoll() {
    // The candidate is the middle of the nine newest reports. Cheap
    // rejections first: this runs for every report.
    const Recent* oldest = recent_.data() + recentSlot_;
    auto at = [&](int i) -> const Recent& { return oldest[i]; };
    constexpr int kMiddle = kLookAhead / 2;
    const Recent& candidate = at(kMiddle);
    if (candidate.kind == 0 || (candidate.x == 0 && candidate.y == 0)) return;
    // Two polls' counts are more than either report beside it carries.
    const bool ownX = std::llabs(int64_t{candidate.x}) >= std::llabs(int64_t{candidate.y});
    auto own = [&](const Recent& r) { return std::llabs(int64_t{ownX ? r.x : r.y}); };
    if (own(candidate) <= own(at(kMiddle - 1)) || own(candidate) <= own(at(kMiddle + 1))) return;
    if (at(0).run != at(kLookAhead - 1).run) return;  // a pause inside: not steady (runs only grow)
    int64_t sumX = 0, sumY = 0;
    for (int i = 0; i < kLookAhead; ++i) {
        sumX += at(i).x;
        sumY += at(i).y;
    }
    const bool xMain = std::llabs(sumX) >= std::llabs(sumY);
    const int64_t along = xMain ? candidate.x : candidate.y;
    if (along == 0) return;
    const int64_t counts = std::llabs(along);
    std::array<int64_t, kSkipNeighbours> around{};
    size_t n = 0, below = 0;
    for (int i = 0; i < kLookAhead; ++i) {
        if (i == kMiddle) continue;
        const int64_t v = xMain ? at(i).x : at(i).y;
        // Steady, and fast enough that every poll carries counts.
        if (std::llabs(v) < kFastCounts || (v > 0) != (along > 0)) return;
        around[n++] = std::llabs(v);
        below += std::llabs(v) <= counts - 2;
    }
    // Either rule below asks for two counts more than the 4th lowest at least
    // (the median is 2 or more: 1.8 x it is 1.6 more).
    if (below < kSkipNeighbours / 2) return;
    SortEight(around);
    const double median = (around[kSkipNeighbours / 2 - 1] + around[kSkipNeighbours / 2]) / 2.0;
    // Two polls' counts: 1.8 x the median; or, where a poll carries a few
    // counts and one poll's vary by one either way (2, 3, 4 at about 3 a
    // poll), two more than the median.
    const bool doubled = static_cast<double>(counts) >= kSkipCountFactor * median ||
                         (median < kSkipFewCounts && static_cast<double>(counts) >= median + 2);
    if (!doubled) return;
    if (candidate.kind == 2) {
        // Read in a batch: a skipped poll only where its run of reads misses
        // a report (judged when the run ends).
        ++spans_.runCandidates;
        return;
    }
    for (size_t k = 0; k < kRateClasses; ++k) {
        intervals_.skipped[k] += candidate.intervalMs >= kSkipIntervalLow * NominalMs(k) &&
                                 candidate.intervalMs <= kSkipIntervalHigh * NominalMs(k);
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
            t.skipped[k] += std::min(t.runCandidates, missing);
        }
    }
    t.runMs = 0;
    t.runReports = t.runBatched = t.runCandidates = t.runReads = 0;
}

void RateDiagnostics::CloseStroke(const Stroke& stroke, StrokeTotals& totals) {
    const int64_t ax = std::llabs(stroke.sumX), ay = std::llabs(stroke.sumY);
    const bool xMain = ax >= ay;
    const int64_t along = xMain ? ax : ay, across = xMain ? ay : ax;
    if (along < kMinStrokeCounts || stroke.moving == 0) return;

    if (stroke.pass) {
        ++totals.passes;
        const double value = static_cast<double>(along);
        const double delta = value - totals.passMean;
        totals.passMean += delta / static_cast<double>(totals.passes);
        totals.passM2 += delta * (value - totals.passMean);
        totals.passMin = totals.passes == 1 ? along : std::min(totals.passMin, along);
        totals.passMax = totals.passes == 1 ? along : std::max(totals.passMax, along);
        totals.passCounts[totals.passHead] = along;
        totals.passHead = (totals.passHead + 1) % kMaxPassesKept;
    }

    static const double kNearAxis = std::tan(kSnapNearAxisDegrees * 3.14159265358979323846 / 180.0);
    if (static_cast<double>(across) > kNearAxis * static_cast<double>(along)) return;
    ++totals.judged;
    const uint64_t travel = xMain ? stroke.travelY : stroke.travelX;
    const uint64_t jumps = xMain ? stroke.jumpsX : stroke.jumpsY;
    if (travel == 0 || static_cast<double>(jumps) >= kSnapJumpShare * static_cast<double>(travel)) ++totals.snapped;
}

void RateDiagnostics::CloseClick(const ClickWindow& window, std::array<ClickFigures, kRateButtonCount>& clicks) {
    ClickFigures& c = clicks[static_cast<size_t>(window.button)];
    ++c.watched;
    if (window.counts > 0) ++c.withMotion;
    c.largestCounts = std::max(c.largestCounts, window.counts);
}

void RateDiagnostics::Clicks(const RawReport& report, double ms, int64_t counts) {
    for (int i = 0; i < openCount_;) {
        ClickWindow& w = open_[static_cast<size_t>(i)];
        if (w.endMs < ms) {
            CloseClick(w, clicks_);
            w = open_[static_cast<size_t>(--openCount_)];
        } else {
            w.counts += counts;
            ++i;
        }
    }
    if ((report.buttonFlags & 0x03FF) == 0) return;
    // Quiet since the last counts, or since the stream began.
    if (ms - (moved_ ? lastMotionMs_ : firstMs_) < kClickQuietMs) return;
    for (int button = 0; button < kRateButtonCount; ++button) {
        for (int edge = 0; edge < 2; ++edge) {
            if ((report.buttonFlags & (1u << (2 * button + edge))) == 0) continue;
            if (openCount_ == kMaxOpenClicks) {
                // Full (ten events in 50 ms): the one ending first closes early.
                auto first = std::min_element(open_.begin(), open_.end(),
                                              [](const ClickWindow& a, const ClickWindow& b) { return a.endMs < b.endMs; });
                CloseClick(*first, clicks_);
                *first = open_[static_cast<size_t>(--openCount_)];
            }
            open_[static_cast<size_t>(openCount_++)] = ClickWindow{ms + kClickWatchMs, counts, button};
        }
    }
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
    f.skippedPolls = t.skipped[k] + spans.skipped[k];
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

std::string FormatDiagnosticLines(const DiagnosticFigures& f) {
    using unit_verdict::CountedReason;
    constexpr char kEol[] = "\r\n";
    std::string s = "Holes: " + std::to_string(f.holes) + " (" + SharePercent(f.holesPercent) + " %), longest " +
                    Fixed(f.longestHoleMs, 3) + " ms";
    if (f.leftOut > 0) s += ", " + CountedReason(f.leftOut, "interval", "intervals") + " left out";
    s += kEol;
    // Counted against a nominal rate: only where fast motion showed it.
    if (f.rateReached) {
        s += "Early reports: " + std::to_string(f.early) + " (" + Fixed(f.earlyPercent, 2) + " %)" + kEol;
    } else {
        s += std::string("Early reports: not judged (nominal not reached)") + kEol;
    }
    s += "Skipped polls: " + std::to_string(f.skippedPolls) + kEol;
    static constexpr const char* kVerdicts[] = {"not enough strokes", "no sign of snapping", "snapping likely"};
    s += std::string("Angle snapping: ") + kVerdicts[static_cast<int>(f.snapping)] + " (" +
         CountedReason(f.strokes, "stroke", "strokes") + ")" + kEol;
    if (f.allClicks.watched == 0) {
        s += std::string("Motion on click: no button events") + kEol;
    } else {
        s += "Motion on click: " + std::to_string(f.allClicks.withMotion) + " of " +
             CountedReason(f.allClicks.watched, "button event", "button events") + ", largest " +
             CountedReason(static_cast<uint64_t>(f.allClicks.largestCounts), "count", "counts") + kEol;
    }
    if (f.passCpi.empty()) {
        s += std::string("Resolution passes: none") + kEol;
    } else {
        s += "Resolution passes: " + std::to_string(f.passes) + ", mean " + Fixed(f.meanCpi, 0) + " CPI, sd " +
             Fixed(f.sdPercent, 2) + " %, range " + Fixed(f.rangePercent, 2) + " %" + kEol;
    }
    return s;
}

std::string FormatJudgingLines(const DiagnosticFigures& f) {
    const double latePercent = f.judged > 0 ? 100.0 * static_cast<double>(f.lateReads) / static_cast<double>(f.judged) : 0;
    return (f.rateReached ? "Late reads: " + std::to_string(f.lateReads) + " (" + Fixed(latePercent, 2) + " %)\r\n"
                          : std::string("Late reads: not judged (nominal not reached)\r\n")) +
           "Fast motion: " + std::to_string(f.fastIntervals) + " of " +
           unit_verdict::CountedReason(f.intervals, "interval", "intervals") +
           (f.polling.fit == PollingFit::NoIntervals || f.polling.fit == PollingFit::TooFast
                ? ", no polling rate fits (" + NoFitReason(f.polling) + ")"
                : (f.rateReached ? ", polling rate shown" : ", polling rate not reached (move faster)")) +
           "\r\n" + "Missing reports: " + std::to_string(f.missing) + " (" + SharePercent(f.missingPercent) + " %)\r\n" +
           FormatLossLines(f.loss);
}

std::vector<std::string> BrokenRules(const DiagnosticRuleFigures& f, const DiagnosticRules& rules) {
    using unit_verdict::CountedReason;
    std::vector<std::string> broken;
    // Loss is judged by the counts the reports carried (loss_evidence.h);
    // the holes and the reads' spans are shown, and decide nothing: a
    // healthy mouse leaves polls empty that no interval tells from a loss.
    if (rules.holes) {
        if (!f.lossJudged) {
            broken.push_back("loss not judged: move faster for longer");  // code: not-judged
        } else if (f.missingPercent > kHoleRulePercent) {
            broken.push_back(SharePercent(f.missingPercent) + " % missing reports");  // code: missing
        }
    }
    if (rules.skippedPolls && f.lossJudged && f.skippedPolls > 0) {
        broken.push_back(CountedReason(f.skippedPolls, "skipped poll", "skipped polls"));  // code: skipped
    }
    if (f.repeated > 0) {
        broken.push_back(CountedReason(f.repeated, "repeated report", "repeated reports"));  // code: repeat
    }
    if (rules.motionOnClick && f.clicksWithMotion > 0) {
        broken.push_back(CountedReason(f.clicksWithMotion, "click", "clicks") + " with motion");
    }
    return broken;
}

double PassDistanceInches(const std::string& text, bool inInches) {
    DecimalText number;
    if (text.size() > 12 || !ParseDecimal(text, number) || number.digits == 0) return 0;
    return inInches ? number.value() : number.value() / kMmPerInch;
}

}  // namespace mouse_tester
