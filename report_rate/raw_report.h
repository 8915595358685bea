// One raw mouse report as the reader stamps it, and the constants that the
// rate analysis and the diagnostics share. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mouse_tester {

// One mouse report as the raw-input reader stamps it. It crosses from the
// reader process to the window through shared memory: fixed layout, the same
// at both pointer sizes.
struct RawReport {
    int64_t ticks = 0;        // counter value when the report was read; one value for a whole read
    uint64_t device = 0;      // the device's handle value; 0 for input without a device
    int32_t x = 0;            // lLastX, positive to the right
    int32_t y = 0;            // lLastY, positive towards the user
    uint16_t buttonFlags = 0; // usButtonFlags
    int16_t buttonData = 0;   // usButtonData: the wheel amount, 120 per notch
    bool absolute = false;    // MOUSE_MOVE_ABSOLUTE: x and y are positions, not motion
    uint32_t lostBefore = 0;  // reports the reader could not queue just before this one
};
static_assert(sizeof(RawReport) == 40 && offsetof(RawReport, lostBefore) == 32, "shared between processes");

// usButtonFlags bits.
inline constexpr uint16_t kRiLeftDown = 0x0001, kRiLeftUp = 0x0002;
inline constexpr uint16_t kRiRightDown = 0x0004, kRiRightUp = 0x0008;
inline constexpr uint16_t kRiMiddleDown = 0x0010, kRiMiddleUp = 0x0020;
inline constexpr uint16_t kRiX1Down = 0x0040, kRiX1Up = 0x0080;
inline constexpr uint16_t kRiX2Down = 0x0100, kRiX2Up = 0x0200;
inline constexpr uint16_t kRiWheel = 0x0400, kRiHWheel = 0x0800;

inline constexpr int kRateButtonCount = 5;  // left, right, middle, X1, X2
inline constexpr const char* kRateButtonNames[kRateButtonCount] = {"Left", "Right", "Middle", "X1", "X2"};

// Nominal report rates of mice, in Hz.
inline constexpr int kNominalRates[] = {125, 250, 500, 1000, 2000, 4000, 8000};

inline constexpr double kLeadInMs = 100.0;       // left out after motion starts
inline constexpr double kPauseMs = 100.0;        // longer gaps are pauses

}  // namespace mouse_tester
