/*
 * Decodes raw input blocks by byte offset, with a layout record supplying the header size, handle
 * width and alignment. One check decides whether a single block is well formed, and the matcher,
 * the confirmer and the parser rely on it before they read a block's data. A layout is confirmed
 * by walking the whole buffer and comparing its first block with a separately obtained reference
 * report; the parser then walks the buffer again and hands on the mouse reports. Nothing is kept
 * between calls, so the caller has to remember the layout that was chosen.
 */
#include "raw_input_layout.h"

#include <algorithm>
#include <cstring>

namespace mouse_tester {

namespace {
// Copying the bytes avoids alignment and aliasing trouble at arbitrary offsets. There is no bounds
// check: the caller must know that sizeof(T) bytes are there.
template <class T>
T Read(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// wParam: RIM_INPUT (the window was in front) or RIM_INPUTSINK.
constexpr uint64_t kRimInputSink = 1;
// usFlags: relative or absolute, virtual desktop, attributes changed, no coalescing.
constexpr uint16_t kMouseFlagsKnown = 0x000F;
// usButtonFlags: the ten button transitions, the wheel and the tilt wheel.
constexpr uint16_t kButtonFlagsKnown = 0x0FFF;

// Rounds up to a multiple of align: with 8, a size of 37 becomes 40 and 40 stays 40.
size_t Aligned(size_t size, size_t align) { return (size + align - 1) / align * align; }
}  // namespace

bool RawInputBlockParses(const uint8_t* block, size_t bytes, const RawInputLayout& layout) {
    if (bytes < layout.headerBytes) return false;
    const uint32_t type = Read<uint32_t>(block);
    const uint32_t size = Read<uint32_t>(block + 4);
    // From here on size lies within the buffer, so an exact size match below also proves that the
    // data can be read.
    if (size > bytes) return false;
    // wParam follows the handle, so it sits at 16 with 8-byte handles and at 12 with 4-byte ones.
    const uint64_t wParam = layout.handleBytes == 8 ? Read<uint64_t>(block + 8 + 8) : Read<uint32_t>(block + 8 + 4);
    if (wParam > kRimInputSink) return false;
    const uint8_t* data = block + layout.headerBytes;
    switch (type) {
        case kRimTypeMouse:
            // The size comparison must come first: it short-circuits before the flags of a
            // truncated block are read.
            return size == layout.headerBytes + kRawMouseBytes && (Read<uint16_t>(data) & ~kMouseFlagsKnown) == 0 &&
                   (Read<uint16_t>(data + 4) & ~kButtonFlagsKnown) == 0;
        case kRimTypeKeyboard:
            return size == layout.headerBytes + kRawKeyboardBytes;
        case kRimTypeHid: {
            if (size < layout.headerBytes + kRawHidHeadBytes) return false;
            // Multiplied in 64 bits: 65536 reports of 65536 bytes would wrap to 0 in 32 bits and
            // pass for an empty block.
            const uint64_t reports = uint64_t{Read<uint32_t>(data)} * Read<uint32_t>(data + 4);
            return size == layout.headerBytes + kRawHidHeadBytes + reports;
        }
        default:
            return false;
    }
}

const RawInputLayout* MatchRawInputLayout(const uint8_t* buffer, size_t bytes, size_t count,
                                          std::span<const RawInputLayout* const> candidates) {
    for (const RawInputLayout* layout : candidates) {
        size_t offset = 0, i = 0;
        // Testing offset < bytes first keeps bytes - offset from wrapping. Padding may carry
        // offset past the end after the last block, which does no harm.
        for (; i < count && offset < bytes && RawInputBlockParses(buffer + offset, bytes - offset, *layout); ++i) {
            offset += Aligned(Read<uint32_t>(buffer + offset + 4), layout->align);
        }
        // A count of 0 gets here at once and matches the first candidate, hence the separate count
        // test in ConfirmRawInputLayout.
        if (i == count) return layout;
    }
    return nullptr;
}

const RawInputLayout* ConfirmRawInputLayout(const uint8_t* buffer, size_t bytes, size_t count,
                                            std::span<const RawInputLayout* const> candidates,
                                            const uint8_t* reference, size_t referenceBytes,
                                            const RawInputLayout& ownLayout) {
    // Also proves that the reference is a complete mouse block, which the reads below depend on.
    if (!RawInputReferenceTellsLayoutsApart(reference, referenceBytes, ownLayout)) return nullptr;
    const uint64_t referenceHandle =
        ownLayout.keptHandleBytes == 8 ? Read<uint64_t>(reference + 8) : Read<uint32_t>(reference + 8);
    const uint8_t* referenceMouse = reference + ownLayout.headerBytes;
    for (const RawInputLayout* layout : candidates) {
        // Candidates are tried singly, so one that parses but differs from the reference does not
        // hide a later one.
        const RawInputLayout* const one[] = {layout};
        if (count == 0 || MatchRawInputLayout(buffer, bytes, count, one) == nullptr) continue;
        if (Read<uint32_t>(buffer) != kRimTypeMouse) continue;
        // The handle's bytes that both layouts keep.
        const uint64_t handle = layout->keptHandleBytes == 8 ? Read<uint64_t>(buffer + 8) : Read<uint32_t>(buffer + 8);
        // If either side keeps only 4 bytes, the upper half is ignored: 0x100010043 and 0x10043
        // then count as the same device.
        const uint64_t mask = std::min(layout->keptHandleBytes, ownLayout.keptHandleBytes) == 8 ? ~uint64_t{0}
                                                                                              : uint64_t{0xFFFFFFFF};
        if ((handle & mask) != (referenceHandle & mask)) continue;
        if (std::memcmp(buffer + layout->headerBytes, referenceMouse, kRawMouseBytes) != 0) continue;
        return layout;
    }
    return nullptr;
}

bool RawInputReferenceTellsLayoutsApart(const uint8_t* reference, size_t referenceBytes,
                                        const RawInputLayout& ownLayout) {
    if (!RawInputBlockParses(reference, referenceBytes, ownLayout) || Read<uint32_t>(reference) != kRimTypeMouse) {
        return false;
    }
    // The headers differ by 8 bytes: data that repeats every 8 bytes reads
    // the same at both offsets (all zeros does).
    const uint8_t* mouse = reference + ownLayout.headerBytes;
    constexpr size_t kShift = 8;
    static_assert(kRawInput64.headerBytes - kRawInput32.headerBytes == kShift);
    // Compares bytes 0 to 15 with bytes 8 to 23, so both ranges stay inside the 24 bytes of mouse
    // data.
    return std::memcmp(mouse, mouse + kShift, kRawMouseBytes - kShift) != 0;
}

size_t ParseRawInputBuffer(const uint8_t* buffer, size_t bytes, size_t count, const RawInputLayout& layout,
                           int64_t ticks, const std::function<void(const RawReport&)>& report) {
    size_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        // Reports from earlier blocks have already been handed over by now; i counts blocks of
        // every type, not just mice.
        if (offset >= bytes || !RawInputBlockParses(buffer + offset, bytes - offset, layout)) return i;
        const uint8_t* block = buffer + offset;
        const uint32_t size = Read<uint32_t>(block + 4);
        if (Read<uint32_t>(block) == kRimTypeMouse) {
            const uint8_t* mouse = block + layout.headerBytes;
            RawReport r;
            r.ticks = ticks;
            r.device = layout.keptHandleBytes == 8 ? Read<uint64_t>(block + 8) : Read<uint32_t>(block + 8);
            r.absolute = (Read<uint16_t>(mouse) & kMouseMoveAbsolute) != 0;
            r.buttonFlags = Read<uint16_t>(mouse + 4);
            // Read as signed so that wheel steps keep their direction: 0xFF88 becomes -120.
            r.buttonData = Read<int16_t>(mouse + 6);
            r.x = Read<int32_t>(mouse + 12);
            r.y = Read<int32_t>(mouse + 16);
            report(r);
        }
        // A block that parsed is at least a header long, so the offset moves forward each time.
        offset += Aligned(size, layout.align);
    }
    return count;
}

}  // namespace mouse_tester
