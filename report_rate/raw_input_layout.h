// The layout of the buffer that GetRawInputBuffer fills, read without the
// platform's structures so that both pointer sizes (and a 32-bit program on
// 64-bit Windows) can be checked natively. Each block is a RAWINPUTHEADER
// (dwType, dwSize, hDevice, wParam) followed by the RAWMOUSE data:
//   usFlags +0, usButtonFlags +4, usButtonData +6, ulRawButtons +8,
//   lLastX +12, lLastY +16, ulExtraInformation +20.
// The next block starts at the end of this one (dwSize bytes), rounded up to
// the alignment (NEXTRAWINPUTBLOCK).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "rate_analysis.h"

namespace mouse_tester {

struct RawInputLayout {
    size_t headerBytes;  // where the mouse data starts
    size_t handleBytes;  // size of hDevice (at offset 8)
    size_t align;        // blocks start on multiples of this
};

// 64-bit program: 8-byte handles, 8-byte blocks.
inline constexpr RawInputLayout kRawInput64{24, 8, 8};
// 32-bit program on 32-bit Windows: 4-byte handles, 4-byte blocks.
inline constexpr RawInputLayout kRawInput32{16, 4, 4};
// 32-bit program on 64-bit Windows (WOW64): GetRawInputBuffer writes the
// header in its 64-bit form, so the data starts 8 bytes later and blocks are
// 8-byte aligned; the handle's low 32 bits are the handle.
inline constexpr RawInputLayout kRawInputWow64{24, 8, 8};

inline constexpr uint32_t kRimTypeMouse = 0;
inline constexpr uint16_t kMouseMoveAbsolute = 0x0001;
inline constexpr size_t kRawMouseBytes = 24;

// Calls `report` for each mouse block of the `count` blocks in `buffer` (of
// `bytes` bytes), stamped with `ticks`; other kinds of input are passed over.
// Stops early, returning the blocks read, at a block that would run past the
// buffer or claims a size smaller than a header.
size_t ParseRawInputBuffer(const uint8_t* buffer, size_t bytes, size_t count, const RawInputLayout& layout,
                           int64_t ticks, const std::function<void(const RawReport&)>& report);

}  // namespace mouse_tester
