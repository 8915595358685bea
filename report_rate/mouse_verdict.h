// Trackmere's verdict on a mouse, from the figures of one session, and its
// bench switches. Portable; it takes the few figures it needs, not the whole
// analysis.
//
// PASS when all of these hold, else FAIL with the reasons in this order:
// - Buttons: each of the first N buttons (Left, Right, Middle, X1, X2; N is
//   2, 3 or 5) pressed at least once ("K buttons untested"), and no button
//   bounced, one outside the N too ("K buttons bounce").
// - Wheel (unless switched off, or not known: a loaded log holds no wheel
//   amounts): at least one notch up ("wheel up untested") and one down
//   ("wheel down untested"), and no reversal ("K wheel reversals").
// - Tilt wheel (only when switched on, /tilt, and known): at least one step
//   left ("tilt left untested") and one right ("tilt right untested"); with
//   its amounts not known (a log without them) it is not judged, and says so
//   ("tilt wheel not judged (the log holds no tilt amounts)").
// - Motion: at least kMinAxisTravel counts of travel on each axis ("x axis
//   unmoved", "y axis unmoved").
// - Rate (only when an expected rate is given): a rate was measured ("rate not
//   measured"), intervals that some polling rate fits ("no polling rate
//   fits"), the motion was fast enough for long enough to show the
//   polling rate ("rate not reached (move faster)": kMinFastIntervals in fast
//   motion), and the nominal rate, the polling rate it showed, equals it
//   ("nominal rate 500 Hz not 1000 Hz"). The session rate depends on the
//   hand (a mouse sends nothing at a poll without counts) and is not judged.
// - Capture: no report lost ("K reports lost").
// - Diagnostics, each as switched on: holes above 1 % of the judged intervals
//   ("1.20 % holes"), skipped polls ("3 skipped polls"), button events with
//   motion on click ("2 clicks with motion"), missing reports of batched
//   reads above 1 % of the polls their spans hold ("1.52 % missing
//   reports", with the holes' switch). By default the first two are
//   on and motion on click is off (a hand on the mouse moves it too).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ledger.h"
#include "rate_analysis.h"
#include "rate_diagnostics.h"
#include "verdict.h"

namespace mouse_tester {

inline constexpr int kVerdictButtons = 5;  // Left, Right, Middle, X1, X2
inline constexpr int kDefaultVerdictButtons = 5;
// Counts of travel each axis needs: 100 counts are 3.2 mm at 800 CPI, more
// than a hand resting on the mouse makes, less than any deliberate stroke.
inline constexpr uint64_t kMinAxisTravel = 100;

struct MouseVerdictInputs {
    std::array<uint64_t, kVerdictButtons> presses{};
    std::array<uint64_t, kVerdictButtons> bounces{};
    uint64_t wheelUp = 0, wheelDown = 0, reversals = 0;
    uint64_t tiltLeft = 0, tiltRight = 0;  // steps of the tilt wheel each way
    // Counts moved along each axis, whichever way.
    uint64_t travelX = 0, travelY = 0;
    // Counts moved each way along the axis: the smaller of its two ways.
    uint64_t strokeX = 0, strokeY = 0;
    uint64_t reports = 0;
    uint64_t intervals = 0;  // intervals in the rate statistics; 0: no rate measured
    double sessionHz = 0;
    int nominalHz = 0;           // the polling rate that fast motion showed; 0: none named
    bool rateReached = false;    // fast motion showed the polling rate
    bool rateFits = true;        // false: intervals faster than any polling rate
    uint64_t lostReports = 0;
    bool wheelKnown = true;      // false: a loaded log, whose wheel is not judged
    bool tiltKnown = true;       // false: a log without the tilt's amounts (no buttondata column)
    DiagnosticRuleFigures diagnostics;  // DiagnosticVerdictInputs
};

// Puts the diagnostics' figures that the verdict's rules read into `in`.
void DiagnosticVerdictInputs(const DiagnosticFigures& f, MouseVerdictInputs& in);

struct MouseVerdictSettings {
    int buttons = kDefaultVerdictButtons;  // 2, 3 or 5
    bool wheel = true;                     // false: a mouse without a wheel
    int expectedHz = 0;                    // 0: the rate is not checked
    bool tilt = false;                     // true: the tilt wheel is judged (/tilt)
};

// The verdict's inputs from the figures of one device (or all); `wheelKnown`
// false for a loaded log. Every input is filled here.
MouseVerdictInputs VerdictInputsFromFigures(const RateFigures& f, bool wheelKnown);

// `diagnostics`: which of the diagnostics' rules are switched on.
unit_verdict::Verdict MouseVerdict(const MouseVerdictInputs& in, const MouseVerdictSettings& settings,
                                   const DiagnosticRules& diagnostics = {});

// Whether the session tested anything of the unit: a button pressed, a wheel
// notch, or real travel, a stroke there and back of kMinTestedStroke counts
// each way along one axis. A move across the screen to the window's Close
// goes one way, and tests nothing. A unit that tested nothing writes no
// ledger row and leaves the exit code to the last unit tested.
// `closingClicks`: left presses that closed the window (its Close button or
// the caption's), made with whichever mouse, the unit's too: they test nothing.
inline constexpr uint64_t kMinTestedStroke = 100;
bool MouseUnitTested(const MouseVerdictInputs& in, uint64_t closingClicks = 0);

// The ledger's "Profile or buttons" field, e.g. "5 buttons; wheel; 1000 Hz"
// or "2 buttons; no wheel".
std::string VerdictSettingsText(const MouseVerdictSettings& settings);

// Trackmere's counts in the ledger, after the common columns: Reports, Rate Hz,
// Nominal Hz, Presses, Bounces, Wheel up, Wheel down, Reversals, Travel x,
// Travel y, Lost reports.
std::vector<unit_verdict::LedgerCount> MouseLedgerCounts(const MouseVerdictInputs& in);

// The values of /buttons (2, 3 or 5) and /expect-rate (a nominal rate: 125,
// 250, 500, 1000, 2000, 4000 or 8000): the number, or -1 when the text is
// none of them.
int ButtonsOptionValue(const std::wstring& text);
int ExpectRateOptionValue(const std::wstring& text);

}  // namespace mouse_tester
