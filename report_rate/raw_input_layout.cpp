/*
 * Walks the blocks by byte offset, checking each header and claimed size before any mouse field is
 * copied out and reported.
 */
#include "raw_input_layout.h"

#include <cstring>

namespace mouse_tester {

namespace {
template <class T>
T Read(const uint8_t* p) {
    // Copied bytewise, so p needs no alignment for T.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
}  // namespace

size_t ParseRawInputBuffer(const uint8_t* buffer, size_t bytes, size_t count, const RawInputLayout& layout,
                           int64_t ticks, const std::function<void(const RawReport&)>& report) {
    size_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        // Rounding up the previous size can put offset past bytes; returning here keeps the
        // unsigned bytes - offset below from wrapping.
        if (offset + layout.headerBytes > bytes) return i;
        const uint8_t* block = buffer + offset;
        const uint32_t type = Read<uint32_t>(block);
        const uint32_t size = Read<uint32_t>(block + 4);
        if (size < layout.headerBytes || size > bytes - offset) return i;
        // A mouse block too short for its data is skipped, yet still counted in the result.
        if (type == kRimTypeMouse && size >= layout.headerBytes + kRawMouseBytes) {
            const uint8_t* mouse = block + layout.headerBytes;
            RawReport r;
            r.ticks = ticks;
            r.device = layout.handleBytes == 8 ? Read<uint64_t>(block + 8) : Read<uint32_t>(block + 8);
            r.absolute = (Read<uint16_t>(mouse) & kMouseMoveAbsolute) != 0;
            r.buttonFlags = Read<uint16_t>(mouse + 4);
            r.buttonData = Read<int16_t>(mouse + 6);
            r.x = Read<int32_t>(mouse + 12);
            r.y = Read<int32_t>(mouse + 16);
            report(r);
        }
        // With align 8, a size of 44 advances 48: 51 / 8 gives 6, times 8.
        offset += (size + layout.align - 1) / layout.align * layout.align;
    }
    return count;
}

}  // namespace mouse_tester
