// Writers for the file formats the programs embed: BMP (16-bit 5-5-5, 24-bit
// and 8-bit with a palette), ICO and RIFF WAVE. Every field is written
// explicitly, so the same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// An opaque picture, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Picture() = default;
    Picture(int w, int h, Rgb fill = {0, 0, 0}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// A picture with coverage, for icons: alpha 0 is transparent.
struct IconPicture {
    Picture colour;
    std::vector<uint8_t> alpha;  // one per pixel, top row first
};

// A picture whose pixels are indices into a palette.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;      // up to 2^bits entries
    std::vector<uint8_t> indices;  // top row first
};

using Bytes = std::vector<uint8_t>;

Bytes EncodeBmp16(const Picture& picture);    // BI_RGB, 5-5-5, bottom-up
Bytes EncodeBmp24(const Picture& picture);    // BI_RGB, bottom-up
Bytes EncodeBmp8(const IndexedPicture& picture);  // BI_RGB, 256-entry palette, bottom-up

struct IconImage {
    IndexedPicture picture;   // palette of 16 (4 bpp) or 256 (8 bpp) entries
    int bitsPerPixel;         // 4 or 8
    std::vector<uint8_t> transparent;  // 1 where the AND mask hides the pixel
};
Bytes EncodeIco(const std::vector<IconImage>& images);

// Mono 16-bit PCM.
Bytes EncodeWav(const std::vector<int16_t>& samples, int sampleRate);

void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace assetgen
