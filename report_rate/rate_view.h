// What the Report rate window shows, portable: the live session or a loaded
// log, the time range the log is cut to and a second log compared with it;
// from these the plots' layers and view, and the texts of the figures and of
// the comparison. The window's panels read it; the window owns it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plot_axis.h"
#include "plot_series.h"
#include "rate_analysis.h"

namespace mouse_tester {

// One log (or the live input) on a plot: its reports of `device` from
// `fromTicks` to `toTicks`, drawn against time from `originTicks`.
struct PlotLayer {
    const RateAnalysis* analysis = nullptr;
    int device = RateAnalysis::kAllDevices;
    int64_t fromTicks = 0, toTicks = 0, originTicks = 0;
    std::string name;  // the legend's, when there are two layers
    // The interval percentiles and nominal interval of the figures shown.
    double p1Ms = 0, p99Ms = 0, nominalMs = 0;
};

struct PlotView {
    PlotType type = PlotType::Interval;
    AxisChoice axis = AxisChoice::Fit;
    PlotStyle style = PlotStyle::Points;
    double fromSeconds = -10, toSeconds = 0;  // the time axis (the path's x axis fits its data)
};

// The plots' selectors, as the indexes of their combo boxes' items.
struct PlotChoices {
    int type = 0, axis = 0, style = 0;
};
inline constexpr const char* kAxisChoiceNames[] = {"Auto (fits the data)", "Linear", "Log"};
inline constexpr const char* kStyleChoiceNames[] = {"Points", "Lines", "Points and lines"};
// Live input: the plots show this much before now.
inline constexpr double kLivePlotSeconds = 10.0;

// A control's text, by the control's id.
struct ControlText {
    int id;
    std::string text;
};

// "12.346": `value` with `decimals` decimals.
std::string Decimal(double value, int decimals);

class RateView {
public:
    // Live input from now on in `session`; no range, the comparison kept.
    void ShowLive(std::unique_ptr<RateAnalysis> session);
    // A loaded log in place of live input, shown whole; the comparison kept.
    // `holdsAmounts`: its rows carry the wheel's and tilt's amounts (the
    // buttondata column).
    void ShowLog(std::unique_ptr<RateAnalysis> log, const std::string& name, bool holdsAmounts = false);
    // Cuts the log (and the compared log) to `typed`; false when it is the
    // range shown already (nothing to do). Live input has no range.
    bool SetRange(const TimeRange& typed, int bounceThresholdMs);
    void Compare(std::unique_ptr<RateAnalysis> other, const std::string& name, int bounceThresholdMs);
    void ClearComparison();
    // Recounts the bounces of every analysis shown.
    void SetBounceThresholdMs(int ms);

    bool has() const { return analysis_ != nullptr; }
    RateAnalysis& session() { return *analysis_; }
    const RateAnalysis& session() const { return *analysis_; }
    // The analysis the figures show: the range's, or the whole session's.
    const RateAnalysis& Shown() const { return rangeAnalysis_ ? *rangeAnalysis_ : *analysis_; }
    RateAnalysis& Shown() { return rangeAnalysis_ ? *rangeAnalysis_ : *analysis_; }
    // The compared log's figures as shown (its range's); null without one.
    const RateAnalysis* ComparedShown() const {
        return comparedRange_ ? comparedRange_.get() : compared_.get();
    }
    bool showingLog() const { return showingLog_; }
    // The wheel's and tilt's amounts are known: live input, or a log that holds them.
    bool amountsKnown() const { return !showingLog_ || logHoldsAmounts_; }
    bool cut() const { return rangeAnalysis_ != nullptr; }
    const std::string& logName() const { return logName_; }
    const std::string& comparedName() const { return comparedName_; }
    const TimeRange& range() const { return range_; }
    // The summary's range line of a cut log (empty otherwise): "Range: 0.0
    // ms to end of the log", ending with " (partial: the rows from 1234.5 ms
    // on)" when the log had more rows than it keeps (kLogRingCapacity) and
    // the range begins before the first it kept.
    std::string RangeLine() const;

    // The left plot's type, axis, style and time axis.
    PlotView View(const PlotChoices& choices) const;
    // The session's `device` (live: the last 10 s up to `nowTicks`) and the
    // compared log's, every device, in that order.
    std::vector<PlotLayer> Layers(int device, int64_t nowTicks) const;

private:
    std::unique_ptr<RateAnalysis> analysis_;
    bool showingLog_ = false;
    bool logHoldsAmounts_ = false;
    std::string logName_;  // the loaded log's description
    TimeRange range_;
    std::unique_ptr<RateAnalysis> rangeAnalysis_;  // the loaded log's reports in the range
    std::unique_ptr<RateAnalysis> compared_;       // a second log, over the plots and beside the figures
    std::unique_ptr<RateAnalysis> comparedRange_;  // its reports in the range
    std::string comparedName_;
};

// The Figures and Buttons panels' texts: "-" for a figure with nothing to
// show (no interval yet; the wheel and lost reports of a log, which holds
// neither).
std::vector<ControlText> FigureTexts(const RateFigures& f, bool showingLog);
// The same where a log's wheel and tilt amounts may be known (`amountsKnown`).
std::vector<ControlText> FigureTexts(const RateFigures& f, bool showingLog, bool amountsKnown);

// The Comparison panel's texts: the window's figures (`shown`) beside the
// compared log's, with the columns' heads; all empty without a comparison.
std::vector<ControlText> ComparisonTexts(const RateView& view, const RateFigures& shown);

}  // namespace mouse_tester
