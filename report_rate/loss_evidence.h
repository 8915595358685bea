// Lost reports judged by what a healthy mouse cannot fake. Portable; fed at
// the end of each read (one report, or a batch stamped with one time) with
// the read's time in ms and the counts it carried, on the analysis side.
// Fixed memory, no allocation per read.
//
// Why it works (the README's "Diagnostics" says the same in words):
// - A sensor accumulates motion until it reports. A poll left empty because
//   no frame (or no whole count) was finished sends that motion with the
//   next report; a report lost on the way takes its counts with it. So the
//   position (the counts summed since the motion began) follows the hand's
//   smooth path on a healthy mouse, late by at most a frame and a read, and
//   steps back by a poll's worth of motion at each lost report.
// - At each long interval of steady fast motion (a read spanning at least
//   one poll more than it has reports), a straight line is fitted to the
//   position over kFitReads reads before it and kFitReads from it on; the
//   two lines are compared at the gap. The motion that the second line is
//   short of, in ms at the speed there, is the motion lost; rounded to
//   polls, at most the polls that the gap left empty, it is the reports
//   lost. What the gap's empty polls carried on is no loss: they are empty
//   polls.
// - Empty polls that carried their motion are no fault where a frame clock
//   explains them: a sensor slower than the poll leaves them on a steady beat
//   (a steady share of the polls, spread evenly), one at the poll's own rate
//   leaves them in bursts where its frames drift across the poll. Empty polls
//   spread at random, as many as chance gives, on neither beat, are skipped
//   polls. A long interval that the next few make up (a late read) empties
//   no poll.
// - Repeated reports: a report the same as the one before it (both axes, with
//   motion) is counted, and so is a report the same as the one two before.
//   Smooth motion makes both about as often; firmware that sends a report
//   again makes the first far more often. Where about every other report
//   repeats the one before, new data comes at half the polls: the data rate.
// Everything is counted against each nominal rate near the reads' own at
// once (kNearShareDivisor), and the stream's nominal rate reads its figures
// out: a log's figures do not depend on the order in which its rate showed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "raw_report.h"
#include "split_evidence.h"

namespace mouse_tester {

// Reads on either side of a gap that the position's lines are fitted to:
// twenty reads average a frame's and a read's lag down to a tenth of a poll,
// and at 1 kHz span 20 ms, short against a stroke.
inline constexpr int kFitReads = 20;
// The lines' speeds may differ by this share of the speed: more, and the
// path bends too much for straight lines to meet at the gap.
inline constexpr double kSteadyChange = 0.3;
// Reads left out of the lines on either side of a gap: losses come in
// bursts, and a line through the reads just beside a lost report, past
// another, bends with it. Each gap's line then spans its neighbours' steps
// too, and a gap is given at most the polls it spanned.
inline constexpr int kMarginReads = 3;
// Empty polls a report at most, at a rate, for a read to be judged at it: a
// sensor at a third of the poll's rate is slower than any a mouse polled
// so fast has.
inline constexpr int64_t kMaxEmptyPerReport = 3;
// A read is judged only at the two rates near its neighbours' (kNearReads
// reads about it): the fastest rate at which at least a share of
// 1 / kNearShareDivisor of them came a poll apart or closer (each read's
// interval over its reports, at the nearest nominal rate), and the one
// below it. A sensor's frames come on one clock, so a mouse's reports in fast
// motion come a whole number of polls apart, one of two neighbouring numbers
// (one or two at 0.8 times the poll, two or three at 0.4 times), and a link
// in a burst of losses (six in ten lost) still sends two in five a poll
// apart. So where a quarter of the reads come at one poll of a rate, the
// stream's own rate (its median interval's, the only rate whose figures are
// read out) is that rate or the one below it. Judging the reads at rates far
// from their own (every read of a 1 kHz mouse spans a poll at 2 and 4 kHz)
// was most of a read's cost.
inline constexpr int kNearShareDivisor = 4;  // a quarter
// Fewer on a side (near a pause) and the gap is not judged.
inline constexpr int kMinFitReads = 4;
// A lost report is a poll's worth of motion; half of one tells it from the
// lag of a frame and a read averaged over the fitted reads.
inline constexpr double kLostPollShare = 0.5;
// Counts a poll must carry at the speed found for a gap to be judged: at
// fewer, a lost report's step is lost in the counts' rounding.
inline constexpr double kJudgedCountsPerPoll = 2.0;
// Its square, compared with the fitted speed's: a speed fitted to counts of
// exactly 2 a poll comes out a rounding error either side of 2, and is 2.
inline constexpr double kJudgedCountsSquared = kJudgedCountsPerPoll * kJudgedCountsPerPoll * (1 - 1e-9);
// A mouse whose judged polls were left empty no more often than this (one
// in a thousand: a late read now and then that the reads after it did not
// make up) leaves no poll empty: its sensor is faster than its polls or
// locked to them.
inline constexpr double kNoEmptyShare = 0.001;
// The two lines within 60 degrees of each other: the hand did not reverse.
inline constexpr double kSameWay = 0.5;
// Polls of steady fast motion judged before loss is judged at all: at 1 %,
// the verdict's limit, 500 polls hold 5 lost reports, and fewer cannot be
// told from none. Below it the verdict says loss was not judged.
inline constexpr uint64_t kMinJudgedPolls = 500;
// The beat of the empty polls is judged over bins of this many judged polls.
inline constexpr uint64_t kBeatBinPolls = 256;
// Empty polls at random are as many in each bin as chance gives: the bins'
// variance about their mean (an index of dispersion near 1). A steady beat
// is far more even, a drifting one far more bunched.
inline constexpr double kSteadyBeatDispersion = 0.5;
// The spread of a steady beat is also read from the bins' quartiles (the
// interquartile range of a normal spread is 1.349 of its deviation): a
// reader that stalls, or a stroke whose reads are late, disturbs a few bins
// by far more than chance would, and their squares outweigh the rest, but
// they move the middle half of the bins hardly at all. Empty polls skipped
// at random spread every bin as chance does, the quartiles as much as the
// squares.
inline constexpr double kQuartilesPerDeviation = 1.349;
inline constexpr double kBunchedBeatDispersion = 2.5;
// A sensor slower than the poll leaves a steady share of the polls empty.
inline constexpr double kSlowSensorShare = 0.05;
// Fewer empty polls than this are not judged as skipped: a frame clock at
// the poll's own rate leaves a few each time its frames drift across the
// poll, too few to show a beat.
inline constexpr uint64_t kMinSkippedPolls = 10;
// Nor fewer than this share of the polls judged: a read stamped late by
// half a poll or more, that the reads after it do not make up (a reader
// whose lag falls back by as much only later), makes a poll seem empty.
inline constexpr double kMinSkippedShare = 0.005;
// Repeats beyond chance: the reports the same as the one before exceed those
// the same as the one two before by this share of the reports with motion,
// and by more than four times chance's spread.
inline constexpr double kRepeatExcessShare = 0.01;
inline constexpr double kRepeatSigmas = 4.0;
// About every other report a repeat: new data at half the polls.
inline constexpr double kHalfDataShare = 0.35;
// A repeat now and then. Firmware that sends a report with motion again at
// the next poll adds a poll's motion the hand never made, and the counts of
// that poll come with the report after it: a report the same as the one
// before, then one with kCatchUpShare as many counts or more (the catch-up),
// and from there on the position runs ahead of the hand by a poll's motion.
// A healthy sensor whose frames beat against the poll sends the same counts
// twice and then a frame more too, but its position only catches up with
// the hand. So at each such pair in steady fast motion the step of the
// position's lines is measured once, less the mean of the steps kRepeatLag
// reads before and after it, which a bend of the hand's path gives alike
// (kRepeatLag: the reads at which a repeat's own step in the lines beside
// them, ahead on one side and behind on the other, sums to none, for lines
// of kFitReads beside kMarginReads). A pair whose position stepped ahead by
// half a poll or more (kLostPollShare, the mirror of a lost report) is a
// repeat, less those that stepped as far behind, which is what the lag of
// frames and reads gives either way by chance. Beyond kRepeatSigmas times
// chance's spread and at least kMinRepeats (a few do not tell a fault),
// they are repeated reports.
inline constexpr double kCatchUpShare = 1.5;
inline constexpr int kRepeatLag = 8;
inline constexpr double kMinRepeats = 10.0;

enum class FrameClock {
    None,       // no empty polls to explain, or too few to tell
    Slower,     // a steady share of the polls left empty: the sensor's frames come slower than the polls
    Beating,    // empty polls in bursts: frames at about the poll's own rate, drifting across it
    Random,     // on no beat: skipped polls
};

struct LossFigures {
    bool judged = false;       // kMinJudgedPolls of steady fast motion
    uint64_t polls = 0;        // polls of steady fast motion judged
    uint64_t lost = 0;         // reports lost, by the counts
    double lostPercent = 0;    // of `polls`
    double uncertaintyPercent = 0;  // two standard errors of lostPercent
    uint64_t emptyPolls = 0;   // polls left empty whose motion came with the next report
    FrameClock clock = FrameClock::None;
    int frameHz = 0;           // for Slower: the frames found a second
    uint64_t skippedPolls = 0; // the empty polls on no beat
    uint64_t moving = 0;       // reports with motion
    uint64_t repeated = 0;     // repeats found: about every other report alike beyond chance, or the
                               // steps of the pairs of a repeat and its catch-up (0 within chance)
    bool repeats = false;      // repeated reports far beyond chance
    int dataHz = 0;            // new data at half the polls: that rate; 0 otherwise
    bool split = false;        // that, each sample's counts split over two polls (SplitEvidence)
};

// The three summary lines of the loss judged by the counts, CR LF ended:
//   Loss by counts: 12 of 7900 polls (0.15 % +- 0.05 %)
//   Loss by counts: not judged, 120 polls of steady fast motion (move faster for longer)
//   Empty polls: 620 (7.85 %), frames slower than the poll, about 800 a second
//     (or ", in bursts, frames at the poll's own rate", ", on no beat: skipped
//     polls", ", too few to tell the beat", or nothing after the share)
//   Repeated reports: 0 of 5000 with motion
//     (or "2450 of 5000 with motion, new data at 4000 Hz")
std::string FormatLossLines(const LossFigures& f);

class LossEvidence {
public:
    // One report with its counts (before the read ends).
    void Report(int32_t x, int32_t y);
    // A read ends at `ms` holding `reports` reports (their counts already
    // given); `paused`: the first after a pause (or the first of all), which
    // starts a new motion.
    void Read(double ms, uint32_t reports, bool paused);
    // Everything so far against rate class `rateClass` (kNominalRates'
    // index), the motion under way judged with the reads it has.
    LossFigures Figures(size_t rateClass, int nominalHz) const;

private:
    struct Sample {
        double t;        // ms from the run's start
        double dt;       // from the read before
        uint32_t reports;
        int rateClass;   // of dt over reports (kNominalRates' index); -1 for a run's first read
        bool catchUp;    // holds a report the same as the one before, followed by a catch-up
        double cx, cy;   // position: counts summed since the run's start
    };
    struct Sums {  // prefix sums of the run's reads
        double t = 0, tt = 0, x = 0, tx = 0, y = 0, ty = 0;
    };
    // Both windows, the margins, the gap and the sums before the first, in a
    // power of two.
    static constexpr int kRing = 64;
    static_assert(kRing >= 2 * kFitReads + 2 * kMarginReads + 4);
    // The reads around a judged one, as many before it as after (the last
    // kNearReads of the run when it is judged), so that a stream's figures
    // do not depend on which of its rates came first.
    static constexpr uint64_t kNearReads = 2 * (kFitReads + kMarginReads) - 1;
    static_assert(kRing >= kNearReads);
    struct PerRate {
        std::array<uint64_t, std::size(kNominalRates)> polls{}, lost{}, empty{};
        // The beat: the bin under way and the bins' sums of empties.
        std::array<uint64_t, std::size(kNominalRates)> binPolls{}, binEmpty{}, bins{}, sumE{}, sumE2{};
        // The bins' empty polls, scaled to kBeatBinPolls polls: a count of
        // bins at each, for the beat's spread read from its quartiles.
        std::array<std::array<uint32_t, kBeatBinPolls + 1>, std::size(kNominalRates)> binShares{};
        std::array<double, std::size(kNominalRates)> lostVariance{};
        // Fast motion not steady enough to judge: its polls, and the polls
        // its reads spanned and did not make up.
        std::array<uint64_t, std::size(kNominalRates)> unsteadyPolls{}, unsteadyEmpty{};
        // Repeats: the pairs of a report alike and its catch-up whose step
        // was half a poll or more ahead, and behind.
        std::array<uint64_t, std::size(kNominalRates)> repeatAhead{}, repeatBehind{};
        // Each judged read's step of its lines, as lostMs's numerator and
        // its speed squared (0: not steady), for the repeats kRepeatLag on.
        std::array<double, kRing> stepNumerator{}, stepSpeed2{};
    };
    const Sample& At(uint64_t i) const { return ring_[i & (kRing - 1)]; }
    const Sums& SumsAt(uint64_t i) const { return sums_[i & (kRing - 1)]; }
    // Judges the read `j` of the run (0-based) with the reads from `j` to
    // `last` after the gap.
    void Judge(uint64_t j, uint64_t last, PerRate& totals) const;
    void EndRun(PerRate& totals) const;
    static void CloseBin(PerRate& totals, size_t rateClass);

    PerRate totals_;
    std::array<Sample, kRing> ring_{};
    std::array<Sums, kRing> sums_{};
    uint64_t runReads_ = 0;  // reads of the run so far
    // Of the last kNearReads reads of the run, those at each rate class or
    // faster, a byte a class (class 0: all that have a class); the fastest
    // class that 1 / kNearShareDivisor of them reach, which the reads are
    // judged up to; the class of the last read.
    static_assert(kNearReads < 256 && std::size(kNominalRates) <= 8);
    uint64_t nearAtLeast_ = 0;
    uint64_t NearAtLeast(size_t rateClass) const { return nearAtLeast_ >> (8 * rateClass) & 0xFF; }
    size_t nearFastest_ = 0, lastClass_ = 0;
    double runStartMs_ = 0, lastMs_ = 0;
    double cx_ = 0, cy_ = 0;  // the position, reports of the open read included
    int32_t prevX_ = 0, prevY_ = 0, prev2X_ = 0, prev2Y_ = 0;
    uint64_t moving_ = 0, sameAsLast_ = 0, sameAsTwoBack_ = 0;
    // The last report the same as the one before it, and its counts on its
    // main axis (0: it was not); the reports of the read under way.
    int64_t alikeMain_ = 0;
    uint32_t openReports_ = 0;
    bool openCatchUp_ = false;
    SplitEvidence split_;
};

}  // namespace mouse_tester
