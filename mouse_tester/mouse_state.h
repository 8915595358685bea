// The record one poll of the mouse fills and the device results the sampling
// run looks at. Laid out as DirectInput's c_dfDIMouse2 data format (the Win32
// layer checks the layout against the SDK's structure).
#pragma once

#include <cstdint>

namespace mouse_tester {

struct DIMOUSESTATE2 {
    int32_t lX;   // motion since the previous read, positive to the right
    int32_t lY;   // positive towards the user
    int32_t lZ;   // wheel, 120 per notch, positive away from the user
    uint8_t rgbButtons[8];  // bit 7 set while the button is down
};
static_assert(sizeof(DIMOUSESTATE2) == 20);

inline constexpr uint8_t kButtonDownBit = 0x80;

// HRESULTs of the device's read.
inline constexpr int32_t kDiErrInputLost = static_cast<int32_t>(0x8007001EU);
inline constexpr int32_t kDiErrNotAcquired = static_cast<int32_t>(0x8007000CU);

}  // namespace mouse_tester
