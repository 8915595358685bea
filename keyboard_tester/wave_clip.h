// The key sounds' WAVE resources read once: the format and the PCM samples of
// a RIFF WAVE image, found without copying. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keyboard_tester {

struct WaveFormat {
    uint16_t formatTag = 0;  // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    bool operator==(const WaveFormat&) const = default;
};

struct WaveClip {
    WaveFormat format;
    const uint8_t* samples = nullptr;  // inside the image given
    std::size_t sampleBytes = 0;
};

// Reads a RIFF WAVE image: its "fmt " chunk and its "data" chunk, other
// chunks skipped (each padded to an even size). False when the image is not
// one, when a chunk runs past its end, or when a chunk is missing; nothing
// outside [image, image + size) is read.
bool ParseWaveClip(const uint8_t* image, std::size_t size, WaveClip& clip);

}  // namespace keyboard_tester
