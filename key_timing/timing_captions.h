// Which caption set the key timing window shows on this system. The window
// keeps its own rule, apart from the keyboard window's, so the two can differ.
#pragma once

#include <cstdint>

namespace keyboard_tester {

// The captions' string ids are the Simplified Chinese set; the Traditional
// set lies this many ids above it.
inline constexpr int kTimingTraditionalOffset = 100;

// The offset to add to a caption's Simplified Chinese string id on a system
// whose default locale is `lcid`.
int TimingCaptionOffset(uint32_t lcid);

}  // namespace keyboard_tester
