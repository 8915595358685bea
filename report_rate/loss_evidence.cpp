#include "loss_evidence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace mouse_tester {

namespace {

constexpr size_t kRates = std::size(kNominalRates);

struct PollMs {
    std::array<double, kRates> ms{}, perMs{}, ms2{};
    // ms of the rate midway between rate k and k + 1: a read's interval a
    // report below it is at rate k + 1 or faster.
    std::array<double, kRates - 1> midway{};
    // The intervals a report of class k: below upper[k], not below lower[k].
    std::array<double, kRates> upper{}, lower{};
    constexpr PollMs() {
        for (size_t k = 0; k < kRates; ++k) {
            ms[k] = 1000.0 / kNominalRates[k];
            perMs[k] = kNominalRates[k] / 1000.0;
            ms2[k] = ms[k] * ms[k];
            if (k + 1 < kRates) midway[k] = 1000.0 / ((kNominalRates[k] + kNominalRates[k + 1]) / 2.0);
        }
        for (size_t k = 0; k < kRates; ++k) {
            upper[k] = k == 0 ? HUGE_VAL : midway[k - 1];
            lower[k] = k + 1 < kRates ? midway[k] : -HUGE_VAL;
        }
    }
};
constexpr PollMs kPoll;

// floor(v + 0.5), inline: a read takes a dozen of these, and a library call
// for each cost more than the rest of its judging (v finite, far inside
// int64_t's range: ms and counts of a motion).
int64_t Round(double v) {
    const double u = v + 0.5;
    const int64_t toZero = static_cast<int64_t>(u);
    return toZero - (static_cast<double>(toZero) > u ? 1 : 0);
}

// 1 / n for the reads a line is fitted to: a division less a line.
struct Inverses {
    std::array<double, kFitReads + 1> of{};
    constexpr Inverses() {
        for (int n = 1; n <= kFitReads; ++n) of[static_cast<size_t>(n)] = 1.0 / n;
    }
};
constexpr Inverses kInverse;

// One read at each class up to k, in the byte of each class.
struct NearOne {
    std::array<uint64_t, kRates> upTo{};
    constexpr NearOne() {
        for (size_t k = 0; k < kRates; ++k) upTo[k] = (k == 0 ? 0 : upTo[k - 1]) | uint64_t{1} << (8 * k);
    }
};
constexpr NearOne kNearOne;

struct Line {
    double slopeX = 0, slopeY = 0, x = 0, y = 0;  // at the time asked for
};

// The dispersion of the bins' empty polls read from their quartiles:
// ((Q3 - Q1) / 1.349)^2 over the median, in polls of a bin.
double QuartileDispersion(const std::array<uint32_t, kBeatBinPolls + 1>& shares, uint64_t bins) {
    auto quantile = [&](uint64_t rank) {
        uint64_t seen = 0;
        for (size_t v = 0; v < shares.size(); ++v) {
            seen += shares[v];
            if (seen > rank) return static_cast<double>(v);
        }
        return static_cast<double>(kBeatBinPolls);
    };
    const double q1 = quantile(bins / 4), median = quantile(bins / 2), q3 = quantile(bins * 3 / 4);
    // Most bins with none: bunched, no steady beat.
    if (!(median > 0)) return std::numeric_limits<double>::infinity();
    const double deviation = (q3 - q1) / kQuartilesPerDeviation;
    return deviation * deviation / median;
}

}  // namespace

void LossEvidence::Report(int32_t x, int32_t y) {
    cx_ += x;
    cy_ += y;
    // Repeats: only reports with motion on their main axis, where two alike
    // by chance are as likely one apart as two.
    const int64_t main = std::max(std::llabs(int64_t{x}), std::llabs(int64_t{y}));
    // A catch-up after a report the same as the one before: the pair is
    // judged at the read that holds the alike one (this read, or the last).
    if (alikeMain_ > 0 && static_cast<double>(main) >= kCatchUpShare * static_cast<double>(alikeMain_)) {
        if (openReports_ > 0) {
            openCatchUp_ = true;
        } else if (runReads_ > 0) {
            ring_[(runReads_ - 1) & (kRing - 1)].catchUp = true;
        }
    }
    alikeMain_ = 0;
    if (main >= 2) {
        ++moving_;
        const bool alike = x == prevX_ && y == prevY_;
        sameAsLast_ += alike;
        sameAsTwoBack_ += x == prev2X_ && y == prev2Y_;
        if (alike) alikeMain_ = main;
    }
    ++openReports_;
    split_.Report(x, y);
    prev2X_ = prevX_;
    prev2Y_ = prevY_;
    prevX_ = x;
    prevY_ = y;
}

void LossEvidence::Read(double ms, uint32_t reports, bool paused) {
    if (paused || runReads_ == 0) {
        EndRun(totals_);
        runReads_ = 0;
        runStartMs_ = ms;
        nearAtLeast_ = 0;
    }
    const double t = ms - runStartMs_;
    const uint64_t i = runReads_;
    Sample& s = ring_[i & (kRing - 1)];
    s.t = t;
    s.dt = i == 0 ? 0 : ms - lastMs_;
    s.reports = reports;
    s.catchUp = openCatchUp_;
    openCatchUp_ = false;
    openReports_ = 0;
    totals_.stepSpeed2[i & (kRing - 1)] = 0;
    // The nearest rate to the read's interval a report; none for the run's
    // first. Mostly the class of the read before: two comparisons.
    if (i >= kNearReads) {
        const int leaving = At(i - kNearReads).rateClass;
        if (leaving >= 0) nearAtLeast_ -= kNearOne.upTo[static_cast<size_t>(leaving)];
    }
    s.rateClass = -1;
    if (i > 0) {
        const double perReport = static_cast<double>(reports);
        size_t c = lastClass_;
        if (!(s.dt < kPoll.upper[c] * perReport && !(s.dt < kPoll.lower[c] * perReport))) {
            c = 0;
            for (size_t k = 0; k + 1 < kRates; ++k) c += s.dt < kPoll.midway[k] * perReport ? 1 : 0;
            lastClass_ = c;
        }
        s.rateClass = static_cast<int>(c);
        nearAtLeast_ += kNearOne.upTo[c];
    }
    // The reads that have a class, and those at the fastest class judged and
    // the one above it: the fastest moves a class at a time.
    const uint64_t timed = NearAtLeast(0);
    auto reached = [&](size_t k) { return kNearShareDivisor * NearAtLeast(k) >= timed; };
    while (nearFastest_ + 1 < kRates && reached(nearFastest_ + 1)) ++nearFastest_;
    while (nearFastest_ > 0 && !reached(nearFastest_)) --nearFastest_;
    split_.Read(s.rateClass);
    s.cx = cx_;
    s.cy = cy_;
    Sums sum = i == 0 ? Sums{} : SumsAt(i - 1);
    sum.t += t;
    sum.tt += t * t;
    sum.x += s.cx;
    sum.tx += t * s.cx;
    sum.y += s.cy;
    sum.ty += t * s.cy;
    sums_[i & (kRing - 1)] = sum;
    ++runReads_;
    lastMs_ = ms;
    // The read kMarginReads + kFitReads back now has its reads after it.
    constexpr uint64_t kAfter = kMarginReads + kFitReads;
    if (i + 1 >= kAfter) {
        const uint64_t j = i + 1 - kAfter;
        if (j >= static_cast<uint64_t>(kMarginReads + kMinFitReads)) Judge(j, i, totals_);
    }
}

void LossEvidence::EndRun(PerRate& totals) const {
    // The reads whose reads after them the run ended before kFitReads.
    if (runReads_ == 0) return;
    constexpr uint64_t kAfter = kMarginReads + kFitReads;
    const uint64_t last = runReads_ - 1;
    const uint64_t first = std::max<uint64_t>(kMarginReads + kMinFitReads, runReads_ >= kAfter ? runReads_ - kAfter + 1 : 0);
    for (uint64_t j = first; j + kMarginReads + kMinFitReads <= runReads_; ++j) Judge(j, last, totals);
}

void LossEvidence::CloseBin(PerRate& totals, size_t k) {
    // A read of many polls can take the bin past its size: its share is kept.
    const uint64_t scaled = (totals.binEmpty[k] * kBeatBinPolls + totals.binPolls[k] / 2) / totals.binPolls[k];
    ++totals.binShares[k][std::min<uint64_t>(scaled, kBeatBinPolls)];
    ++totals.bins[k];
    totals.sumE[k] += totals.binEmpty[k];
    totals.sumE2[k] += totals.binEmpty[k] * totals.binEmpty[k];
    totals.binPolls[k] = totals.binEmpty[k] = 0;
}

void LossEvidence::Judge(uint64_t j, uint64_t last, PerRate& totals) const {
    const uint64_t leftLast = j - 1 - kMarginReads, rightFirst = j + kMarginReads;
    const uint64_t leftFirst = leftLast + 1 >= static_cast<uint64_t>(kFitReads) ? leftLast + 1 - kFitReads : 0;
    const uint64_t rightLast = std::min<uint64_t>(last, rightFirst + kFitReads - 1);
    const Sample& gap = At(j);
    const double tm = gap.t - gap.dt / 2;
    // The least-squares line of the position over reads a to b, at tm; the
    // two lines' variances are inverted with one division.
    struct Moments {
        double inverseN, mean, var, sx, sy, cx, cy;
    };
    auto moments = [&](uint64_t a, uint64_t b) {
        const Sums& hi = SumsAt(b);
        const Sums lo = a == 0 ? Sums{} : SumsAt(a - 1);
        const double st = hi.t - lo.t, stt = hi.tt - lo.tt;
        const double sx = hi.x - lo.x, stx = hi.tx - lo.tx, sy = hi.y - lo.y, sty = hi.ty - lo.ty;
        const double inverseN = kInverse.of[static_cast<size_t>(b - a + 1)], mean = st * inverseN;
        return Moments{inverseN, mean, stt - st * mean, sx, sy, stx - mean * sx, sty - mean * sy};
    };
    auto line = [&](const Moments& m, double inverseVar) {
        Line l;
        l.slopeX = m.cx * inverseVar;
        l.slopeY = m.cy * inverseVar;
        l.x = m.sx * m.inverseN + l.slopeX * (tm - m.mean);
        l.y = m.sy * m.inverseN + l.slopeY * (tm - m.mean);
        return l;
    };
    const Moments left = moments(leftFirst, leftLast), right = moments(rightFirst, rightLast);
    // (A window whose reads share one time has no line.)
    const bool leftLine = left.var > 1e-12, rightLine = right.var > 1e-12;
    Line before, after;
    if (leftLine && rightLine) {
        const double inverseBoth = 1 / (left.var * right.var);
        before = line(left, right.var * inverseBoth);
        after = line(right, left.var * inverseBoth);
    } else if (leftLine) {
        before = line(left, 1 / left.var);
    } else if (rightLine) {
        after = line(right, 1 / right.var);
    }
    const double vx = (before.slopeX + after.slopeX) / 2, vy = (before.slopeY + after.slopeY) / 2;
    const double speed2 = vx * vx + vy * vy;  // counts a ms, squared
    if (!(speed2 > 0)) return;
    // Steady: the speed and way on either side alike. Where the hand speeds
    // up, slows or turns, straight lines miss the path by more than a poll.
    const double dvx = after.slopeX - before.slopeX, dvy = after.slopeY - before.slopeY;
    const bool steady = dvx * dvx + dvy * dvy <= kSteadyChange * kSteadyChange * speed2;
    // Not steady, but fast on both sides and the same way: the hand went
    // on moving through the gap, so every poll had counts to send (squares,
    // so that a read costs no root).
    const double before2 = before.slopeX * before.slopeX + before.slopeY * before.slopeY;
    const double after2 = after.slopeX * after.slopeX + after.slopeY * after.slopeY;
    const double slower2 = std::min(before2, after2);
    const double dot = before.slopeX * after.slopeX + before.slopeY * after.slopeY;
    const bool movingOn = !steady && dot > 0 && dot * dot >= kSameWay * kSameWay * before2 * after2;
    auto fastOnBothSides = [&](size_t k) {
        return slower2 * kPoll.ms2[k] >= kJudgedCountsSquared;
    };
    // The steps of the two lines at the gap, along the motion: the ms of
    // motion that the reads after it are short of (divided only at a gap:
    // most reads span no poll).
    const double lostMsNumerator = -((after.x - before.x) * vx + (after.y - before.y) * vy);
    double lostMs = 0;
    bool lostMsKnown = false;
    // The step kept for the repeats; the pair of a repeat and its catch-up
    // kRepeatLag reads back judged, if it and the reads either side of it
    // were steady: its step, less the mean of theirs, in ms ahead.
    const size_t slot = j & (kRing - 1);
    totals.stepNumerator[slot] = lostMsNumerator;
    totals.stepSpeed2[slot] = steady ? speed2 : 0;
    double repeatMs = 0;
    bool repeatPair = false;
    if (j >= 2 * static_cast<uint64_t>(kRepeatLag) && At(j - kRepeatLag).catchUp) {
        auto step = [&](uint64_t n, double& ms) {
            const double speed = totals.stepSpeed2[n & (kRing - 1)];
            if (!(speed > 0)) return false;
            ms = totals.stepNumerator[n & (kRing - 1)] / speed;
            return true;
        };
        double at = 0, before = 0, after = 0;
        repeatPair = step(j - kRepeatLag, at) && step(j - 2 * kRepeatLag, before) && step(j, after);
        // lostMs counts behind; a repeat is ahead.
        repeatMs = (before + after) / 2 - at;
    }
    // The reads after the gap, for a late read: the long interval and the
    // reads after it together, with their reports. A read stamped late
    // seems to span a poll more than it holds, and the reads after it make
    // that up; an empty poll stays empty in every span from before it.
    const uint64_t aheadLast = rightLast;
    // At the two rates near the reads' own (kNearShareDivisor).
    for (size_t k = nearFastest_ >= 1 ? nearFastest_ - 1 : 0; k <= nearFastest_; ++k) {
        // Steady fast motion at this rate: a lost report would take counts
        // enough to see (and at every faster rate fewer).
        if (speed2 * kPoll.ms2[k] < kJudgedCountsSquared) break;
        if (repeatPair) {
            const double ahead = repeatMs * kPoll.perMs[k];
            totals.repeatAhead[k] += ahead >= kLostPollShare;
            totals.repeatBehind[k] += ahead <= -kLostPollShare;
        }
        const int64_t polls = Round(gap.dt * kPoll.perMs[k]);
        const int64_t spanned = polls - gap.reports;
        if (spanned <= 0) {
            // No poll left empty at this rate: only counted.
            if (!steady) {
                if (movingOn && fastOnBothSides(k)) totals.unsteadyPolls[k] += gap.reports;
                continue;
            }
            totals.polls[k] += gap.reports;
            totals.binPolls[k] += gap.reports;
            if (totals.binPolls[k] >= kBeatBinPolls) CloseBin(totals, k);
            continue;
        }
        // Most polls empty: a stream polled slower than this rate, or a
        // pause; not judged at it.
        if (spanned > kMaxEmptyPerReport * static_cast<int64_t>(gap.reports) + kMaxEmptyPerReport) continue;
        int64_t empty = spanned;
        double span = gap.dt;
        int64_t reports = gap.reports;
        for (uint64_t n = j + 1; n <= aheadLast && empty > 0; ++n) {
            span += At(n).dt;
            reports += At(n).reports;
            const int64_t excess = Round(span * kPoll.perMs[k]) - reports;
            empty = std::min<int64_t>(empty, excess);
            // Falling further behind: the reads after it make nothing up.
            if (excess > empty + 1) break;
        }
        // Where the hand speeds up, slows or turns the counts cannot tell an
        // empty poll from a lost report: the polls are kept aside (Figures).
        if (!steady) {
            if (!movingOn || !fastOnBothSides(k)) continue;
            const uint64_t left = empty > 0 ? static_cast<uint64_t>(empty) : 0;
            totals.unsteadyPolls[k] += gap.reports + left;
            totals.unsteadyEmpty[k] += left;
            continue;
        }
        // A lost report's motion is gone whatever the reads' stamps say: at
        // most the polls the gap seemed to span.
        uint64_t lost = 0;
        if (spanned > 0) {
            if (!lostMsKnown) {
                lostMs = lostMsNumerator / speed2;
                lostMsKnown = true;
            }
            const double lostPolls = lostMs * kPoll.perMs[k];
            if (lostPolls >= kLostPollShare) lost = static_cast<uint64_t>(std::min<int64_t>(Round(lostPolls), spanned));
            // Near half a poll either way the gap might go either way: it
            // adds to the figure's uncertainty.
            const double off = std::fabs(lostPolls - static_cast<double>(Round(lostPolls)));
            totals.lostVariance[k] += static_cast<double>(lost) + (off > 0.3 && lostPolls > 0 ? 1.0 : 0.0);
            totals.lost[k] += lost;
        }
        // The empty polls that carried their motion on.
        const uint64_t carried = empty > static_cast<int64_t>(lost) ? static_cast<uint64_t>(empty) - lost : 0;
        totals.empty[k] += carried;
        const uint64_t judged = gap.reports + std::max<uint64_t>(carried + lost, 0);
        totals.polls[k] += judged;
        totals.binPolls[k] += judged;
        totals.binEmpty[k] += carried;
        if (totals.binPolls[k] >= kBeatBinPolls) CloseBin(totals, k);
    }
}

LossFigures LossEvidence::Figures(size_t k, int nominalHz) const {
    PerRate t = totals_;
    EndRun(t);
    LossFigures f;
    k = std::min(k, kRates - 1);
    f.polls = t.polls[k];
    f.judged = f.polls >= kMinJudgedPolls;
    f.lost = t.lost[k];
    f.emptyPolls = t.empty[k];
    // A mouse that left no poll empty where the counts could be judged (a
    // sensor faster than its polls, or locked to them) leaves none where
    // they cannot: there every poll that the reads spanned, and that later
    // reads did not make up, is a report lost. Without this the spells in
    // which a link loses reports, which bend the lines beside them, would be
    // judged less often than the motion between them.
    if (f.judged && static_cast<double>(t.empty[k]) <= kNoEmptyShare * static_cast<double>(f.polls)) {
        f.polls += t.unsteadyPolls[k];
        f.lost += t.unsteadyEmpty[k];
        t.lostVariance[k] += static_cast<double>(t.unsteadyEmpty[k]);
    }
    if (f.polls > 0) {
        const double polls = static_cast<double>(f.polls);
        f.lostPercent = 100.0 * static_cast<double>(f.lost) / polls;
        f.uncertaintyPercent = 100.0 * 2.0 * std::sqrt(std::max(t.lostVariance[k], 1.0)) / polls;
    }
    if (f.emptyPolls > 0 && t.bins[k] > 0) {
        const double bins = static_cast<double>(t.bins[k]);
        const double mean = static_cast<double>(t.sumE[k]) / bins;
        const double dispersion = mean > 0 ? (static_cast<double>(t.sumE2[k]) / bins - mean * mean) / mean : 0;
        const double share = static_cast<double>(f.emptyPolls) / static_cast<double>(f.polls);
        if (share >= kSlowSensorShare && std::min(dispersion, QuartileDispersion(t.binShares[k], t.bins[k])) <
                                             kSteadyBeatDispersion) {
            f.clock = FrameClock::Slower;
            f.frameHz = static_cast<int>(Round(kNominalRates[k] * (1.0 - share)));
        } else if (dispersion > kBunchedBeatDispersion) {
            f.clock = FrameClock::Beating;
        } else if (f.emptyPolls >= kMinSkippedPolls && share >= kMinSkippedShare) {
            f.clock = FrameClock::Random;
            f.skippedPolls = f.emptyPolls;
        }
    }
    f.moving = moving_;
    const double excess = static_cast<double>(sameAsLast_) - static_cast<double>(sameAsTwoBack_);
    // Smooth motion makes reports alike one apart more often than two apart
    // (the speed changes less): only about every other report the same as
    // the one before is a fault.
    f.repeats = static_cast<double>(sameAsLast_) >= kHalfDataShare * static_cast<double>(moving_) &&
                excess > kRepeatExcessShare * static_cast<double>(moving_) &&
                excess > kRepeatSigmas * std::sqrt(static_cast<double>(sameAsLast_ + sameAsTwoBack_ + 1));
    f.repeated = f.repeats ? static_cast<uint64_t>(excess) : 0;
    const bool halfData = f.repeats;
    // Or a repeat now and then: the pairs whose position stepped ahead by
    // half a poll or more, beyond those that stepped as far behind.
    const double ahead = static_cast<double>(t.repeatAhead[k]), behind = static_cast<double>(t.repeatBehind[k]);
    if (!halfData && ahead - behind >= kMinRepeats && ahead - behind > kRepeatSigmas * std::sqrt(ahead + behind)) {
        f.repeats = true;
        f.repeated = t.repeatAhead[k] - t.repeatBehind[k];
    }
    // Or each sample split over two polls.
    f.split = !halfData && split_.Split(k);
    if (nominalHz > 0 && (halfData || f.split)) {
        f.dataHz = nominalHz / 2;
    }
    return f;
}

std::string FormatLossLines(const LossFigures& f) {
    auto percent = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
        return std::string(buffer);
    };
    std::string s = "Loss by counts: ";
    if (f.judged) {
        s += std::to_string(f.lost) + " of " + std::to_string(f.polls) + " polls (" + percent(f.lostPercent) + " % +- " +
             percent(f.uncertaintyPercent) + " %)\r\n";
    } else {
        s += "not judged, " + std::to_string(f.polls) + " polls of steady fast motion (move faster for longer)\r\n";
    }
    const double share = f.polls > 0 ? 100.0 * static_cast<double>(f.emptyPolls) / static_cast<double>(f.polls) : 0;
    s += "Empty polls: " + std::to_string(f.emptyPolls) + " (" + percent(share) + " %)";
    switch (f.clock) {
        case FrameClock::Slower:
            s += ", frames slower than the poll, about " + std::to_string(f.frameHz) + " a second";
            break;
        case FrameClock::Beating: s += ", in bursts, frames at the poll's own rate"; break;
        case FrameClock::Random: s += ", on no beat: skipped polls"; break;
        case FrameClock::None:
            if (f.emptyPolls > 0) s += ", too few to tell the beat";
            break;
    }
    s += "\r\nRepeated reports: " + std::to_string(f.repeated) + " of " + std::to_string(f.moving) + " with motion";
    if (f.dataHz > 0 && !f.split) s += ", new data at " + std::to_string(f.dataHz) + " Hz";
    return s + "\r\n";
}

}  // namespace mouse_tester
