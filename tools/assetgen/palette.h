// Fixed palettes for the 16- and 256-colour pictures, and nearest-colour
// mapping onto them.
#pragma once

#include "image_formats.h"

namespace assetgen {

// The sixteen colours every display of the 4-bit kind shows.
const std::vector<Rgb>& Palette16();
// A 6x6x6 colour cube followed by a ramp of greys (light grey 192 included).
const std::vector<Rgb>& Palette256();

IndexedPicture MapToPalette(const Picture& picture, const std::vector<Rgb>& palette);

}  // namespace assetgen
