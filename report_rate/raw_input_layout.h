// The layout of the buffer that GetRawInputBuffer fills, read without the
// platform's structures so that both pointer sizes (and a 32-bit program on
// 64-bit Windows) can be checked natively. Each block is a RAWINPUTHEADER
// (dwType, dwSize, hDevice, wParam) followed by the device's data; a mouse's
// RAWMOUSE is
//   usFlags +0, usButtonFlags +4, usButtonData +6, ulRawButtons +8,
//   lLastX +12, lLastY +16, ulExtraInformation +20.
// The next block starts at the end of this one (dwSize bytes), rounded up to
// the alignment (NEXTRAWINPUTBLOCK).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "raw_report.h"

namespace mouse_tester {

struct RawInputLayout {
    size_t headerBytes;      // where the device's data starts
    size_t handleBytes;      // size of hDevice (at offset 8) and of wParam after it
    size_t align;            // blocks start on multiples of this
    size_t keptHandleBytes;  // the bytes of hDevice that name the device
};

// 64-bit program: 8-byte handles, 8-byte blocks.
inline constexpr RawInputLayout kRawInput64{24, 8, 8, 8};
// 32-bit program on 32-bit Windows, and what GetRawInputData gives any
// 32-bit program: 4-byte handles, 4-byte blocks.
inline constexpr RawInputLayout kRawInput32{16, 4, 4, 4};
// 32-bit program on 64-bit Windows (WOW64): GetRawInputBuffer writes the
// header in its 64-bit form, so the data starts 8 bytes later and blocks are
// 8-byte aligned; the handle's low 32 bits are the handle, as the 32-bit
// GetRawInputData gives it.
inline constexpr RawInputLayout kRawInputWow64{24, 8, 8, 4};

inline constexpr uint32_t kRimTypeMouse = 0, kRimTypeKeyboard = 1, kRimTypeHid = 2;
inline constexpr uint16_t kMouseMoveAbsolute = 0x0001;
inline constexpr size_t kRawMouseBytes = 24;
inline constexpr size_t kRawKeyboardBytes = 16;
inline constexpr size_t kRawHidHeadBytes = 8;  // dwSizeHid, dwCount; then the reports

// True when the block at the start of `block` (of `bytes` bytes at most)
// reads as one of `layout`: a known type, a size that is the header and that
// type's data exactly, a wParam that is RIM_INPUT or RIM_INPUTSINK and, for a
// mouse, flags that a mouse sends. Read with the wrong header offsets, a
// block fails here: the size of the other layout's header is off by 8.
bool RawInputBlockParses(const uint8_t* block, size_t bytes, const RawInputLayout& layout);

// The first of `candidates` under which each of the `count` blocks in
// `buffer` parses, in turn, within `bytes`; nullptr when none does.
const RawInputLayout* MatchRawInputLayout(const uint8_t* buffer, size_t bytes, size_t count,
                                          std::span<const RawInputLayout* const> candidates);

// The layout of a buffer, confirmed against the report that GetRawInputData
// gave for its first block: `reference` (of `referenceBytes`), one block in
// `ownLayout`, this program's own structures, which GetRawInputData writes
// without any WOW64 shift. The first of `candidates` under which every block
// parses and the first block is that report (its type, the handle's kept
// bytes, the mouse data byte for byte); nullptr when none is. A block whose
// header is another layout's with a size that fits this one (the 64-bit
// header with the 32-bit size of 40) parses but reads as other bytes, and is
// refused here.
const RawInputLayout* ConfirmRawInputLayout(const uint8_t* buffer, size_t bytes, size_t count,
                                            std::span<const RawInputLayout* const> candidates,
                                            const uint8_t* reference, size_t referenceBytes,
                                            const RawInputLayout& ownLayout);

// Whether the report in `reference` (one block in `ownLayout`) can confirm a
// layout: a mouse block whose data, read 8 bytes (the difference between
// the headers) earlier or later, is not the same data. An idle report, all
// zeros, reads alike at every offset: the reader waits for one that moves
// or clicks, and reads the others one at a time meanwhile.
bool RawInputReferenceTellsLayoutsApart(const uint8_t* reference, size_t referenceBytes,
                                        const RawInputLayout& ownLayout);

// Calls `report` for each mouse block of the `count` blocks in `buffer` (of
// `bytes` bytes), stamped with `ticks`; other kinds of input are passed over.
// Stops early, returning the blocks read, at a block that does not parse
// (RawInputBlockParses) or would run past the buffer.
size_t ParseRawInputBuffer(const uint8_t* buffer, size_t bytes, size_t count, const RawInputLayout& layout,
                           int64_t ticks, const std::function<void(const RawReport&)>& report);

}  // namespace mouse_tester
