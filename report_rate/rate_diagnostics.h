// Sensor and switch diagnostics of one stream of raw mouse reports: holes and
// early reports, missing reports of batched reads, skipped polls, angle
// snapping, motion on click, and resolution passes. Portable; fed one report
// at a time with its time in ms and its read, on the analysis side (never in
// the reader). Memory is fixed: the loss evidence's reads around a gap,
// the read and the run of reads under way, one stroke's aggregates, a
// few open click windows, and the counts of the last kMaxPassesKept passes.
// No allocation per report.
//
// Definitions (docs/trackmere.md's "Diagnostics" says the same in words):
// - Intervals are counted as the rate figures take them: not the first 100
//   ms after motion starts (the lead-in), not across a pause (more than 100
//   ms without a report); the lead-in's are judged for holes and early
//   reports too, so that a completed log's figures do not depend on which
//   of its intervals come first. Intervals whose time the capture estimated (a batched
//   read spread out) or that span lost reports are left out and counted.
// - A mouse sends a report at a poll only when it has counts, so a slow hand
//   leaves polls empty, and that is no fault. An interval is in fast motion
//   when the reports on both sides of it carry at least kFastCounts counts on
//   their main axis (the larger of |x| and |y|): a sensor that has nothing to
//   send at a poll has moved less than one count since its last report, so
//   the report after a poll left empty by the hand carries one count.
// - The reader stamps a report when it reads it, so a report read late
//   makes the interval before it long and the one after it short, and the
//   run of intervals still spans its polls. A long interval (above 1.5 x
//   nominal) is a late read when it and the next 1, 2 or 3 intervals span at
//   most 2.5, 3.5 or 4.5 x nominal; a short one (below 0.5 x) when it and
//   the 1, 2 or 3 before it span at least 1.5, 2.5 or 3.5 x nominal. A late
//   read is neither a hole nor an early report.
// - A hole is a long interval in fast motion that is no late read: a poll
//   the mouse should have filled and did not. An early report is a short
//   interval that is no late read: the run holds a report more than it has
//   polls; in any motion. Either needs three timed intervals beside it to
//   tell: one closer to a batch, lost reports or a pause, long or short and
//   not made up, is left out.
// - The nominal rate is the stream's one (RateDiagnostics::NominalHz, which
//   the rate figures show): the nearest nominal rate to 1000 / the median
//   interval in fast motion, once at least kMinFastIntervals were seen (the
//   polling rate shown), else of all intervals. The figures are counted
//   against each nominal rate at once and the one in force is read out, so a
//   completed stream's figures do not depend on the order of its intervals.
// - Reads in batches are judged by their span: a run of reads in fast motion
//   (each report's interval in fast motion, lead-in or not), half or more of
//   its reports read in batches, spans from the read before it to its last
//   read; at each nominal rate it holds floor(span / interval x (1 -
//   kPollClockTolerance)) - 1 polls (one left for the phase of a poll at
//   either end), and the reports it is short of them are missing. The sums
//   of a run do not depend on the order of its reads.
// - Loss is judged by the counts the reports carried (loss_evidence.h):
//   the lost reports (the Missing reports of the verdict), the empty polls
//   that carried their motion on and the frame clock that explains them,
//   the skipped polls (empty polls on no beat), repeated reports.
// - A stroke is motion between pauses (more than 100 ms without counts). A
//   stroke of at least 200 counts on its main axis and at most 20 degrees off
//   it is judged for snapping, report by report: a report is a jump when its
//   counts across exceed what a straight line at the stroke's angle so far
//   gives with its counts along (k tan a, rounded up) by more than one. A
//   stroke is snapped when jumps carry kSnapJumpShare or more of its counts
//   across, or when it has no count across at all. With at least 5 judged
//   strokes, 30 % or more snapped reads "snapping likely".
// - A button press or release after 200 ms without counts (and 200 ms into
//   the stream) is watched; the counts (|x| + |y|) of the reports in the 50 ms
//   from it, its own report included, are motion on click.
// - Each stroke of at least 200 counts on its main axis is a resolution pass;
//   its CPI is those counts / the distance in inches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loss_evidence.h"
#include "raw_report.h"
#include "verdict.h"

namespace mouse_tester {

inline constexpr double kHoleFactor = 1.5;   // x nominal interval
inline constexpr double kEarlyFactor = 0.5;  // x nominal interval
inline constexpr double kLateReadSpan = 2.5;  // x nominal interval: a long one and the next together
inline constexpr int32_t kFastCounts = 2;      // on a report's main axis: every poll carries counts
inline constexpr uint64_t kMinFastIntervals = 100;  // in fast motion, to show the polling rate
inline constexpr int64_t kMinStrokeCounts = 200;  // on the main axis
inline constexpr double kSnapNearAxisDegrees = 20.0;
inline constexpr double kSnapJumpShare = 0.5;  // of the counts across
inline constexpr uint64_t kSnapMinStrokes = 5;
inline constexpr double kSnapLikelyShare = 0.30;
inline constexpr double kClickQuietMs = 200.0;
inline constexpr double kClickWatchMs = 50.0;
inline constexpr size_t kMaxPassesKept = 64;
inline constexpr double kMmPerInch = 25.4;
// The verdict rule for holes: above this share of the intervals in fast motion.
inline constexpr double kHoleRulePercent = 1.0;
// A mouse's poll clock against the host's counter: a run of reads is given
// this share of its polls to spare.
inline constexpr double kPollClockTolerance = 0.001;
// Reads in a row in fast motion before their span is judged: a read or two
// of a few counts each may come from a slow hand whose polls a sensor's
// frames leave empty now and then.
inline constexpr uint64_t kMinSpanReads = 3;

inline constexpr size_t kRateClasses = std::size(kNominalRates);
// The index in kNominalRates of the nearest nominal rate to 1000 / ms (a rate
// midway between two goes to the lower one); kNominalRates' last for 0 or less.
size_t RateClassOf(double ms);
// The nearest nominal rate to `hz` (midway: the lower); 0 for 0 or less.
int NominalRate(double hz);

// What the capture knows about a report's interval.
struct ReportMarks {
    bool estimated = false;  // its time was spread out over a batched read
    bool afterLost = false;  // reports were lost just before it
    // The read that took it: how many reports it held, and whether this is
    // its first. The defaults make each report a read of its own.
    uint32_t readSize = 1;
    bool readStart = true;
};

// What a stream's intervals say of its polling rate, in one place for the
// summary's Rate line, the window's figures and the Diagnostics window.
enum class PollingFit {
    NoReports,   // nothing arrived: the rates are 0
    Shown,       // fast motion showed the polling rate: it is named
    NotReached,  // too little fast motion to fill every poll: no rate is named
    NoIntervals, // reports arrived, but none was timed after another in a motion
    TooFast,     // most intervals are shorter than half an 8 kHz poll: no mouse polls so fast
};
struct PollingStatus {
    PollingFit fit = PollingFit::NoReports;
    int nominalHz = 0;   // named only when Shown
    uint64_t reports = 0;
    double spanMs = 0;   // from the first report to the last
};
// "nominal 8000 Hz", "nominal not reached", "no polling rate fits: <why>"
// ("nominal 0 Hz" without reports): what follows the rate in parentheses.
std::string PollingText(const PollingStatus& s);
// Why no polling rate fits, for NoIntervals and TooFast: "1 report",
// "9000 reports read at one time", "9000 reports in 40.0 ms, none 100 ms
// into a motion", "most intervals below 0.0625 ms, faster than 8000 Hz
// polling"; empty for the other fits.
std::string NoFitReason(const PollingStatus& s);
// An interval shorter than this is faster than any polling rate (half the
// fastest rate's interval).
inline constexpr double kTooFastMs = 0.5 * 1000.0 / 8000;

enum class SnappingVerdict { NotEnoughStrokes, NoSign, Likely };

struct ClickFigures {
    uint64_t watched = 0;
    uint64_t withMotion = 0;
    int64_t largestCounts = 0;
};

// The few figures that the verdict's rules read.
struct DiagnosticRuleFigures {
    double holesPercent = 0;
    uint64_t skippedPolls = 0;  // the empty polls on no frame clock's beat
    uint64_t clicksWithMotion = 0;
    double missingPercent = 0;  // reports lost, by the counts
    bool lossJudged = true;     // enough steady fast motion to judge loss
    uint64_t repeated = 0;      // repeated reports beyond chance; 0 within it
    int dataHz = 0;             // new data at half the polls: that rate
};

struct DiagnosticFigures {
    int nominalHz = 0;           // what the intervals were judged against; 0 before any
    bool rateReached = false;    // kMinFastIntervals in fast motion: the nominal rate is the polling rate
    uint64_t intervals = 0;      // the rate figures' intervals, timed or estimated
    uint64_t fastIntervals = 0;  // of them in fast motion: kMinFastIntervals show the polling rate
    uint64_t judged = 0;         // timed intervals, judged for early reports
    uint64_t fast = 0;           // of them in fast motion: judged for holes
    uint64_t slow = 0;           // of them in slow motion: not judged for holes
    uint64_t leftOut = 0;        // estimated, spanning lost reports, or long and not told from a late read
    uint64_t holes = 0, early = 0, lateReads = 0;
    double longestHoleMs = 0;
    double holesPercent = 0;     // of the intervals in fast motion
    double earlyPercent = 0;     // of the judged intervals
    uint64_t skippedPolls = 0;
    uint64_t strokes = 0;  // judged for snapping
    uint64_t snappedStrokes = 0;
    double snappedPercent = 0;
    SnappingVerdict snapping = SnappingVerdict::NotEnoughStrokes;
    std::array<ClickFigures, kRateButtonCount> clicks{};
    ClickFigures allClicks;          // all buttons together
    uint64_t passes = 0;             // all since the passes were cleared
    std::vector<double> passCpi;     // the last kMaxPassesKept, oldest first; empty without a distance
    double meanCpi = 0, sdPercent = 0, rangePercent = 0;  // 0 without a distance
    // Reads in batches, judged by their span: in runs of reads in fast
    // motion, mostly batched, the polls that the runs' spans hold (less one
    // for the phase of a poll at either end) and the reports short of them.
    uint64_t spanPolls = 0;
    uint64_t missing = 0;
    double missingPercent = 0;  // of spanPolls
    PollingStatus polling;
    // Loss judged by the counts (loss_evidence.h).
    LossFigures loss;

    DiagnosticRuleFigures RuleFigures() const {
        return {holesPercent, loss.skippedPolls, allClicks.withMotion, loss.lostPercent, loss.judged,
                loss.repeats ? loss.repeated : 0, loss.dataHz};
    }
};

// Which diagnostics a bench verdict fails on. Defaults: holes above 1 % and
// any skipped poll fail (both are the sensor's or its firmware's faults);
// motion on click does not, since a hand on the mouse moves it too. Missing
// reports of batched reads are holes seen by a read's span: the holes'
// switch and share rule them too.
struct DiagnosticRules {
    bool holes = true;
    bool skippedPolls = true;
    bool motionOnClick = false;
};

// The rules that the figures break, each as words for a verdict's reasons:
// "1.20 % holes", "3 skipped polls", "2 clicks with motion", "1.52 %
// missing reports". Empty: none.
std::vector<unit_verdict::Reason> BrokenRules(const DiagnosticRuleFigures& f, const DiagnosticRules& rules);

// A share in % with two decimals, or as many more as it takes for the text
// to stay above `limit` when the share is (1.0002 above 1: "1.0002").
std::string SharePercent(double percent, double limit = kHoleRulePercent);

class RateDiagnostics {
public:
    RateDiagnostics();
    void Add(const RawReport& report, double ms, ReportMarks marks = {});
    // Forgets everything but the nominal rate and the pass distance.
    void Clear();
    // Starts a new set of passes (a new distance); the stroke under way is
    // not one of them.
    void ClearPasses();
    // A nominal rate in Hz to judge against; 0 takes the stream's own.
    void SetNominalHz(int hz) { fixedNominalHz_ = hz > 0 ? hz : 0; }
    // The distance of a resolution pass; 0 or less: none set. A different
    // distance starts new passes.
    void SetPassDistanceInches(double inches);
    double passDistanceInches() const { return passInches_; }
    // The stream's nominal rate: of the intervals in fast motion once there
    // are kMinFastIntervals of them, else of all; 0 before any interval.
    int NominalHz() const;
    // Flicks too: the lead-in's intervals in fast motion count.
    bool RateReached() const { return fastIntervals_ + leadInFast_ >= kMinFastIntervals; }
    // The polling rate as the intervals so far show it.
    PollingStatus Polling() const;
    // Everything so far, the open stroke, click windows and the last
    // interval included.
    DiagnosticFigures Figures() const;

private:
    // A timed interval of the current run.
    struct Timed {
        double ms;
        bool fast;
        bool judged;  // false: a lead-in's, which only tells those after it
    };
    static constexpr int kLateReach = 3;  // intervals either side that may make up a late read
    // The interval figures against each nominal rate (index of kNominalRates).
    // An interval is long at the fastest rates and short at the slowest, and
    // its verdict changes once at most over them, so the counts are kept as
    // runs of rates (an increment at a run's first rate, a decrement after
    // its last) and the longest hole by the slowest rate it is one at.
    struct IntervalTotals {
        uint64_t judged = 0, fast = 0;
        std::array<uint64_t, kRateClasses + 1> holes{}, early{}, late{}, leftOut{};
        std::array<double, kRateClasses> longestFrom{};
        uint64_t leftOutAll = 0;  // estimated or after lost reports, for every rate
        // The last timed intervals of the run, oldest first: the oldest is
        // judged for a hole once kLateReach more have come.
        std::array<Timed, kLateReach + 1> run{};
        int runCount = 0;
    };
    struct Stroke {
        int64_t sumX = 0, sumY = 0;
        uint64_t travelX = 0, travelY = 0;   // counts across whichever way, per axis
        uint64_t jumpsX = 0, jumpsY = 0;     // counts across in jumps, x or y taken as the main axis
        uint32_t moving = 0;
        bool pass = true;  // false when the passes were cleared during it
    };
    struct StrokeTotals {
        uint64_t judged = 0, snapped = 0;
        uint64_t passes = 0;
        double passMean = 0, passM2 = 0;  // Welford, in counts
        int64_t passMin = 0, passMax = 0;
        std::array<int64_t, kMaxPassesKept> passCounts{};
        size_t passHead = 0;  // next slot to write
    };
    // Reads in batches judged by their span. A run is reads in a row whose
    // every report has an interval in fast motion; it is judged when it
    // ends, if half or more of its reports were read in batches (reads one
    // at a time keep the interval rules). Counted against each nominal rate.
    struct SpanTotals {
        double runMs = 0;  // from the read before the run to its last read
        uint64_t runReports = 0, runBatched = 0, runReads = 0;
        std::array<uint64_t, kRateClasses> polls{}, missing{};
    };
    static void EndSpanRun(SpanTotals& totals);
    struct ClickWindow {
        double endMs;
        int64_t counts;
        int button;
    };
    static constexpr int kMaxOpenClicks = 2 * kRateButtonCount;

    size_t NominalClass() const;
    // A new timed interval (judged for an early report against those before
    // it), the run's end (every long one left judged for a hole).
    static void AddTimed(const Timed& interval, IntervalTotals& totals);
    // `final`: a pause or the stream's end, where a long interval in fast
    // motion with fewer than three after it is judged by those there are.
    static void EndRun(IntervalTotals& totals, bool final = false);
    static void JudgeLong(const Timed* intervals, int count, IntervalTotals& totals, bool final = false);
    void Interval(double intervalMs, bool fast, ReportMarks marks);
    void StrokeReport(int32_t x, int32_t y);
    static void CloseStroke(const Stroke& stroke, StrokeTotals& totals);
    static void CloseClick(const ClickWindow& window, std::array<ClickFigures, kRateButtonCount>& clicks);
    void Clicks(const RawReport& report, double ms, int64_t counts);

    int fixedNominalHz_ = 0;
    double passInches_ = 0;

    bool started_ = false;
    double firstMs_ = 0, lastMs_ = 0, motionStartMs_ = 0;
    int32_t lastMain_ = 0;  // the last report's counts on its main axis
    // Intervals by nearest nominal rate: all of them (timed or estimated),
    // and those in fast motion, for the nominal rate.
    std::array<uint64_t, kRateClasses> allClasses_{}, fastClasses_{};
    uint64_t allIntervals_ = 0, fastIntervals_ = 0;
    size_t lastClass_ = 0;  // the last interval's
    uint64_t tooFast_ = 0;  // intervals below kTooFastMs
    uint64_t reports_ = 0;
    IntervalTotals intervals_;
    // The read under way: the time of the read before it, the reports it
    // has still to give, whether all so far were in fast motion.
    SpanTotals spans_;
    double readBeforeMs_ = 0;
    uint32_t readLeft_ = 0, readSize_ = 0;
    bool readFast_ = false;


    bool moved_ = false;  // a report with counts seen
    double lastMotionMs_ = 0;
    Stroke stroke_;
    StrokeTotals strokes_;

    std::array<ClickWindow, kMaxOpenClicks> open_{};
    int openCount_ = 0;
    std::array<ClickFigures, kRateButtonCount> clicks_{};

    LossEvidence evidence_;
    bool readPaused_ = false;  // the read under way began a motion
    uint64_t leadInFast_ = 0;  // lead-in intervals in fast motion: they show the rate too
};

// The six summary lines, each ending in CR LF:
//   Holes: 31 (0.52 %), longest 5.000 ms
//   Early reports: 10 (0.17 %)
//   Skipped polls: 30
//   Angle snapping: no sign of snapping (12 strokes)
//   Motion on click: 3 of 10 button events, largest 3 counts
//   Resolution passes: 4, mean 798 CPI, sd 1.20 %, range 2.90 %
// The holes line ends with ", N intervals left out" when some were left out.
std::string FormatDiagnosticLines(const DiagnosticFigures& f);
// The two lines that came after them (and after a range's line), CR LF ended:
//   Late reads: 12 (0.08 %)                      (of the judged intervals)
//   Fast motion: 15800 of 19000 intervals, polling rate shown   (of all the figures' intervals)
// or "..., polling rate not reached (move faster)", or "..., no polling rate
// fits (<why>)"; and after them the line of the reads judged by their span:
//   Missing reports: 120 (1.52 %)                (of the polls those spans hold)
// and then the lines of the loss judged by the counts (FormatLossLines).
std::string FormatJudgingLines(const DiagnosticFigures& f);

// The pass distance typed into the Diagnostics window, in inches: a positive
// decimal number ("100", "12.5", "3,5") of millimetres or of inches. 0 for
// anything else, which sets no distance.
double PassDistanceInches(const std::string& text, bool inInches);

}  // namespace mouse_tester
