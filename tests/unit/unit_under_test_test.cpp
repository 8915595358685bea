// Trackmere on a bench: the unit judged is the device that was tested, not
// the bench's own mouse, however many reports that sent, and a session counts as tested only
// after a button, a wheel notch or a stroke there and back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mouse_verdict.h"
#include "rate_analysis.h"
#include "unit_under_test.h"

namespace mouse_tester {
namespace {

constexpr int64_t kFrequency = 10'000'000;
constexpr uint64_t kUnit = 0xA, kBench = 0xB;

struct Report {
    uint64_t device;
    int32_t x, y;
    uint16_t flags = 0;
    int16_t data = 0;
    bool ownWindowClick = false;  // a left press on one of our windows: the window saw it 3 ms later
};

// Reports 1 ms apart, in order.
void Feed(RateAnalysis& analysis, const std::vector<Report>& reports) {
    static double ms = 0;
    for (const Report& r : reports) {
        RawReport raw;
        ms += 1;
        raw.ticks = static_cast<int64_t>(std::llround(ms * kFrequency / 1000.0));
        raw.device = r.device;
        raw.x = r.x;
        raw.y = r.y;
        raw.buttonFlags = r.flags;
        raw.buttonData = r.data;
        analysis.Add(raw);
        if (r.ownWindowClick) analysis.NoteOwnWindowClick(raw.ticks + 3 * kFrequency / 1000);
    }
}

std::vector<Report> Strokes(uint64_t device, int n, int32_t x, int32_t y) {
    std::vector<Report> reports;
    for (int i = 0; i < n; ++i) reports.push_back({device, x, y});
    return reports;
}

std::vector<Report> Join(std::vector<std::vector<Report>> parts) {
    std::vector<Report> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A unit tested as a bench tests one: both axes there and back, then each
// of its five buttons pressed and let go; `hz` sets how many reports that
// takes (a 125 Hz unit sends an eighth of a 1 kHz one's).
std::vector<Report> TestedUnit(uint64_t device, int reportsPerStroke) {
    std::vector<Report> unit = Join({Strokes(device, reportsPerStroke, 2, 2), Strokes(device, reportsPerStroke, -2, -2)});
    const uint16_t downs[] = {kRiLeftDown, kRiRightDown, kRiMiddleDown, 0x0040, 0x0100};
    for (uint16_t down : downs) {
        unit.push_back({device, 0, 0, down});
        unit.push_back({device, 0, 0, static_cast<uint16_t>(down << 1)});
    }
    return unit;
}

// The bench's own mouse: to a button of the window and back, `clicks` left
// clicks there; a 1 kHz mouse used for `seconds`.
std::vector<Report> BenchMouse(double seconds, int clicks) {
    const int half = static_cast<int>(seconds * 1000) / 2;
    std::vector<Report> bench = Strokes(kBench, half, 3, 1);
    for (int i = 0; i < clicks; ++i) {
        bench.push_back({kBench, 0, 0, kRiLeftDown, 0, true});
        bench.push_back({kBench, 0, 0, kRiLeftUp});
    }
    return Join({bench, Strokes(kBench, half, -3, -1)});
}

TEST(UnitUnderTest, TheDeviceThatWasTestedIsJudgedUnlessOneIsPicked) {
    const struct {
        const char* what;
        std::vector<Report> reports;
        int choice;
        int judged, shown;  // slots in the analysis; -1 all devices
        int tested;         // devices that tested anything
    } cases[] = {
        {"no report", {}, kUnitUnderTestChoice, RateAnalysis::kAllDevices, RateAnalysis::kAllDevices, 0},
        // A 125 Hz unit tested for 12 s (1,500 reports) and a 1 kHz bench
        // mouse used for 4 s (4,000): the unit, whatever the counts.
        {"a 1 kHz bench mouse for 4 s beside a 125 Hz unit for 12 s",
         Join({BenchMouse(2, 0), TestedUnit(kUnit, 740), BenchMouse(2, 0)}), kUnitUnderTestChoice, 1, 1, 2},
        // As many things each, counting the bench's clicks on the window,
        // and the bench's longer strokes would take it: its clicks test no
        // button.
        {"the bench mouse first, its clicks on the window's buttons",
         Join({BenchMouse(4, 3), Strokes(kUnit, 60, 2, 0), Strokes(kUnit, 60, -2, 0), Strokes(kUnit, 60, 0, 2),
               Strokes(kUnit, 60, 0, -2), {{kUnit, 0, 0, kRiRightDown}, {kUnit, 0, 0, kRiRightUp}}}),
         kUnitUnderTestChoice, 1, 1, 2},
        {"the bench mouse moves last, after the unit's test", Join({TestedUnit(kUnit, 100), Strokes(kBench, 30, -3, 1)}),
         kUnitUnderTestChoice, 0, 0, 1},
        {"all devices shown: the unit is judged", Join({TestedUnit(kUnit, 100), BenchMouse(4, 1)}), kAllDevicesChoice,
         0, RateAnalysis::kAllDevices, 2},
        {"the operator picks the bench's slot", Join({TestedUnit(kUnit, 100), BenchMouse(4, 1)}),
         kFirstDeviceChoice + 1, 1, 1, 2},
        {"a pick beyond the devices", Strokes(kUnit, 5, 2, 0), kFirstDeviceChoice + 3, 0, 0, 0},
        {"as much tested: the longer strokes",
         Join({Strokes(kBench, 60, 2, 0), Strokes(kBench, 60, -2, 0), Strokes(kUnit, 90, 2, 0), Strokes(kUnit, 90, -2, 0)}),
         kUnitUnderTestChoice, 1, 1, 2},
        {"nothing tested: the first to report", Join({Strokes(kBench, 10, 1, 0), Strokes(kUnit, 900, 1, 0)}),
         kUnitUnderTestChoice, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RateAnalysis analysis(kFrequency);
        Feed(analysis, c.reports);
        EXPECT_EQ(JudgedDevice(analysis, c.choice), c.judged);
        EXPECT_EQ(ShownDevice(analysis, c.choice), c.shown);
        EXPECT_EQ(DevicesTested(analysis), c.tested);
    }
}

// A click on one of our windows is the left press nearest to it within
// kOwnClickMatchMs, before or after, whichever device made it.
TEST(UnitUnderTest, AClickOnOurWindowIsTheLeftPressNearIt) {
    const struct {
        const char* what;
        double clickAfterPressMs;  // negative: the window saw it before the reader's report
        uint64_t own;
    } cases[] = {
        {"the report read 5 ms after the click", -5, 1},
        {"the click handled 40 ms after the report", 40, 1},
        {"at the reach", kOwnClickMatchMs, 1},
        {"beyond it", kOwnClickMatchMs + 1, 0},
        {"long before", -400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RateAnalysis analysis(kFrequency);
        const int64_t press = 50 * kFrequency / 1000;
        const int64_t click = press + static_cast<int64_t>(std::llround(c.clickAfterPressMs * kFrequency / 1000.0));
        RawReport down;
        down.device = kUnit;
        down.buttonFlags = kRiLeftDown;
        down.ticks = press;
        if (click < press) analysis.NoteOwnWindowClick(click);
        analysis.Add(down);
        if (click >= press) analysis.NoteOwnWindowClick(click);
        EXPECT_EQ(analysis.deviceOwnWindowClicks(0), c.own);
        // A left press that was a click on our window tests no button.
        EXPECT_EQ(WhatDeviceTested(analysis.Figures(0, press), analysis.deviceOwnWindowClicks(0)).things,
                  c.own == 1 ? 0 : 1);
    }
}

// A unit that passed, then one report of the bench's mouse: the verdict stays the unit's.
TEST(UnitUnderTest, ABenchMouseAfterAPassDecidesNothing) {
    RateAnalysis analysis(kFrequency);
    std::vector<Report> unit = Join({Strokes(kUnit, 300, 2, 2), Strokes(kUnit, 300, -2, -2)});
    const uint16_t downs[] = {kRiLeftDown, kRiRightDown, kRiMiddleDown, 0x0040, 0x0100};
    for (uint16_t down : downs) {
        unit.push_back({kUnit, 0, 0, down});
        for (int i = 0; i < 60; ++i) unit.push_back({kUnit, 0, 0});
        unit.push_back({kUnit, 0, 0, static_cast<uint16_t>(down << 1)});
        for (int i = 0; i < 60; ++i) unit.push_back({kUnit, 0, 0});
    }
    Feed(analysis, unit);
    Feed(analysis, {{kBench, 1, 0}});
    const int judged = JudgedDevice(analysis, kUnitUnderTestChoice);
    const MouseVerdictInputs in = VerdictInputsFromFigures(analysis.Figures(judged, 0), true);
    EXPECT_EQ(judged, 0);
    EXPECT_EQ(MouseVerdict(in, {5, false, 0}).Text(), "PASS");
}

TEST(UnitUnderTest, TestedOnlyAfterAButtonANotchOrAStrokeThereAndBack) {
    const struct {
        const char* what;
        std::vector<Report> reports;
        uint64_t closingClicks;
        bool tested;
    } cases[] = {
        {"nothing", {}, 0, false},
        {"a move across the screen to Close", Join({Strokes(kUnit, 400, 3, -2), Strokes(kUnit, 5, -2, 1)}), 0, false},
        {"a stroke there and back", Join({Strokes(kUnit, 50, 2, 0), Strokes(kUnit, 50, -2, 0)}), 0, true},
        {"99 counts back", Join({Strokes(kUnit, 50, 0, 4), Strokes(kUnit, 33, 0, -3)}), 0, false},
        {"a press", {{kUnit, 0, 0, kRiLeftDown}}, 0, true},
        {"a notch", {{kUnit, 0, 0, kRiWheel, -120}}, 0, true},
        // The left press that closes the window, with the unit itself.
        {"the move to Close and its click",
         Join({Strokes(kUnit, 400, 3, -2), {{kUnit, 0, 0, kRiLeftDown}, {kUnit, 0, 0, kRiLeftUp}}}), 1, false},
        {"a closing click with another mouse", {}, 1, false},
        {"a left press and the closing click",
         {{kUnit, 0, 0, kRiLeftDown}, {kUnit, 0, 0, kRiLeftUp}, {kUnit, 0, 0, kRiLeftDown}}, 1, true},
        {"a right press and the closing click", {{kUnit, 0, 0, kRiRightDown}, {kUnit, 0, 0, kRiLeftDown}}, 1, true},
        {"a notch and the closing click", {{kUnit, 0, 0, kRiWheel, 120}, {kUnit, 0, 0, kRiLeftDown}}, 1, true},
        {"a stroke and the closing click",
         Join({Strokes(kUnit, 50, 2, 0), Strokes(kUnit, 50, -2, 0), {{kUnit, 0, 0, kRiLeftDown}}}), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RateAnalysis analysis(kFrequency);
        Feed(analysis, c.reports);
        const RateFigures f = analysis.Figures(JudgedDevice(analysis, kUnitUnderTestChoice), 0);
        EXPECT_EQ(MouseUnitTested(VerdictInputsFromFigures(f, true), c.closingClicks), c.tested);
    }
}

}  // namespace
}  // namespace mouse_tester
