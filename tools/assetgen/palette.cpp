/*
 * Supplies two fixed colour tables and reduces a true-colour picture to indices into such a table.
 * Each table is built once, on first use, and handed out by reference. MapToPalette searches the
 * whole table for every pixel and copies the table into its result, so the indexed picture carries
 * its own colours.
 */
#include "palette.h"

#include <climits>

namespace assetgen {

const std::vector<Rgb>& Palette16() {
    static const std::vector<Rgb> palette = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
    };
    return palette;
}

const std::vector<Rgb>& Palette256() {
    static const std::vector<Rgb> palette = [] {
        std::vector<Rgb> p;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
        // 40 greys that the cube lacks, spread over the whole range.
        for (int i = 0; p.size() < 256; ++i) {
            int v = 6 + i * 6;
            // Multiples of 51 are already greys of the cube, so 102 (i = 16) becomes 105 and 204
            // (i = 33) becomes 207.
            if (v % 51 == 0) v += 3;
            if (i == 31) v = 192;
            p.push_back({uint8_t(v), uint8_t(v), uint8_t(v)});
        }
        return p;
    }();
    return palette;
}

IndexedPicture MapToPalette(const Picture& picture, const std::vector<Rgb>& palette) {
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.palette = palette;
    out.indices.resize(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgb& c = picture.pixels[i];
        int best = 0;
        long bestDistance = LONG_MAX;
        for (size_t k = 0; k < palette.size(); ++k) {
            long dr = long(c.r) - palette[k].r, dg = long(c.g) - palette[k].g, db = long(c.b) - palette[k].b;
            // Weighted towards green, as the eye is.
            long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            // The strict comparison gives ties to the lowest index.
            if (d < bestDistance) {
                bestDistance = d;
                best = int(k);
            }
        }
        // The index is one byte, so the palette may hold at most 256 colours.
        out.indices[i] = uint8_t(best);
    }
    return out;
}

}  // namespace assetgen
