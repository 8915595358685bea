/*
 * Walks the chunks of a RIFF WAVE image in one pass, decoding the format field by field and
 * pointing the clip at the samples where they lie. The clip owns nothing, so the image must
 * outlive it. The walk stops once both chunks are found, in either order; until then a repeated
 * chunk replaces the earlier one.
 */
#include "wave_clip.h"

#include <cstring>

namespace keyboard_tester {

namespace {

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p) {
    // Each byte is widened before its shift: as an int, a top byte of 0x80 or more would not fit
    // after << 24.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr std::size_t kRiffHeader = 12;   // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeader = 8;   // id, size
constexpr std::size_t kPcmFormatBytes = 16;

}  // namespace

bool ParseWaveClip(const uint8_t* image, std::size_t size, WaveClip& clip) {
    clip = WaveClip{};
    if (image == nullptr || size < kRiffHeader) return false;
    if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return false;
    // The RIFF size may claim less than the image holds, never more.
    const std::size_t riffEnd = 8 + static_cast<std::size_t>(U32(image + 4));
    const std::size_t end = riffEnd < size ? riffEnd : size;
    bool haveFormat = false, haveData = false;
    std::size_t at = kRiffHeader;
    while (end - at >= kChunkHeader && !(haveFormat && haveData)) {
        const uint8_t* chunk = image + at;
        const std::size_t bytes = U32(chunk + 4);
        const std::size_t body = at + kChunkHeader;
        if (bytes > end - body) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (bytes < kPcmFormatBytes) return false;
            const uint8_t* f = image + body;
            clip.format = {U16(f), U16(f + 2), U32(f + 4), U32(f + 8), U16(f + 12), U16(f + 14)};
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            clip.samples = image + body;
            clip.sampleBytes = bytes;
            haveData = true;
        }
        // An odd chunk has one pad byte that its size leaves out: 5 bytes at body 20 put the next
        // header at 26, not 25.
        const std::size_t next = body + bytes + (bytes & 1);
        // A final odd chunk may lack its pad byte; it has been recorded by now, so the walk ends
        // without failing.
        if (next > end) break;
        at = next;
    }
    if (!haveFormat || !haveData) {
        clip = WaveClip{};
        return false;
    }
    return true;
}

}  // namespace keyboard_tester
