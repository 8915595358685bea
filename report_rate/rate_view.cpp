/*
 * Holds the live session or a loaded log, a second log compared with it and the time-range cuts of
 * both, and turns them into plot layers, a time axis and control texts. ShowLive or ShowLog sets
 * the main analysis first; SetRange and Compare then derive the cuts from the whole analyses,
 * which are kept beside them. Plot bounds are worked out on the whole analyses, while the figures
 * come from a cut where there is one. The text functions at the end keep no state: they pair
 * figures already computed with control ids.
 */
#include "rate_view.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "trackmere_resource.h"

namespace mouse_tester {

namespace {

// Indexed by the axis selector's item, so the order must match kAxisChoiceNames: item 2 is Log.
// View clamps to 0..2, which has to change with the length of these arrays.
constexpr AxisChoice kAxisValues[] = {AxisChoice::Fit, AxisChoice::Linear, AxisChoice::Log};
constexpr PlotStyle kStyleValues[] = {PlotStyle::Points, PlotStyle::Lines, PlotStyle::Both};

}  // namespace

std::string Decimal(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Takes ownership and frees the analysis held before, so references got earlier from session() or
// Shown() end here, as do the pointers in layers built from it.
void RateView::ShowLive(std::unique_ptr<RateAnalysis> session) {
    analysis_ = std::move(session);
    showingLog_ = false;
    logHoldsAmounts_ = false;
    logName_.clear();
    rangeAnalysis_.reset();  // live input shows the last 10 s
}

void RateView::ShowLog(std::unique_ptr<RateAnalysis> log, const std::string& name, bool holdsAmounts) {
    analysis_ = std::move(log);
    showingLog_ = true;
    logHoldsAmounts_ = holdsAmounts;
    logName_ = name;
    range_ = {};  // a new log is shown whole
    rangeAnalysis_.reset();
    // The second log itself stays; with its cut gone, ComparedShown falls back to the whole of it,
    // matching the emptied range.
    comparedRange_.reset();
}

bool RateView::SetRange(const TimeRange& typed, int bounceThresholdMs) {
    if (!showingLog_ || !analysis_) return false;
    // The comparison is field by field and exact, so repeating the same range does not cut the
    // logs again.
    if (typed.hasFrom == range_.hasFrom && typed.hasTo == range_.hasTo && typed.fromMs == range_.fromMs &&
        typed.toMs == range_.toMs) {
        return false;
    }
    range_ = typed;
    const bool cutNow = range_.hasFrom || range_.hasTo;
    // Cut from the whole log, not from the previous cut, so a range widened from 1000-2000 ms to
    // 500-3000 ms gets its reports back. With neither end set both cuts become null, and Shown and
    // ComparedShown return the whole logs.
    rangeAnalysis_ = cutNow ? CutToRange(*analysis_, range_, bounceThresholdMs) : nullptr;
    comparedRange_ = cutNow && compared_ ? CutToRange(*compared_, range_, bounceThresholdMs) : nullptr;
    return true;
}

void RateView::Compare(std::unique_ptr<RateAnalysis> other, const std::string& name, int bounceThresholdMs) {
    compared_ = std::move(other);
    comparedName_ = name;
    // A log added while a range is set is cut at once, so both columns cover the same times. The
    // cut reads compared_, which must therefore be assigned first.
    comparedRange_ = range_.hasFrom || range_.hasTo ? CutToRange(*compared_, range_, bounceThresholdMs) : nullptr;
}

void RateView::ClearComparison() {
    compared_.reset();
    comparedRange_.reset();
    comparedName_.clear();
}

void RateView::SetBounceThresholdMs(int ms) {
    // The whole analyses and their cuts count bounces separately, so each one present needs the
    // new threshold.
    for (RateAnalysis* each : {analysis_.get(), rangeAnalysis_.get(), compared_.get(), comparedRange_.get()}) {
        if (each != nullptr) each->SetBounceThresholdMs(ms);  // recounts every press so far
    }
}

PlotView RateView::View(const PlotChoices& choices) const {
    PlotView view;
    // An index outside the items, such as -1 for no selection, is clamped to the nearest valid
    // one.
    view.type = kPlotTypes[static_cast<size_t>(std::clamp<int>(choices.type, 0, static_cast<int>(kPlotTypeCount) - 1))].type;
    view.axis = kAxisValues[std::clamp(choices.axis, 0, 2)];
    view.style = kStyleValues[std::clamp(choices.style, 0, 2)];
    if (!showingLog_ || !analysis_) return view;  // the last 10 s
    // A log's range, or the whole of the longer log.
    double endMs = analysis_->MsOf(analysis_->lastTicks());
    if (compared_ && !compared_->empty()) endMs = std::max(endMs, compared_->MsOf(compared_->lastTicks()));
    // Milliseconds become seconds here: a range from 1500 ms starts the axis at 1.5. An open start
    // is 0, the log's beginning.
    view.fromSeconds = range_.hasFrom ? range_.fromMs / 1000 : 0;
    view.toSeconds = range_.hasTo ? range_.toMs / 1000 : endMs / 1000;
    return view;
}

std::vector<PlotLayer> RateView::Layers(int device, int64_t nowTicks) const {
    std::vector<PlotLayer> layers;
    if (!analysis_) return layers;
    // `whole` gives the layer its reports and tick positions; `shown`, possibly a cut, gives the
    // percentiles and the nominal interval.
    auto add = [&](const RateAnalysis& whole, const RateAnalysis& shown, int layerDevice, const std::string& name) {
        PlotLayer layer;
        // A plain pointer to an analysis the view owns: the layer must not be used after that
        // analysis is replaced or cleared.
        layer.analysis = &whole;
        layer.device = layerDevice;
        layer.name = name;
        if (whole.empty()) {
            // From after to makes an interval that no tick falls in.
            layer.fromTicks = 1;  // nothing in range
            layer.toTicks = 0;
        } else if (showingLog_) {
            layer.originTicks = TicksAtMs(whole, 0);
            // An open end takes the extreme tick value, so no report is left out on that side.
            layer.fromTicks = range_.hasFrom ? TicksAtMs(whole, range_.fromMs) : INT64_MIN;
            layer.toTicks = range_.hasTo ? TicksAtMs(whole, range_.toMs) : INT64_MAX;
        } else {
            // Live: the last 10 s up to now; a compared log's last 10 s beside it.
            layer.originTicks = &whole == analysis_.get() ? nowTicks : whole.lastTicks();
            // Seconds times ticks per second: at 10,000,000 ticks a second the start lies
            // 100,000,000 ticks before the origin.
            layer.fromTicks =
                layer.originTicks - static_cast<int64_t>(kLivePlotSeconds * static_cast<double>(whole.frequency()));
            layer.toTicks = layer.originTicks;
        }
        const RateFigures f = shown.Figures(layerDevice, shown.lastTicks());
        // Without an interval the three values keep their 0.
        if (f.intervals > 0) {
            layer.p1Ms = f.p1Ms;
            layer.p99Ms = f.p99Ms;
            // The period of the nominal rate: 125 Hz gives 8 ms. The test avoids dividing by zero
            // when there is no nominal rate.
            layer.nominalMs = f.nominalHz > 0 ? 1000.0 / f.nominalHz : 0;
        }
        layers.push_back(layer);
    };
    add(*analysis_, Shown(), device, showingLog_ ? "this log" : "live");
    // The chosen device belongs to the main session, so the compared log is drawn with every
    // device.
    if (compared_) add(*compared_, *ComparedShown(), RateAnalysis::kAllDevices, "compared");
    return layers;
}

std::string RateView::RangeLine() const {
    if (!showingLog_ || !cut()) return {};
    std::string line = FormatRangeLine(range_);
    if (line.size() < 2 || analysis_->keepsAll()) return line;
    const double keptMs = analysis_->MsOf(analysis_->keptFromTicks());
    // A range starting at or after the first kept row lost nothing. With rows kept from 1234.5 ms,
    // a start at 2000 is plain, while a start at 0 or an open one is marked partial.
    if (range_.hasFrom && range_.fromMs >= keptMs) return line;
    // Inserted before the line's last two characters, so that its ending stays last; the size test
    // above keeps this position valid.
    line.insert(line.size() - 2, " (partial: the rows from " + Decimal(keptMs, 1) + " ms on)");
    return line;
}

namespace {

// The nominal rate's box (a few characters wide): named only where fast
// motion showed it; "none" where no polling rate fits. The note under the
// figures says the rest.
std::string NominalBoxText(const RateFigures& f) {
    switch (f.polling.fit) {
        case PollingFit::Shown: return std::to_string(f.polling.nominalHz);
        case PollingFit::NoIntervals:
        case PollingFit::TooFast: return "none";
        case PollingFit::NotReached:
        case PollingFit::NoReports: break;
    }
    return "-";
}

// The note under the figures (one line of about 50 characters): that no
// polling rate fits or that the nominal rate was not reached, as the
// summary's Rate line says, and that the interval figures are estimates.
std::string FiguresNote(const RateFigures& f) {
    // The polling result goes first, as there is room for one note; the plain estimates note is
    // reached only for Shown and NoReports.
    switch (f.polling.fit) {
        case PollingFit::NoIntervals:
        case PollingFit::TooFast: return "No polling rate fits (the summary says why)";
        case PollingFit::NotReached:
            return f.estimated ? "Nominal rate not reached; figures are estimates" : "Nominal rate not reached: move faster";
        case PollingFit::Shown:
        case PollingFit::NoReports: break;
    }
    return f.estimated ? "Interval figures are estimates: reports read in batches" : "";
}

}  // namespace

std::vector<ControlText> FigureTexts(const RateFigures& f, bool showingLog) {
    // Without word on the amounts, a log is taken not to hold them and live input to hold them.
    return FigureTexts(f, showingLog, !showingLog);
}

std::vector<ControlText> FigureTexts(const RateFigures& f, bool showingLog, bool amountsKnown) {
    const bool any = f.intervals > 0;
    // With no interval the statistics have no value, and a dash keeps them from reading as a
    // measured 0.000.
    auto ms = [&](double value) { return any ? Decimal(value, 3) : std::string("-"); };
    std::vector<ControlText> texts = {
        {IDC_RATE_REPORTS, std::to_string(f.reports)},
        {IDC_RATE_LIVE_HZ, Decimal(f.liveHz, 0)},
        {IDC_RATE_SESSION_HZ, any ? Decimal(f.sessionHz, 1) : "-"},
        {IDC_RATE_NOMINAL_HZ, NominalBoxText(f)},
        {IDC_RATE_MEAN, ms(f.meanMs)},
        {IDC_RATE_MEDIAN, ms(f.medianMs)},
        {IDC_RATE_MIN, ms(f.minMs)},
        {IDC_RATE_MAX, ms(f.maxMs)},
        {IDC_RATE_SD, ms(f.sdMs)},
        {IDC_RATE_P1, ms(f.p1Ms)},
        {IDC_RATE_P99, ms(f.p99Ms)},
        {IDC_RATE_SUM_X, std::to_string(f.sumX)},
        {IDC_RATE_SUM_Y, std::to_string(f.sumY)},
        {IDC_RATE_WHEEL_UP, amountsKnown ? std::to_string(f.wheelUp) : "-"},
        {IDC_RATE_WHEEL_DOWN, amountsKnown ? std::to_string(f.wheelDown) : "-"},
        {IDC_RATE_REVERSALS, amountsKnown ? std::to_string(f.reversals) : "-"},
        {IDC_RATE_TILT_LEFT, amountsKnown ? std::to_string(f.tiltLeft) : "-"},
        {IDC_RATE_TILT_RIGHT, amountsKnown ? std::to_string(f.tiltRight) : "-"},
        {IDC_RATE_LOST, showingLog ? "-" : std::to_string(f.lost)},
        {IDC_RATE_BATCHED, f.reports > 0 ? Decimal(f.batchedPercent, 1) + " %" : "-"},
        {IDC_RATE_ESTIMATED, FiguresNote(f)},
    };
    // Three consecutive ids per button: presses, bounces, shortest gap. Button 1 uses the first id
    // plus 3, 4 and 5, so the resource ids must keep this stride.
    for (int b = 0; b < kRateButtonCount; ++b) {
        const ButtonFigures& button = f.buttons[static_cast<size_t>(b)];
        texts.push_back({IDC_RATE_BUTTON_FIRST + 3 * b, std::to_string(button.presses)});
        texts.push_back({IDC_RATE_BUTTON_FIRST + 3 * b + 1, std::to_string(button.bounces)});
        texts.push_back({IDC_RATE_BUTTON_FIRST + 3 * b + 2, button.bounces ? Decimal(button.shortestGapMs, 1) : "-"});
    }
    return texts;
}

std::vector<ControlText> ComparisonTexts(const RateView& view, const RateFigures& shown) {
    // The order of these entries is the order of the panel's rows, since the loop below gives
    // entry i to control first + i.
    auto column = [](const RateFigures& f) {
        const bool any = f.intervals > 0;
        auto ms = [&](double value) { return any ? Decimal(value, 3) : std::string("-"); };
        return std::array<std::string, IDC_RATE_COMPARE_ROWS>{
            std::to_string(f.reports), any ? Decimal(f.sessionHz, 1) : "-", NominalBoxText(f),
            ms(f.meanMs), ms(f.medianMs), ms(f.sdMs), ms(f.p1Ms), ms(f.p99Ms), ms(f.maxMs),
            std::to_string(f.sumX), std::to_string(f.sumY)};
    };
    const RateAnalysis* other = view.ComparedShown();
    // Left empty without a comparison, and still sent to the controls, which wipes the texts of an
    // earlier one.
    std::array<std::string, IDC_RATE_COMPARE_ROWS> mine{}, theirs{};
    if (other != nullptr) {
        mine = column(shown);
        theirs = column(other->Figures(RateAnalysis::kAllDevices, other->lastTicks()));
    }
    std::vector<ControlText> texts = {
        {IDC_RATE_COMPARE_THIS, other != nullptr ? (view.showingLog() ? "This log" : "Live") : ""},
        {IDC_RATE_COMPARE_OTHER, other != nullptr ? view.comparedName() : ""},
    };
    for (int i = 0; i < IDC_RATE_COMPARE_ROWS; ++i) {
        texts.push_back({IDC_RATE_COMPARE_FIRST + i, mine[static_cast<size_t>(i)]});
        texts.push_back({IDC_RATE_COMPARE_OTHER_FIRST + i, theirs[static_cast<size_t>(i)]});
    }
    return texts;
}

}  // namespace mouse_tester
