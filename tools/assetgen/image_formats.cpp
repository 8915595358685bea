/*
 * Builds BMP, ICO and WAVE files as byte vectors in memory and writes such a vector to disk. The
 * small Put helpers append little-endian numbers, headers, palettes and padded pixel rows, and the
 * encoders call them in file order, since nothing is patched afterwards. Sizes and offsets are
 * therefore worked out before the data they describe is appended. Pixel rows go out bottom-up, and
 * the 8-bit bitmap and the icons share the palette and index row code.
 */
#include "image_formats.h"

#include <cstdio>
#include <stdexcept>

namespace assetgen {

namespace {

// Bytes are split off by shifting, so the output is little-endian whatever the machine; bits above
// the sixteenth are dropped.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Rows are padded to a multiple of four bytes. For 25 pixels at 24 bits that is 600 bits, (600 +
// 31) / 32 = 19 words, so 76 bytes of which the last is padding.
int RowStride(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// BITMAPFILEHEADER; offBits is where the pixel rows begin.
void PutFileHeader(Bytes& out, uint32_t fileSize, uint32_t offBits) {
    out.push_back('B');
    out.push_back('M');
    // The size is that of the whole file, the 14 bytes of this header included.
    Put32(out, fileSize);
    Put32(out, 0);
    Put32(out, offBits);
}

// BITMAPINFOHEADER with BI_RGB. heightField is doubled inside an icon.
void PutInfoHeader(Bytes& out, int width, int heightField, int bitsPerPixel, uint32_t imageSize,
                   uint32_t coloursUsed) {
    Put32(out, 40);
    Put32(out, uint32_t(width));
    // A positive height tells readers that the rows run from the bottom up, which is the order the
    // encoders write them in.
    Put32(out, uint32_t(heightField));
    Put16(out, 1);
    Put16(out, uint32_t(bitsPerPixel));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    // Zero stands for the full palette of the bit depth.
    Put32(out, coloursUsed);
    Put32(out, 0);
}

// Writes exactly the given number of entries, since the pixel data is expected right after them: a
// short palette is filled up with black, a long one cut off. Each entry is blue, green, red and a
// zero byte.
void PutPalette(Bytes& out, const std::vector<Rgb>& palette, size_t entries) {
    for (size_t i = 0; i < entries; ++i) {
        Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
}

// Scales 0..255 to 0..31 and rounds to nearest: 128 gives (3968 + 127) / 255 = 16, and 255 gives
// 31.
uint32_t To5(uint8_t v) { return (uint32_t(v) * 31 + 127) / 255; }

// Index rows, bottom-up, packed at 4 or 8 bits per pixel.
void PutIndexRows(Bytes& out, const IndexedPicture& p, int bitsPerPixel) {
    int stride = RowStride(p.width, bitsPerPixel);
    for (int y = p.height - 1; y >= 0; --y) {
        size_t rowStart = out.size();
        const uint8_t* row = &p.indices[size_t(y) * p.width];
        if (bitsPerPixel == 8) {
            for (int x = 0; x < p.width; ++x) out.push_back(row[x]);
        } else {
            for (int x = 0; x < p.width; x += 2) {
                // The left pixel of a pair goes into the high half, so indices 5 and 12 become
                // 0x5C. An index above 15 would lose its upper bits, and an odd width leaves the
                // last low half 0.
                uint8_t hi = row[x] & 0x0F;
                uint8_t lo = x + 1 < p.width ? (row[x + 1] & 0x0F) : 0;
                out.push_back(uint8_t(hi << 4 | lo));
            }
        }
        while (out.size() - rowStart < size_t(stride)) out.push_back(0);
    }
}

}  // namespace

// Uncompressed 16-bit bitmaps hold five bits per channel with red on top and the highest bit
// unused, so pure red is 31 << 10 = 0x7C00. The pixels start at 54, after headers of 14 and 40
// bytes.
Bytes EncodeBmp16(const Picture& p) {
    int stride = RowStride(p.width, 16);
    uint32_t imageSize = uint32_t(stride) * p.height;
    Bytes out;
    PutFileHeader(out, 54 + imageSize, 54);
    PutInfoHeader(out, p.width, p.height, 16, imageSize, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        size_t rowStart = out.size();
        for (int x = 0; x < p.width; ++x) {
            Rgb c = p.at(x, y);
            Put16(out, To5(c.r) << 10 | To5(c.g) << 5 | To5(c.b));
        }
        while (out.size() - rowStart < size_t(stride)) out.push_back(0);
    }
    return out;
}

Bytes EncodeBmp24(const Picture& p) {
    int stride = RowStride(p.width, 24);
    uint32_t imageSize = uint32_t(stride) * p.height;
    Bytes out;
    PutFileHeader(out, 54 + imageSize, 54);
    PutInfoHeader(out, p.width, p.height, 24, imageSize, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        size_t rowStart = out.size();
        for (int x = 0; x < p.width; ++x) {
            Rgb c = p.at(x, y);
            // Bitmaps store a 24-bit pixel as blue, green, red.
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        while (out.size() - rowStart < size_t(stride)) out.push_back(0);
    }
    return out;
}

Bytes EncodeBmp8(const IndexedPicture& p) {
    int stride = RowStride(p.width, 8);
    uint32_t imageSize = uint32_t(stride) * p.height;
    // The 256 palette entries of four bytes lie between headers and pixels, so these begin at 54 +
    // 1024 = 1078.
    uint32_t offBits = 54 + 256 * 4;
    Bytes out;
    PutFileHeader(out, offBits + imageSize, offBits);
    PutInfoHeader(out, p.width, p.height, 8, imageSize, 256);
    PutPalette(out, p.palette, 256);
    PutIndexRows(out, p, 8);
    return out;
}

// Encodes the images first, because the directory at the front of the file needs each one's size
// and offset. An image is an info header without a file header, a palette, the colour rows and
// then the one-bit mask rows.
Bytes EncodeIco(const std::vector<IconImage>& images) {
    std::vector<Bytes> blobs;
    for (const IconImage& image : images) {
        const IndexedPicture& p = image.picture;
        int bpp = image.bitsPerPixel;
        if (bpp != 4 && bpp != 8) throw std::runtime_error("icon images are 4 or 8 bits per pixel");
        size_t entries = size_t(1) << bpp;
        int xorStride = RowStride(p.width, bpp);
        int andStride = RowStride(p.width, 1);
        // Colour and mask rows together: 16 x 16 at 4 bits has strides 8 and 4, so (8 + 4) * 16 =
        // 192 bytes.
        uint32_t imageSize = uint32_t(xorStride + andStride) * p.height;
        Bytes blob;
        // An icon's header gives twice the height, as the mask is stacked on the colour rows.
        PutInfoHeader(blob, p.width, p.height * 2, bpp, imageSize, 0);
        PutPalette(blob, p.palette, entries);
        PutIndexRows(blob, p, bpp);
        for (int y = p.height - 1; y >= 0; --y) {
            size_t rowStart = blob.size();
            for (int x = 0; x < p.width; x += 8) {
                uint8_t bits = 0;
                // The leftmost pixel is the highest bit and a set bit means transparent: pixels 0
                // and 3 give 0x90. The width check keeps the last byte from reading into the next
                // row when the width is not a multiple of 8.
                for (int b = 0; b < 8 && x + b < p.width; ++b) {
                    if (image.transparent[size_t(y) * p.width + x + b]) bits |= uint8_t(0x80 >> b);
                }
                blob.push_back(bits);
            }
            while (blob.size() - rowStart < size_t(andStride)) blob.push_back(0);
        }
        blobs.push_back(std::move(blob));
    }
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, uint32_t(images.size()));
    // Image data begins after the 6-byte header and 16 bytes per directory entry, at 86 for five
    // images.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        // The field is one byte, and the format uses 0 for 256.
        out.push_back(uint8_t(image.picture.width >= 256 ? 0 : image.picture.width));
        out.push_back(uint8_t(image.picture.height >= 256 ? 0 : image.picture.height));
        // The colour count is a single byte too, so 256 colours are given as 0.
        out.push_back(uint8_t(image.bitsPerPixel == 4 ? 16 : 0));
        out.push_back(0);
        Put16(out, 1);
        Put16(out, uint32_t(image.bitsPerPixel));
        Put32(out, uint32_t(blobs[i].size()));
        Put32(out, offset);
        offset += uint32_t(blobs[i].size());
    }
    // The order must match the loop above, which added up the offsets in the order of the images.
    for (const Bytes& blob : blobs) out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

Bytes EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    uint32_t dataSize = uint32_t(samples.size()) * 2;
    Bytes out;
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(uint8_t(c));
    // Counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
    // chunk's header and the samples. Three samples give 36 + 6 = 42, in a file of 50 bytes.
    Put32(out, 36 + dataSize);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(uint8_t(c));
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, uint32_t(sampleRate));
    // Bytes per second, at two bytes per mono sample: 22,050 Hz gives 44,100.
    Put32(out, uint32_t(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(uint8_t(c));
    Put32(out, dataSize);
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return out;
}

// Replaces an existing file, and throws if it can't be opened or fully written. A failure midway
// leaves the incomplete file on disk.
void WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    bool ok = written == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
    // The file is closed after a short write as well.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) throw std::runtime_error("writing failed: " + path);
}

}  // namespace assetgen
