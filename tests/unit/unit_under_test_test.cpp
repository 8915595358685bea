// Trackmere on a bench: the unit judged is the mouse under test, not the
// bench's own mouse that moved last, and a session counts as tested only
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

TEST(UnitUnderTest, TheMostReportingDeviceIsJudgedUnlessOneIsPicked) {
    const struct {
        const char* what;
        std::vector<Report> reports;
        int choice;
        int judged, shown;  // slots in the analysis; -1 all devices
    } cases[] = {
        {"no report", {}, kUnitUnderTestChoice, RateAnalysis::kAllDevices, RateAnalysis::kAllDevices},
        {"the bench mouse moves last, after the unit's strokes",
         Join({Strokes(kUnit, 500, 2, 0), Strokes(kBench, 30, -3, 1)}), kUnitUnderTestChoice, 0, 0},
        {"the bench mouse reports first, the unit more",
         Join({Strokes(kBench, 30, 1, 1), Strokes(kUnit, 500, 2, 0)}), kUnitUnderTestChoice, 1, 1},
        {"all devices shown: the unit is judged",
         Join({Strokes(kUnit, 500, 2, 0), Strokes(kBench, 30, -3, 1)}), kAllDevicesChoice, 0,
         RateAnalysis::kAllDevices},
        {"the operator picks the bench's slot", Join({Strokes(kUnit, 500, 2, 0), Strokes(kBench, 30, -3, 1)}),
         kFirstDeviceChoice + 1, 1, 1},
        {"a pick beyond the devices", Strokes(kUnit, 5, 2, 0), kFirstDeviceChoice + 3, 0, 0},
        {"equal counts: the first to report", Join({Strokes(kBench, 10, 1, 0), Strokes(kUnit, 10, 1, 0)}),
         kUnitUnderTestChoice, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RateAnalysis analysis(kFrequency);
        Feed(analysis, c.reports);
        EXPECT_EQ(JudgedDevice(analysis, c.choice), c.judged);
        EXPECT_EQ(ShownDevice(analysis, c.choice), c.shown);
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
