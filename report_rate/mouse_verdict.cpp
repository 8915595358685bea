/*
 * Turns a session's measured figures into a pass-or-fail verdict on a mouse, with its reasons, and
 * into the rows of a ledger. Figures are first flattened into MouseVerdictInputs; the diagnostic
 * figures are put in by a separate step, which has to run before the verdict for its data-rate
 * check and the rules to see them. The verdict, the tested-at-all check and the ledger rows then
 * read that one struct and leave it unchanged. The last functions check option text, answering -1
 * for what they refuse.
 */
#include "mouse_verdict.h"

#include <cmath>
#include <cwchar>

#include "rate_analysis.h"

namespace mouse_tester {

namespace {

std::string Hz(double hz) { return std::to_string(std::lround(hz)) + " Hz"; }

// A whole number from `text`, or -1 when it is not one (or too large).
int WholeNumber(const std::wstring& text) {
    // Six digits at most keep the sum below within an int: 999999 is the largest value. Signs and
    // spaces are refused as non-digits, while leading zeros pass, so "005" gives 5.
    if (text.empty() || text.size() > 6) return -1;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return -1;
        value = value * 10 + (c - L'0');
    }
    return value;
}

bool IsNominalRate(int hz) {
    for (int nominal : kNominalRates) {
        if (hz == nominal) return true;
    }
    return false;
}

}  // namespace

// Leaves `diagnostics` at its defaults; DiagnosticVerdictInputs fills it.
MouseVerdictInputs VerdictInputsFromFigures(const RateFigures& f, bool wheelKnown) {
    MouseVerdictInputs in;
    for (int b = 0; b < kVerdictButtons; ++b) {
        in.presses[static_cast<std::size_t>(b)] = f.buttons[static_cast<std::size_t>(b)].presses;
        in.bounces[static_cast<std::size_t>(b)] = f.buttons[static_cast<std::size_t>(b)].bounces;
    }
    in.wheelUp = f.wheelUp;
    in.wheelDown = f.wheelDown;
    in.tiltLeft = f.tiltLeft;
    in.tiltRight = f.tiltRight;
    in.reversals = f.reversals;
    in.travelX = f.travelX;
    in.travelY = f.travelY;
    // Travel one way and the other: travel = forth + back, sum = forth - back.
    const auto stroke = [](uint64_t travel, int64_t sum) {
        const uint64_t net = sum < 0 ? static_cast<uint64_t>(-sum) : static_cast<uint64_t>(sum);
        // The smaller of forth and back: 600 counts right and 400 left give travel 1000 and sum
        // 200, so (1000 - 200) / 2 = 400. Motion one way only gives 0. The comparison comes first
        // because the unsigned subtraction would wrap if net exceeded travel.
        return net >= travel ? 0 : (travel - net) / 2;
    };
    in.strokeX = stroke(f.travelX, f.sumX);
    in.strokeY = stroke(f.travelY, f.sumY);
    in.reports = f.reports;
    in.intervals = f.intervals;
    in.sessionHz = f.sessionHz;
    // The nominal rate that fast motion showed; none (0) where the summary
    // names none, so that the ledger names no rate the mouse may not have.
    in.nominalHz = f.polling.fit == PollingFit::Shown ? f.polling.nominalHz : 0;
    in.rateReached = f.rateReached;
    // Wider than the test for nominalHz above: a fit that is neither Shown nor one of these two
    // leaves nominalHz at 0 with rateFits true.
    in.rateFits = f.polling.fit != PollingFit::TooFast && f.polling.fit != PollingFit::NoIntervals;
    in.lostReports = f.lost;
    in.wheelKnown = wheelKnown;
    in.tiltKnown = wheelKnown;
    return in;
}

unit_verdict::Verdict MouseVerdict(const MouseVerdictInputs& in, const MouseVerdictSettings& settings,
                                   const DiagnosticRules& rules) {
    unit_verdict::Verdict verdict;
    uint64_t unpressed = 0, bouncing = 0;
    for (int b = 0; b < kVerdictButtons; ++b) {
        // Only the buttons the settings ask for must be pressed, but a bounce counts on every
        // button tracked, even one beyond that number.
        if (b < settings.buttons && in.presses[static_cast<std::size_t>(b)] == 0) ++unpressed;
        if (in.bounces[static_cast<std::size_t>(b)] != 0) ++bouncing;
    }
    using namespace unit_verdict::reason;
    verdict.Count(kUntested, unpressed, "button untested", "buttons untested")
        .Count(kBounce, bouncing, "button bounces", "buttons bounce");
    // Unlike the tilt below, a wheel whose amounts are unknown is passed over without a reason.
    if (settings.wheel && in.wheelKnown) {
        if (in.wheelUp == 0) verdict.Add(kWheel, "wheel up untested");
        if (in.wheelDown == 0) verdict.Add(kWheel, "wheel down untested");
        verdict.Count(kWheel, in.reversals, "wheel reversal", "wheel reversals");
    }
    // Both ways must be tested; a log without the amounts cannot show them,
    // and too little to judge is no PASS.
    if (settings.tilt) {
        if (!in.tiltKnown) {
            verdict.Add(kTilt, "tilt wheel not judged (the log holds no tilt amounts)");
        } else {
            if (in.tiltLeft == 0) verdict.Add(kTilt, "tilt left untested");
            if (in.tiltRight == 0) verdict.Add(kTilt, "tilt right untested");
        }
    }
    // Travel, not stroke, is compared here, so motion one way along an axis is enough.
    if (in.travelX < kMinAxisTravel) verdict.Add(kAxis, "x axis unmoved");
    if (in.travelY < kMinAxisTravel) verdict.Add(kAxis, "y axis unmoved");
    // The chain gives at most one rate reason, the most basic first: each later test means
    // something only once those before it have passed. An expected rate of 0 or less turns the
    // check off.
    if (settings.expectedHz > 0) {
        if (in.intervals == 0) {
            verdict.Add(kRate, "rate not measured");
        } else if (!in.rateFits) {
            verdict.Add(kRate, "no polling rate fits");
        } else if (!in.rateReached) {
            // Slow motion leaves polls empty: the rate it shows is the hand's.
            verdict.Add(kRate, "rate not reached (move faster)");
        } else if (in.nominalHz != settings.expectedHz) {
            verdict.Add(kRate, "nominal rate " + Hz(in.nominalHz) + " not " + Hz(settings.expectedHz));
        } else if (in.diagnostics.dataHz > 0 && in.diagnostics.dataHz != settings.expectedHz) {
            // New data at half the polls: the mouse reports at the rate, and
            // moves at half of it.
            verdict.Add(kRate, "data rate " + Hz(in.diagnostics.dataHz) + " not " + Hz(settings.expectedHz));
        }
    }
    verdict.Count(kMissing, in.lostReports, "report lost", "reports lost");
    for (unit_verdict::Reason& reason : BrokenRules(in.diagnostics, rules)) verdict.Add(std::move(reason));
    return verdict;
}

void DiagnosticVerdictInputs(const DiagnosticFigures& f, MouseVerdictInputs& in) { in.diagnostics = f.RuleFigures(); }

// Whether anything was done that shows a unit was really tried. Left presses count only beyond
// `closingClicks`: with 1, a single left press proves nothing and a second does. Pointer motion
// must go both ways, since a stroke is the lesser of the two directions.
bool MouseUnitTested(const MouseVerdictInputs& in, uint64_t closingClicks) {
    if (in.wheelUp != 0 || in.wheelDown != 0) return true;
    if (in.tiltLeft != 0 || in.tiltRight != 0) return true;
    if (in.strokeX >= kMinTestedStroke || in.strokeY >= kMinTestedStroke) return true;
    if (in.presses[0] > closingClicks) return true;  // Left
    for (std::size_t b = 1; b < in.presses.size(); ++b) {
        if (in.presses[b] != 0) return true;
    }
    return false;
}

// Gives, for example, "5 buttons; wheel; 1000 Hz; tilt wheel". The wheel is named either way, the
// rate and the tilt only when they are asked for.
std::string VerdictSettingsText(const MouseVerdictSettings& settings) {
    std::string text = std::to_string(settings.buttons) + " buttons; " + (settings.wheel ? "wheel" : "no wheel");
    if (settings.expectedHz > 0) text += "; " + Hz(settings.expectedHz);
    if (settings.tilt) text += "; tilt wheel";
    return text;
}

// Presses and bounces are summed over every tracked button, whatever the settings ask for. A
// nominal rate of 0 means that fast motion showed none.
std::vector<unit_verdict::LedgerCount> MouseLedgerCounts(const MouseVerdictInputs& in) {
    uint64_t presses = 0, bounces = 0;
    for (int b = 0; b < kVerdictButtons; ++b) {
        presses += in.presses[static_cast<std::size_t>(b)];
        bounces += in.bounces[static_cast<std::size_t>(b)];
    }
    return {
        {"Reports", std::to_string(in.reports)},
        {"Rate Hz", std::to_string(std::lround(in.sessionHz))},
        {"Nominal Hz", std::to_string(in.nominalHz)},
        {"Presses", std::to_string(presses)},
        {"Bounces", std::to_string(bounces)},
        {"Wheel up", std::to_string(in.wheelUp)},
        {"Wheel down", std::to_string(in.wheelDown)},
        {"Reversals", std::to_string(in.reversals)},
        {"Travel x", std::to_string(in.travelX)},
        {"Travel y", std::to_string(in.travelY)},
        {"Lost reports", std::to_string(in.lostReports)},
    };
}

int ButtonsOptionValue(const std::wstring& text) {
    const int value = WholeNumber(text);
    return value == 2 || value == 3 || value == 5 ? value : -1;
}

// A refused value must not be passed on as expectedHz: MouseVerdict checks the rate only above 0,
// so -1 would silently drop that check.
int ExpectRateOptionValue(const std::wstring& text) {
    const int value = WholeNumber(text);
    return IsNominalRate(value) ? value : -1;
}

}  // namespace mouse_tester
