// Which mouse of a session is the unit under test. A bench has a mouse of
// its own (or a touchpad) that the operator moves between units, and
// clicks the window's buttons with; the unit is the device that was
// tested: judged by its buttons, its travel and its notches, never by how
// many reports it sent (a 1 kHz bench mouse sends eight times what a
// 125 Hz unit does), and never by the clicks on the program's own windows
// (Next unit, Reset, the boxes). The Device box may pick another one.
// Other devices are shown when chosen and decide nothing. Portable.
#pragma once

#include <cstdint>

#include "rate_analysis.h"

namespace mouse_tester {

// The Device box's items: the unit under test, all devices together, then
// each device by its slot in the analysis.
inline constexpr int kUnitUnderTestChoice = 0, kAllDevicesChoice = 1, kFirstDeviceChoice = 2;

// What a device tested in the session.
struct DeviceTested {
    // Things of a mouse that a test touches, each counted once: each of the
    // five buttons pressed (the left one only beyond the clicks on our
    // windows), each way of the wheel and of the tilt wheel, each axis moved
    // there and back by kMinTestedStroke counts.
    int things = 0;
    uint64_t stroke = 0;  // counts moved there and back, both axes: the tie-break
};
DeviceTested WhatDeviceTested(const RateFigures& f, uint64_t ownWindowClicks);

// The device that tested the most things, then the one with the longest
// strokes, then the first to report; RateAnalysis::kAllDevices before any
// report.
int UnitUnderTest(const RateAnalysis& analysis);
// How many devices tested anything: two or more, and the Device box and the
// verdict say which one is judged.
int DevicesTested(const RateAnalysis& analysis);

// The figures the window shows for the box's choice: a device's, or all
// devices' together.
int ShownDevice(const RateAnalysis& analysis, int choice);
// The device the verdict judges: the one picked, else the unit under test,
// also while all devices are shown. The one entry point for the judged
// device (the verdict, the summary's Device line, the ledger).
int JudgedDevice(const RateAnalysis& analysis, int choice);

}  // namespace mouse_tester
