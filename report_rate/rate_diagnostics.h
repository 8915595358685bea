// Sensor and switch diagnostics of one stream of raw mouse reports: holes and
// early reports, skipped polls, angle snapping, motion on click, and
// resolution passes. Portable; fed one report at a time with its time in ms,
// on the analysis side (never in the reader). Memory is fixed: a look-ahead of
// nine reports for the skipped polls, one stroke's aggregates, a few open
// click windows, and the counts of the last kMaxPassesKept passes. No
// allocation per report.
//
// Definitions (the README's "Diagnostics" says the same in words):
// - Intervals are judged as the rate figures take them: not the first 100 ms
//   after motion starts (the lead-in), not across a pause (more than 100 ms
//   without a report). A judged interval longer than 1.5 x the nominal
//   interval is a hole, one shorter than 0.5 x an early report; the interval
//   itself is compared. Intervals whose time the capture estimated (a batched
//   read spread out) or that span lost reports are left out and counted.
// - The nominal interval is 1000 / the nominal rate: the one the caller sets,
//   or else the nominal rate of the median judged interval so far (the same
//   nearest-rate rule as NominalRate).
// - A skipped poll: a judged interval of 1.5 to 2.5 x nominal whose report
//   carries, on the main axis of the nine reports around it, at least 1.8 x
//   the median count of the 4 reports before and the 4 after, all nine in one
//   run without a pause and all moving the same way on that axis (steady
//   motion).
// - A stroke is motion between pauses (more than 100 ms without counts). A
//   stroke of at least 200 counts on its main axis and at most 20 degrees off
//   it is judged for snapping. It is snapped when its reports lack motion on
//   the other axis more often than a straight line at its end-to-end angle
//   would (by 25 points of share or more), or when it has no count at all on
//   the other axis. A line at angle a with k counts per report on the main
//   axis moves the other axis in about min(1, k tan a) of its reports. With at
//   least 5 judged strokes, 30 % or more snapped reads "snapping likely".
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

#include "raw_report.h"

namespace mouse_tester {

inline constexpr double kHoleFactor = 1.5;   // x nominal interval
inline constexpr double kEarlyFactor = 0.5;  // x nominal interval
inline constexpr double kSkipIntervalLow = 1.5, kSkipIntervalHigh = 2.5;  // x nominal interval
inline constexpr double kSkipCountFactor = 1.8;  // x the neighbours' median
inline constexpr int kSkipNeighbours = 8;         // 4 before, 4 after
inline constexpr int64_t kMinStrokeCounts = 200;  // on the main axis
inline constexpr double kSnapNearAxisDegrees = 20.0;
inline constexpr double kSnapExcessShare = 0.25;
inline constexpr uint64_t kSnapMinStrokes = 5;
inline constexpr double kSnapLikelyShare = 0.30;
inline constexpr double kClickQuietMs = 200.0;
inline constexpr double kClickWatchMs = 50.0;
inline constexpr size_t kMaxPassesKept = 64;
inline constexpr double kMmPerInch = 25.4;
// The verdict rule for holes: above this share of the judged intervals.
inline constexpr double kHoleRulePercent = 1.0;

// What the capture knows about a report's interval.
struct ReportMarks {
    bool estimated = false;  // its time was spread out over a batched read
    bool afterLost = false;  // reports were lost just before it
};

enum class SnappingVerdict { NotEnoughStrokes, NoSign, Likely };

struct ClickFigures {
    uint64_t watched = 0;
    uint64_t withMotion = 0;
    int64_t largestCounts = 0;
};

struct DiagnosticFigures {
    int nominalHz = 0;           // what the intervals were judged against; 0 before any
    uint64_t judged = 0;         // judged intervals
    uint64_t leftOut = 0;        // estimated or spanning lost reports
    uint64_t holes = 0, early = 0;
    double longestHoleMs = 0;
    double holesPercent = 0, earlyPercent = 0;  // of the judged intervals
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
};

// Which diagnostics a bench verdict fails on. Defaults: holes above 1 % and
// any skipped poll fail (both are the sensor's or its firmware's faults);
// motion on click does not, since a hand on the mouse moves it too.
struct DiagnosticRules {
    bool holes = true;
    bool skippedPolls = true;
    bool motionOnClick = false;
};

// The rules that the figures break, each as words for a verdict's reasons:
// "1.20 % holes", "3 skipped polls", "2 clicks with motion". Empty: none.
std::vector<std::string> BrokenRules(const DiagnosticFigures& f, const DiagnosticRules& rules);

class RateDiagnostics {
public:
    RateDiagnostics();
    void Add(const RawReport& report, double ms, ReportMarks marks = {});
    // Forgets everything but the nominal rate and the pass distance.
    void Clear();
    // Starts a new set of passes (a new distance); the stroke under way is
    // not one of them.
    void ClearPasses();
    // A nominal rate in Hz to judge against; 0 derives it from the intervals.
    void SetNominalHz(int hz) { fixedNominalHz_ = hz > 0 ? hz : 0; }
    // The distance of a resolution pass; 0 or less: none set.
    void SetPassDistanceInches(double inches) { passInches_ = inches > 0 ? inches : 0; }
    // Everything so far, the open stroke and click windows included.
    DiagnosticFigures Figures() const;

private:
    struct Recent {  // one report in the skipped-poll look-ahead
        int32_t x, y;
        float intervalMs;
        bool judged;
        uint32_t run;
    };
    struct Stroke {
        int64_t sumX = 0, sumY = 0;
        uint32_t moving = 0, zeroX = 0, zeroY = 0;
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
    struct ClickWindow {
        double endMs;
        int64_t counts;
        int button;
    };
    static constexpr int kLookAhead = kSkipNeighbours + 1;
    static constexpr int kMaxOpenClicks = 2 * kRateButtonCount;

    int NominalHz() const { return fixedNominalHz_ > 0 ? fixedNominalHz_ : medianRateHz_; }
    int MedianRateHz() const;
    void Judge(double intervalMs, ReportMarks marks);
    void CheckSkippedPoll();
    static void CloseStroke(const Stroke& stroke, StrokeTotals& totals);
    static void CloseClick(const ClickWindow& window, std::array<ClickFigures, kRateButtonCount>& clicks);
    void Clicks(const RawReport& report, double ms, int64_t counts);

    int fixedNominalHz_ = 0;
    double passInches_ = 0;

    bool started_ = false;
    double firstMs_ = 0, lastMs_ = 0, motionStartMs_ = 0;
    uint32_t run_ = 0;
    // Judged intervals by nearest nominal rate, for the derived nominal rate.
    std::array<uint64_t, std::size(kNominalRates)> rateClasses_{};
    int medianRateHz_ = 0;  // of rateClasses_
    uint64_t judged_ = 0, leftOut_ = 0, holes_ = 0, early_ = 0;
    double longestHoleMs_ = 0;

    std::array<Recent, kLookAhead> recent_{};
    uint64_t recentCount_ = 0;
    uint64_t skippedPolls_ = 0;

    bool moved_ = false;  // a report with counts seen
    double lastMotionMs_ = 0;
    Stroke stroke_;
    StrokeTotals strokes_;

    std::array<ClickWindow, kMaxOpenClicks> open_{};
    int openCount_ = 0;
    std::array<ClickFigures, kRateButtonCount> clicks_{};
};

// The six summary lines, each ending in CR LF:
//   Holes: 31 (0.52 %), longest 5.000 ms
//   Early reports: 10 (0.17 %)
//   Skipped polls: 30
//   Angle snapping: no sign of snapping (12 strokes)
//   Motion on click: 3 of 10 button events, largest 3 counts
//   Resolution passes: 4, mean 798 CPI, sd 1.20 %, range 2.90 %
// The holes line ends with ", N intervals left out" when the capture left
// some out (batched reads or lost reports).
std::string FormatDiagnosticLines(const DiagnosticFigures& f);

// The pass distance typed into the Diagnostics window, in inches: a positive
// decimal number ("100", "12.5", "3,5") of millimetres or of inches. 0 for
// anything else, which sets no distance.
double PassDistanceInches(const std::string& text, bool inInches);

}  // namespace mouse_tester
