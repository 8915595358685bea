/*
 * Scores each device by what was exercised on it and picks the one with the best score as the
 * unit. The scores are worked out afresh from the analysis on each call, so the answer can move to
 * another device as reports arrive. A choice from the box is resolved on top of that: a valid slot
 * wins, and otherwise the scoring decides.
 */
#include "unit_under_test.h"

#include "mouse_verdict.h"

namespace mouse_tester {

namespace {

// A stroke there and back that tests an axis, as for MouseUnitTested.
constexpr uint64_t kAxisStroke = kMinTestedStroke;

// Travel one way and the other: travel = forth + back, sum = forth - back.
uint64_t Stroke(uint64_t travel, int64_t sum) {
    // The smaller of forth and back: 500 right and 300 left give travel 800, sum 200 and a stroke
    // of 300. Movement one way only gives 0, and the test below keeps the unsigned subtraction
    // from wrapping.
    const uint64_t net = sum < 0 ? static_cast<uint64_t>(-sum) : static_cast<uint64_t>(sum);
    return net >= travel ? 0 : (travel - net) / 2;
}

}  // namespace

DeviceTested WhatDeviceTested(const RateFigures& f, uint64_t ownWindowClicks) {
    DeviceTested tested;
    for (int b = 0; b < kRateButtonCount; ++b) {
        const uint64_t presses = f.buttons[static_cast<size_t>(b)].presses;
        // Three left presses with three own-window clicks count for nothing; a fourth makes the
        // button tested.
        if (presses > (b == 0 ? ownWindowClicks : 0)) ++tested.things;
    }
    for (uint64_t way : {f.wheelUp, f.wheelDown, f.tiltLeft, f.tiltRight}) {
        if (way > 0) ++tested.things;
    }
    const uint64_t x = Stroke(f.travelX, f.sumX), y = Stroke(f.travelY, f.sumY);
    tested.things += (x >= kAxisStroke ? 1 : 0) + (y >= kAxisStroke ? 1 : 0);
    tested.stroke = x + y;
    return tested;
}

int UnitUnderTest(const RateAnalysis& analysis) {
    int best = analysis.deviceCount() > 0 ? 0 : RateAnalysis::kAllDevices;
    DeviceTested bestTested;
    for (int device = 0; device < analysis.deviceCount(); ++device) {
        const DeviceTested tested =
            WhatDeviceTested(analysis.Figures(device, analysis.lastTicks()), analysis.deviceOwnWindowClicks(device));
        // Strictly greater, so equal devices leave the earlier slot in place, and slot 0 stands
        // when nothing was tested.
        if (tested.things > bestTested.things ||
            (tested.things == bestTested.things && tested.stroke > bestTested.stroke)) {
            best = device;
            bestTested = tested;
        }
    }
    return best;
}

int DevicesTested(const RateAnalysis& analysis) {
    int devices = 0;
    for (int device = 0; device < analysis.deviceCount(); ++device) {
        const DeviceTested tested =
            WhatDeviceTested(analysis.Figures(device, analysis.lastTicks()), analysis.deviceOwnWindowClicks(device));
        if (tested.things > 0) ++devices;
    }
    return devices;
}

int ShownDevice(const RateAnalysis& analysis, int choice) {
    // Must come before JudgedDevice, which would resolve this choice to the unit.
    if (choice == kAllDevicesChoice) return RateAnalysis::kAllDevices;
    return JudgedDevice(analysis, choice);
}

int JudgedDevice(const RateAnalysis& analysis, int choice) {
    // The two choices that name no slot give -2 and -1 here, so they fall through to the scoring,
    // as does a slot the analysis does not have.
    const int picked = choice - kFirstDeviceChoice;
    if (picked >= 0 && picked < analysis.deviceCount()) return picked;
    return UnitUnderTest(analysis);
}

}  // namespace mouse_tester
