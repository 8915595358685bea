// Geometry of the keyboard picture sheets, shared by the program, the asset
// generator and the tests.
#pragma once

#include <cstdint>

namespace keymap {

inline constexpr int kSheetWidth = 850;
inline constexpr int kSheetHeight = 870;

// The resting keyboard: rows 0..349 of the sheet.
inline constexpr int kShownWidth = 850;
inline constexpr int kShownHeight = 350;

// Rows from a key's idle image to its image in each band.
inline constexpr int kBandIdle = 0;
inline constexpr int kBandPressed = 325;
inline constexpr int kBandTested = 585;

// The sheet's pixel (x, y) is shown at client pixel (x + 5, y + 5).
inline constexpr int kClientOffsetX = 5;
inline constexpr int kClientOffsetY = 5;

struct LampCell {
    int32_t left, top, width, height;
};

// Num, Caps, Scroll; unlit in the idle band, lit in the pressed band.
inline constexpr int kLampCount = 3;
inline constexpr LampCell kLampCells[kLampCount] = {
    {690, 77, 15, 13},
    {732, 77, 15, 13},
    {775, 77, 15, 13},
};

}  // namespace keymap
