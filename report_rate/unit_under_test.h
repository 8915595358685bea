// Which mouse of a session is the unit under test. A bench has a mouse of
// its own (or a touchpad) that the operator moves between units; the unit
// is the device that sent the most reports, or the one picked in the Device
// box. Other devices are shown when chosen and decide nothing. Portable.
#pragma once

#include "rate_analysis.h"

namespace mouse_tester {

// The Device box's items: the unit under test, all devices together, then
// each device by its slot in the analysis.
inline constexpr int kUnitUnderTestChoice = 0, kAllDevicesChoice = 1, kFirstDeviceChoice = 2;

// The device that sent the most reports (the first to report of equals);
// RateAnalysis::kAllDevices before any report.
int MostReportingDevice(const RateAnalysis& analysis);

// The figures the window shows for the box's choice: a device's, or all
// devices' together.
int ShownDevice(const RateAnalysis& analysis, int choice);
// The device the verdict judges: the one picked, else the unit under test,
// also while all devices are shown.
int JudgedDevice(const RateAnalysis& analysis, int choice);

}  // namespace mouse_tester
