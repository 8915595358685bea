// Trackmere's verdict on a mouse: each rule at its edges, the reasons' order
// and words, the settings' effect, and the bench switches that set them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse_verdict.h"
#include "rate_options.h"
#include "station_figures.h"

namespace mouse_tester {
namespace {

// A mouse that passes every rule at 1000 Hz with 5 buttons and a wheel.
MouseVerdictInputs Clean() {
    // The rule tables start from this value and change only what a case is about, so a single
    // reason in the text can be put down to that one change. A new rule that these figures fail
    // would break the PASS cases in each table at once.
    MouseVerdictInputs in;
    // One press a button is enough to pass, so zeroing one entry gives exactly one untested
    // button. The sum, 6, is what the ledger test expects under Presses.
    in.presses = {2, 1, 1, 1, 1};
    in.wheelUp = 3;
    in.wheelDown = 1;
    in.travelX = 1520;
    in.travelY = 400;
    in.reports = 8000;
    // Zero here means that no rate was measured, whatever the two rates below say; the case that
    // clears only this and rateReached gets "rate not measured".
    in.intervals = 7990;
    // Slightly off a whole number on purpose of the ledger test, which expects it written as 1000.
    // It is not held against the expected rate: 430 in its place still passes.
    in.sessionHz = 1000.4;
    in.nominalHz = 1000;
    in.rateReached = true;
    return in;
}

TEST(MouseVerdict, EachRuleAtItsEdges) {
    // Buttons asked for, whether the wheel is judged, and the expected rate in Hz, where 0 asks
    // for none.
    const MouseVerdictSettings full{5, true, 1000};
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything; they work
        // only on the inputs passed in and on constants such as kMinAxisTravel.
        void (*change)(MouseVerdictInputs&);
        MouseVerdictSettings settings;
        // The whole text is compared, so a case fails on a reason too many, on a changed order and
        // on a wrong singular or plural as well as on a missing reason.
        const char* text;
    } cases[] = {
        {"clean", [](MouseVerdictInputs&) {}, full, "PASS"},
        {"X2 never pressed", [](MouseVerdictInputs& in) { in.presses[4] = 0; }, full, "FAIL (1 button untested)"},
        {"only two asked for", [](MouseVerdictInputs& in) { in.presses = {1, 1, 0, 0, 0}; }, {2, true, 1000}, "PASS"},
        {"three asked for", [](MouseVerdictInputs& in) { in.presses = {1, 0, 0, 0, 0}; }, {3, true, 1000},
         "FAIL (2 buttons untested)"},
        {"one bounce", [](MouseVerdictInputs& in) { in.bounces[0] = 1; }, full, "FAIL (1 button bounces)"},
        {"a bounce outside the count still fails", [](MouseVerdictInputs& in) { in.bounces[4] = 2; },
         {2, true, 1000}, "FAIL (1 button bounces)"},
        {"two bouncing", [](MouseVerdictInputs& in) { in.bounces = {1, 3, 0, 0, 0}; }, full,
         "FAIL (2 buttons bounce)"},
        {"no wheel down", [](MouseVerdictInputs& in) { in.wheelDown = 0; }, full, "FAIL (wheel down untested)"},
        {"wheel never turned", [](MouseVerdictInputs& in) { in.wheelUp = in.wheelDown = 0; }, full,
         "FAIL (wheel up untested, wheel down untested)"},
        {"one reversal", [](MouseVerdictInputs& in) { in.reversals = 1; }, full, "FAIL (1 wheel reversal)"},
        {"wheel off", [](MouseVerdictInputs& in) { in.wheelUp = in.wheelDown = 0, in.reversals = 4; },
         {5, false, 1000}, "PASS"},
        {"y at the threshold", [](MouseVerdictInputs& in) { in.travelY = kMinAxisTravel; }, full, "PASS"},
        {"y just below", [](MouseVerdictInputs& in) { in.travelY = kMinAxisTravel - 1; }, full,
         "FAIL (y axis unmoved)"},
        {"not moved", [](MouseVerdictInputs& in) { in.travelX = in.travelY = 0; }, full,
         "FAIL (x axis unmoved, y axis unmoved)"},
        {"500 Hz mouse", [](MouseVerdictInputs& in) { in.nominalHz = 500, in.sessionHz = 499.8; }, full,
         "FAIL (nominal rate 500 Hz not 1000 Hz)"},
        // A hand leaves polls empty: the session rate is the hand's, not judged.
        {"session rate of a hand", [](MouseVerdictInputs& in) { in.sessionHz = 430.0; }, full, "PASS"},
        {"motion too slow to show the rate",
         [](MouseVerdictInputs& in) { in.rateReached = false, in.nominalHz = 500, in.sessionHz = 430; }, full,
         "FAIL (rate not reached (move faster))"},
        {"no rate measured", [](MouseVerdictInputs& in) { in.intervals = 0, in.sessionHz = 0, in.nominalHz = 0; },
         full, "FAIL (rate not measured)"},
        {"no expected rate", [](MouseVerdictInputs& in) { in.intervals = 0, in.nominalHz = 125; }, {5, true, 0},
         "PASS"},
        {"a report lost", [](MouseVerdictInputs& in) { in.lostReports = 1; }, full, "FAIL (1 report lost)"},
        {"not reached, nothing measured", [](MouseVerdictInputs& in) { in.rateReached = false, in.intervals = 0; },
         full, "FAIL (rate not measured)"},
        // A loaded log holds no wheel amounts.
        {"log: wheel not judged",
         [](MouseVerdictInputs& in) { in.wheelKnown = false, in.wheelUp = in.wheelDown = 0, in.reversals = 1; },
         full, "PASS"},
        {"everything at once",
         [](MouseVerdictInputs& in) {
             in = MouseVerdictInputs{};
             // The press counts were just reset to 0, so this button is both untested and
             // bouncing. The two are counted apart: the text has all 5 buttons untested and still
             // 1 that bounces.
             in.bounces[1] = 1;
             in.reversals = 2;
             in.lostReports = 40;
         },
         full,
         "FAIL (5 buttons untested, 1 button bounces, wheel up untested, wheel down untested, 2 wheel reversals, "
         "x axis unmoved, y axis unmoved, rate not measured, 40 reports lost)"},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so that no change carries over into the next one.
        MouseVerdictInputs in = Clean();
        c.change(in);
        EXPECT_EQ(MouseVerdict(in, c.settings).Text(), c.text) << c.what;
    }
}

// The Tilt wheel box (/tilt): off by default; on, both ways must be tested,
// and a log without the tilt's amounts is not judged, never passed.
TEST(MouseVerdict, TheTiltWheelWhenAskedFor) {
    // The fourth member, left out of the first value, asks for the tilt wheel; the "off" cases
    // rely on its default being false.
    const MouseVerdictSettings off{5, true, 1000}, on{5, true, 1000, true};
    const struct {
        const char* what;
        // Each way is judged by itself and one count is enough: 1 and 4 pass, while 2 and 0 fail
        // for the right side alone.
        uint64_t left, right;
        // False stands for a log without tilt amounts. With the box on, that gives one reason of
        // its own in place of the two untested ones; with it off, it has no effect.
        bool known;
        MouseVerdictSettings settings;
        const char* text;
    } cases[] = {
        {"off: never tilted", 0, 0, true, off, "PASS"},
        {"on: both ways", 1, 4, true, on, "PASS"},
        {"on: left only", 2, 0, true, on, "FAIL (tilt right untested)"},
        {"on: right only", 0, 1, true, on, "FAIL (tilt left untested)"},
        {"on: never tilted", 0, 0, true, on, "FAIL (tilt left untested, tilt right untested)"},
        {"on: a log without the amounts", 0, 0, false, on,
         "FAIL (tilt wheel not judged (the log holds no tilt amounts))"},
        {"off: a log without the amounts", 0, 0, false, off, "PASS"},
    };
    for (const auto& c : cases) {
        MouseVerdictInputs in = Clean();
        in.tiltLeft = c.left;
        in.tiltRight = c.right;
        in.tiltKnown = c.known;
        EXPECT_EQ(MouseVerdict(in, c.settings).Text(), c.text) << c.what;
    }
    // The tilt part is added at the end and only when it is on, so the text for settings without
    // it stays as it is in the next line.
    EXPECT_EQ(VerdictSettingsText(on), "5 buttons; wheel; 1000 Hz; tilt wheel");
    EXPECT_EQ(VerdictSettingsText(off), "5 buttons; wheel; 1000 Hz");
    // A tilt alone tests the unit.
    MouseVerdictInputs tilted;
    // Inputs with nothing in them do not count as a tested unit, so the true result below comes
    // from the single tilt count.
    EXPECT_FALSE(MouseUnitTested(tilted));
    tilted.tiltLeft = 1;
    EXPECT_TRUE(MouseUnitTested(tilted));
}

TEST(MouseVerdict, DiagnosticRulesReadTheDiagnosticsFigures) {
    // As the cases show, these judge missing, skipped and repeated reports but not motion on
    // click.
    const DiagnosticRules defaults;
    const DiagnosticRules all{true, true, true};
    // This switches off the diagnostic rules only. Reports lost in the capture are judged outside
    // them, so "1 report lost" remains in the case that uses it.
    const DiagnosticRules none{false, false, false};
    // Loss is judged by the counts: the holes are shown and decide nothing.
    const struct {
        const char* what;
        // When false, one "not judged" reason takes the place of the loss reasons: 5 % missing and
        // 3 skipped polls are then not mentioned. With the rules off, even that reason is left
        // out.
        bool judged;
        // The limit for missing reports is passed at exactly 1.0 and failed above it. The text has
        // at least two decimals, as in 2.50, and more where two would mislead: 1.0002 would
        // otherwise read 1.00.
        double holesPercent, missingPercent;
        uint64_t skippedPolls, clicksWithMotion, lost, repeated;
        DiagnosticRules rules;
        const char* text;
    } cases[] = {
        {"missing reports at 1 %", true, 0, 1.0, 0, 0, 0, 0, defaults, "PASS"},
        {"missing reports above 1 %", true, 0, 1.01, 0, 0, 0, 0, defaults, "FAIL (1.01 % missing reports)"},
        // Printed with as many digits as it takes to read above the rule's 1 %.
        {"missing reports just above 1 %", true, 0, 1.0002, 0, 0, 0, 0, defaults, "FAIL (1.0002 % missing reports)"},
        {"holes alone decide nothing", true, 25.0, 0, 0, 0, 0, 0, defaults, "PASS"},
        {"a skipped poll", true, 0, 0, 1, 0, 0, 0, defaults, "FAIL (1 skipped poll)"},
        {"too little fast motion is never a pass", false, 0, 0, 0, 0, 0, 0, defaults,
         "FAIL (loss not judged: move faster for longer)"},
        {"not judged: what it shows of loss decides nothing", false, 0, 5.0, 3, 0, 0, 0, defaults,
         "FAIL (loss not judged: move faster for longer)"},
        {"repeated reports", true, 0, 0, 0, 0, 0, 1500, defaults, "FAIL (1500 repeated reports)"},
        {"motion on click is off by default", true, 0, 0, 0, 3, 0, 0, defaults, "PASS"},
        {"motion on click switched on", true, 0, 0, 0, 1, 0, 0, all, "FAIL (1 click with motion)"},
        {"all, after the capture", true, 2.5, 2.5, 4, 2, 1, 0, all,
         "FAIL (1 report lost, 2.50 % missing reports, 4 skipped polls, 2 clicks with motion)"},
        {"all switched off", true, 2.5, 2.5, 4, 2, 1, 0, none, "FAIL (1 report lost)"},
        {"switched off, not judged is not said", false, 0, 0, 0, 0, 0, 0, none, "PASS"},
    };
    for (const auto& c : cases) {
        DiagnosticFigures f;
        f.holesPercent = c.holesPercent;
        f.loss.judged = c.judged;
        f.loss.lostPercent = c.missingPercent;
        f.loss.skippedPolls = c.skippedPolls;
        // The flag follows from the count, so a case can't have one without the other.
        f.loss.repeats = c.repeated > 0;
        f.loss.repeated = c.repeated;
        f.allClicks.withMotion = c.clicksWithMotion;
        MouseVerdictInputs in = Clean();
        // Lost reports come from the capture and not from the diagnostics, so they are set on the
        // inputs directly. The cases that expect "1 report lost" also show that the call below
        // leaves this count alone.
        in.lostReports = c.lost;
        DiagnosticVerdictInputs(f, in);
        EXPECT_EQ(MouseVerdict(in, {5, true, 1000}, c.rules).Text(), c.text) << c.what;
    }
}

TEST(MouseVerdict, ExpectRateJudgesTheDataRate) {
    // New data at half the polls (each report sent twice, a "fake" rate):
    // the mouse polls at the rate and moves at half of it.
    DiagnosticFigures f;
    // Loss that is not judged is a reason to fail under the default rules, as the table above
    // shows; set to true, it leaves the data rate as the only thing in question.
    f.loss.judged = true;
    f.loss.dataHz = 4000;
    MouseVerdictInputs in = Clean();
    // The nominal rate matches the expected 8000 Hz, so the nominal rule has nothing to say and
    // the failure can only come from the 4000 Hz of new data.
    in.nominalHz = 8000;
    DiagnosticVerdictInputs(f, in);
    EXPECT_EQ(MouseVerdict(in, {5, true, 8000}).Text(), "FAIL (data rate 4000 Hz not 8000 Hz)");
    // With no expected rate there is nothing to hold the data rate against, and the same inputs
    // pass.
    EXPECT_EQ(MouseVerdict(in, {5, true, 0}).Text(), "PASS");
}

// Each reason's code, in the reasons' order; and the words of each reason
// read back to its code, as the station figures read rows written before
// the codes were.
TEST(MouseVerdict, EveryReasonCarriesItsCode) {
    const struct {
        const char* what;
        void (*change)(MouseVerdictInputs&);
        MouseVerdictSettings settings;
        // One code for each reason, joined by spaces, with repeats kept: wheel up, wheel down and
        // the reversals make three times "wheel", while five untested buttons are one reason and
        // so one code.
        const char* codes;
    } cases[] = {
        {"clean", [](MouseVerdictInputs&) {}, {5, true, 1000}, ""},
        {"everything at once",
         [](MouseVerdictInputs& in) {
             in = MouseVerdictInputs{};
             in.bounces[1] = 1;
             in.reversals = 2;
             // This gives the first of the two "missing" codes and the 3 % below gives the second:
             // a count of lost reports and a share of missing ones are separate reasons under the
             // same code.
             in.lostReports = 40;
             // The diagnostics are written straight into the verdict's inputs here, without
             // DiagnosticVerdictInputs.
             in.diagnostics.holesPercent = 2.5;
             in.diagnostics.skippedPolls = 4;
             in.diagnostics.clicksWithMotion = 2;
             in.diagnostics.missingPercent = 3;
         },
         {5, true, 1000},
         // Holes are shown and decide nothing: loss is judged by the counts.
         "untested bounce wheel wheel wheel axis axis rate missing missing skipped click-motion"},
        {"rate reasons", [](MouseVerdictInputs& in) { in.rateReached = false; }, {5, true, 1000}, "rate"},
        {"no rate fits", [](MouseVerdictInputs& in) { in.rateFits = false; }, {5, true, 1000}, "rate"},
        {"another nominal", [](MouseVerdictInputs& in) { in.nominalHz = 500; }, {5, true, 1000}, "rate"},
        {"tilt untested", [](MouseVerdictInputs& in) { in.tiltKnown = true; }, {5, true, 1000, true}, "tilt tilt"},
        {"tilt not judged", [](MouseVerdictInputs& in) { in.tiltKnown = false; }, {5, true, 1000, true}, "tilt"},
    };
    for (const auto& c : cases) {
        MouseVerdictInputs in = Clean();
        c.change(in);
        // Motion on click is off by default, so all rules are switched on to get the last code,
        // "click-motion".
        const unit_verdict::Verdict verdict = MouseVerdict(in, c.settings, DiagnosticRules{true, true, true});
        EXPECT_EQ(verdict.CodesText(), c.codes) << c.what;
        // An assertion that ends the test, because the loop below uses the index of a reason to
        // read the codes and would run past their end if there were fewer.
        ASSERT_EQ(verdict.codes().size(), verdict.reasons().size()) << c.what;
        for (std::size_t i = 0; i < verdict.reasons().size(); ++i) {
            // Rewording a reason breaks this check, even with the right code attached, until
            // CodeOfReasonText knows the new words too.
            EXPECT_EQ(unit_verdict::CodeOfReasonText(verdict.reasons()[i]), verdict.codes()[i].text())
                << verdict.reasons()[i];
        }
    }
}

TEST(MouseVerdict, WhatTheLedgerGetsOfAUnit) {
    // The station figures find Device, Reason codes and Station after this many counts.
    EXPECT_EQ(unit_verdict::kLedgerCountColumns[1].tool, "Trackmere");
    // Adding or removing a ledger count means changing the number in kLedgerCountColumns with it,
    // or the columns after the counts are looked for in the wrong place.
    EXPECT_EQ(MouseLedgerCounts(Clean()).size(), unit_verdict::kLedgerCountColumns[1].counts);
    EXPECT_FALSE(MouseUnitTested(MouseVerdictInputs{}));
    MouseVerdictInputs pressedOnly;
    // A single press of any one button, here the fourth, with no motion or wheel, is enough.
    pressedOnly.presses[3] = 1;
    EXPECT_TRUE(MouseUnitTested(pressedOnly));
    EXPECT_TRUE(MouseUnitTested(Clean()));

    EXPECT_EQ(VerdictSettingsText({5, true, 1000}), "5 buttons; wheel; 1000 Hz");
    // An expected rate of 0 drops the rate from the text altogether, while a wheel that is not
    // judged is still spelled out.
    EXPECT_EQ(VerdictSettingsText({2, false, 0}), "2 buttons; no wheel");

    MouseVerdictInputs in = Clean();
    // Bounces are summed over the buttons, so 1 and 2 give the 3 in the values below.
    in.bounces = {1, 0, 0, 0, 2};
    in.lostReports = 7;
    std::string names, values;
    for (const unit_verdict::LedgerCount& count : MouseLedgerCounts(in)) {
        names += count.name + ",";
        values += count.value + ",";
    }
    // Names and values are checked in order, since a ledger row is read by position. The comma at
    // the end comes from the loop, which adds one after each count.
    EXPECT_EQ(names, "Reports,Rate Hz,Nominal Hz,Presses,Bounces,Wheel up,Wheel down,Reversals,Travel x,Travel y,"
                     "Lost reports,");
    EXPECT_EQ(values, "8000,1000,1000,6,3,3,1,0,1520,400,7,");
}

// The inputs as the window fills them from a session's analysis: motion that
// goes back and forth sums to nothing but travels, a bounce and the lost
// reports reach the verdict, and batched reads mark the figures as estimated
// while the polling rate, shown in fast motion, is judged all the same.
TEST(MouseVerdict, InputsFromTheAnalysis) {
    constexpr int64_t kFrequency = 1'000'000;  // ticks of 1 us
    const struct {
        const char* what;
        bool batched;
        const char* verdict;
    } cases[] = {
        {"one report a read", false, "FAIL (4 buttons untested, 1 button bounces, 3 reports lost)"},
        {"reads of 8", true, "FAIL (4 buttons untested, 1 button bounces, 3 reports lost)"},
    };
    for (const auto& c : cases) {
        RateAnalysis analysis(kFrequency);
        int64_t ticks = 0;
        for (int i = 0; i < 4000; ++i) {
            // In the batched case the time moves on only at each eighth report: reports 8 to 15
            // all carry 8000 ticks, as if one read had returned them together.
            if (!c.batched || i % 8 == 0) ticks = static_cast<int64_t>(i) * 1000;  // 1000 Hz, read in batches of 8
            RawReport report;
            report.ticks = ticks;
            report.device = 7;
            // The 4000 reports make 40 strokes, 20 each way, so the sum is 0 while the travel is
            // 4000 * 3 = 12000. The y axis turns at every report and travels 4000 * 2 = 8000.
            report.x = (i / 100) % 2 == 0 ? 3 : -3;  // strokes of 300 counts right, then left
            report.y = i % 2 == 0 ? 2 : -2;
            if (i == 1000) report.buttonFlags = kRiLeftDown;
            if (i == 1100) report.buttonFlags = kRiLeftUp;
            if (i == 1200) report.buttonFlags = kRiLeftDown;  // 100 ms after: no bounce
            if (i == 1300) report.buttonFlags = kRiLeftUp;
            // Batching changes this gap but not the result: report 1300 is stamped 1296 ms and
            // report 1305 is stamped 1304 ms, so the release and the press are 8 ms apart and
            // still count as a bounce.
            if (i == 1305) report.buttonFlags = kRiLeftDown;  // 5 ms after the release: a bounce
            if (i == 1310) report.buttonFlags = kRiLeftUp;
            // Set on one report only, so the session's total is 3.
            if (i == 2000) report.lostBefore = 3;
            analysis.Add(report);
        }
        // The end is the time of the last report and must be included: leaving that report out
        // would make the x travel 11997 instead of 12000, and in the batched case a whole read
        // would be missing.
        const RateFigures f = analysis.Figures(0, ticks);
        EXPECT_EQ(f.sumX, 0) << c.what;
        EXPECT_EQ(f.travelX, 12000u) << c.what;
        EXPECT_EQ(f.travelY, 8000u) << c.what;
        EXPECT_EQ(f.estimated, c.batched) << c.what;
        // The second argument says whether the wheel amounts are known; the last check passes
        // false and finds wheelKnown cleared.
        const MouseVerdictInputs in = VerdictInputsFromFigures(f, true);
        EXPECT_TRUE(in.rateReached) << c.what;
        EXPECT_EQ(in.nominalHz, 1000) << c.what;
        // The press that bounced is counted as a press as well, so the three downs give 3 presses
        // and 1 bounce.
        EXPECT_EQ(in.presses[0], 3u) << c.what;
        // The wheel is not asked for because the reports carry no wheel motion, which would add
        // two untested reasons.
        EXPECT_EQ(MouseVerdict(in, {5, false, 1000}).Text(), c.verdict) << c.what;
        EXPECT_FALSE(VerdictInputsFromFigures(f, false).wheelKnown) << c.what;
    }
}

TEST(RateOptions, ButtonsWheelAndExpectedRate) {
    const struct {
        // The cases cover both switch signs, mixed case, and a /rate switch with its file name
        // among the verdict's own.
        std::vector<std::wstring> args;
        int buttons;
        bool wheel;
        int expectedHz;
        // "Takes" answers a value that is not allowed and "needs" a value that is not there. A
        // switch after /buttons is not swallowed as its value, and a number too large for an int,
        // such as 99999999999, gets the same error as 999.
        const wchar_t* error;
    } cases[] = {
        {{}, 5, true, 0, L""},
        {{L"/buttons", L"3", L"/nowheel", L"/expect-rate", L"1000"}, 3, false, 1000, L""},
        {{L"-BUTTONS", L"2", L"/Expect-Rate", L"8000", L"/rate", L"s.txt"}, 2, true, 8000, L""},
        {{L"/buttons", L"4"}, 5, true, 0, L"/buttons takes 2, 3 or 5."},
        {{L"/buttons", L"/nowheel"}, 5, false, 0, L"/buttons needs 2, 3 or 5."},  // the next switch still counts
        {{L"/expect-rate", L"999"}, 5, true, 0, L"/expect-rate takes 125, 250, 500, 1000, 2000, 4000 or 8000."},
        {{L"/expect-rate", L"1e3"}, 5, true, 0, L"/expect-rate takes 125, 250, 500, 1000, 2000, 4000 or 8000."},
        {{L"/expect-rate", L"99999999999"}, 5, true, 0,
         L"/expect-rate takes 125, 250, 500, 1000, 2000, 4000 or 8000."},
        {{L"/expect-rate"}, 5, true, 0, L"/expect-rate needs 125, 250, 500, 1000, 2000, 4000 or 8000."},
    };
    for (const auto& c : cases) {
        const RateOptions options = ParseRateOptions(c.args);
        const std::size_t n = c.args.size();
        // After an error the setting concerned keeps its default, 5 buttons or a rate of 0, so a
        // refused value never reaches the verdict.
        EXPECT_EQ(options.verdict.buttons, c.buttons) << n;
        EXPECT_EQ(options.verdict.wheel, c.wheel) << n;
        EXPECT_EQ(options.verdict.expectedHz, c.expectedHz) << n;
        EXPECT_EQ(options.error, c.error) << n;
    }
}

}  // namespace
}  // namespace mouse_tester
