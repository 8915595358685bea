// The diagnostics' summary lines, the Rate line's forms and the verdict's
// rules (rate_diagnostics.h). Portable.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "decimal_text.h"
#include "rate_diagnostics.h"
#include "verdict.h"

namespace mouse_tester {

namespace {

// snprintf returns the length the full text would need, not what it stored, so the length is
// clamped to the 63 characters that fit. A failed call (negative) gives an empty string, and a
// huge value is cut short instead of being read past the buffer.
std::string Fixed(double value, int decimals) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

}  // namespace

// Adds one decimal at a time and parses the text back until the printed number itself exceeds the
// limit. With a limit of 1, 1.0002 prints as 1.00, then 1.000, then 1.0002, where it stops. Nine
// decimals is the cap, so a smaller excess still prints as the limit. A share at or below the
// limit keeps two decimals.
std::string SharePercent(double percent, double limit) {
    int decimals = 2;
    std::string text = Fixed(percent, decimals);
    // Printed as at or below the limit while it is above: more digits.
    while (percent > limit && std::strtod(text.c_str(), nullptr) <= limit && decimals < 9) text = Fixed(percent, ++decimals);
    return text;
}

std::string NoFitReason(const PollingStatus& s) {
    using unit_verdict::CountedReason;
    if (s.fit == PollingFit::TooFast) {
        // Four decimals are needed to show 0.0625 in full. kTooFastMs is built from a literal 8000
        // while the rate named here is the last entry of kNominalRates, so the two must stay in
        // step.
        return "most intervals below " + Fixed(kTooFastMs, 4) + " ms, faster than " +
               std::to_string(kNominalRates[kRateClasses - 1]) + " Hz polling";
    }
    if (s.fit != PollingFit::NoIntervals) return {};
    if (s.reports == 1) return "1 report";
    const std::string reports = CountedReason(s.reports, "report", "reports");
    // Without a positive span the reports all carry one time, and "in 0.0 ms" would say nothing.
    if (!(s.spanMs > 0)) return reports + " read at one time";
    return reports + " in " + Fixed(s.spanMs, 1) + " ms, none " + Fixed(kLeadInMs, 0) + " ms into a motion";
}

std::string PollingText(const PollingStatus& s) {
    switch (s.fit) {
        case PollingFit::Shown: return "nominal " + std::to_string(s.nominalHz) + " Hz";
        case PollingFit::NotReached: return "nominal not reached";
        case PollingFit::NoIntervals:
        case PollingFit::TooFast: return "no polling rate fits: " + NoFitReason(s);
        // Leaves the switch for the return below it, which gives the text for a stream without
        // reports.
        case PollingFit::NoReports: break;
    }
    return "nominal 0 Hz";
}

std::string FormatDiagnosticLines(const DiagnosticFigures& f) {
    using unit_verdict::CountedReason;
    constexpr char kEol[] = "\r\n";
    std::string s = "Holes: " + std::to_string(f.holes) + " (" + SharePercent(f.holesPercent) + " %), longest " +
                    Fixed(f.longestHoleMs, 3) + " ms";
    // Stays on the holes line, before its line end, so the number of lines is the same with or
    // without left-out intervals.
    if (f.leftOut > 0) s += ", " + CountedReason(f.leftOut, "interval", "intervals") + " left out";
    s += kEol;
    // Counted against a nominal rate: only where fast motion showed it.
    if (f.rateReached) {
        s += "Early reports: " + std::to_string(f.early) + " (" + Fixed(f.earlyPercent, 2) + " %)" + kEol;
    } else {
        s += std::string("Early reports: not judged (nominal not reached)") + kEol;
    }
    s += "Skipped polls: " + std::to_string(f.skippedPolls) + kEol;
    // Indexed by the value of SnappingVerdict, so the texts must keep the order of its
    // enumerators.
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
    // Tests passCpi and not passes, because without a distance there is no CPI to show even when
    // strokes were counted.
    if (f.passCpi.empty()) {
        s += std::string("Resolution passes: none") + kEol;
    } else {
        // The count covers every pass since the last clearing, so it can exceed the kMaxPassesKept
        // values held in passCpi.
        s += "Resolution passes: " + std::to_string(f.passes) + ", mean " + Fixed(f.meanCpi, 0) + " CPI, sd " +
             Fixed(f.sdPercent, 2) + " %, range " + Fixed(f.rangePercent, 2) + " %" + kEol;
    }
    return s;
}

std::string FormatJudgingLines(const DiagnosticFigures& f) {
    // 12 late reads of 15000 judged intervals give 0.08. With nothing judged the share is 0, which
    // avoids dividing by zero.
    const double latePercent = f.judged > 0 ? 100.0 * static_cast<double>(f.lateReads) / static_cast<double>(f.judged) : 0;
    // The conditional parts need their parentheses, since + binds tighter than ?:. The polling fit
    // is tested before rateReached, so a stream that no rate fits never reads as "polling rate
    // shown".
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

std::vector<unit_verdict::Reason> BrokenRules(const DiagnosticRuleFigures& f, const DiagnosticRules& rules) {
    using unit_verdict::CountedReason;
    using namespace unit_verdict::reason;
    // Reasons are appended in a fixed order, and several can apply at once.
    std::vector<unit_verdict::Reason> broken;
    // Loss is judged by the counts the reports carried (loss_evidence.h);
    // the holes and the reads' spans are shown, and decide nothing: a
    // healthy mouse leaves polls empty that no interval tells from a loss.
    if (rules.holes) {
        // Too little evidence is itself a reason, so with this switch on an empty result means
        // that loss was judged. The percentage is not read in that case.
        if (!f.lossJudged) {
            broken.push_back({kNotJudged, "loss not judged: move faster for longer"});
        } else if (f.missingPercent > kHoleRulePercent) {
            // The rule is strictly above the limit, so exactly 1 % breaks nothing, and
            // SharePercent keeps 1.0002 from being shown as 1.00.
            broken.push_back({kMissing, SharePercent(f.missingPercent) + " % missing reports"});
        }
    }
    // Unjudged loss adds nothing here; only the holes switch reports it.
    if (rules.skippedPolls && f.lossJudged && f.skippedPolls > 0) {
        broken.push_back({kSkipped, CountedReason(f.skippedPolls, "skipped poll", "skipped polls")});
    }
    // No switch governs this one. RuleFigures passes 0 unless the loss figures flag repeats, so
    // any count above 0 is a reason.
    if (f.repeated > 0) {
        broken.push_back({kRepeat, CountedReason(f.repeated, "repeated report", "repeated reports")});
    }
    if (rules.motionOnClick && f.clicksWithMotion > 0) {
        broken.push_back({kClickMotion, CountedReason(f.clicksWithMotion, "click", "clicks") + " with motion"});
    }
    return broken;
}

double PassDistanceInches(const std::string& text, bool inInches) {
    DecimalText number;
    // The parsed number is read only after ParseDecimal succeeds. Text over 12 characters or
    // without digits returns 0, which SetPassDistanceInches takes as no distance.
    if (text.size() > 12 || !ParseDecimal(text, number) || number.digits == 0) return 0;
    // Typed as millimetres, 100 becomes 100 / 25.4, about 3.937 inches.
    return inInches ? number.value() : number.value() / kMmPerInch;
}

}  // namespace mouse_tester
