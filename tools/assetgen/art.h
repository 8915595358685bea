// The generator's pictures and sounds, one function per kind of asset.
#pragma once

#include <cstdint>
#include <vector>

#include "image_formats.h"

namespace assetgen {

// The picture sheet of a layout (0 US, 1 UK, 2 KR, 3 JP): 850 x 870, idle,
// pressed and tested bands.
Picture DrawKeyboardSheet(int layout);

// Key sound number n (0..72), stored as WAVE 137 + n: 22,050 Hz mono.
std::vector<int16_t> SynthesiseKeySound(int n);
inline constexpr int kSoundRate = 22050;

// A Trackmere button image: 25 x 26. button 0..7 in rgbButtons order.
Picture DrawButtonTile(int button, bool pressed);
Picture DrawBanner();  // 235 x 59

// Icon images drawn at a size (16, 32 or 48).
IconPicture DrawTrackmereIcon(int size);
IconPicture DrawTaploreIcon(int size);

// A 16 x 16 icon image drawn pixel by pixel: one character per pixel, '.'
// transparent, other characters looked up in the icon colours.
IconPicture PixelArt16(const char* const rows[16]);

// The icon files' image sets: 16 and 32 at 4 bpp, 16, 32 and 48 at 8 bpp.
Bytes EncodeIconSet(IconPicture (*draw)(int size));

}  // namespace assetgen
