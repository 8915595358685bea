// Taplore's icon and the packing of both programs' icon image sets.
#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "art.h"
#include "drawing.h"
#include "palette.h"

namespace assetgen {

// Each row needs 16 characters: a shorter one throws when its terminating zero is looked up, and
// anything beyond the sixteenth is ignored. Pixels are either fully opaque or, where skipped,
// black with alpha 0.
IconPicture PixelArt16(const char* const rows[16]) {
    IconPicture p{Picture(16, 16), std::vector<uint8_t>(256, 0)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            char c = rows[y][x];
            if (c == '.') continue;
            Rgb colour{};
            switch (c) {
            case 'k': colour = {0, 0, 0}; break;
            case 'g': colour = {128, 128, 128}; break;
            case 's': colour = {192, 192, 192}; break;
            case 'w': colour = {255, 255, 255}; break;
            case 'G': colour = {0, 255, 0}; break;
            case 'r': colour = {255, 0, 0}; break;
            case 'y': colour = {255, 255, 0}; break;
            default: throw std::runtime_error(std::string("unknown icon colour '") + c + "'");
            }
            p.colour.at(x, y) = colour;
            p.alpha[size_t(y) * 16 + x] = 255;
        }
    return p;
}

IconPicture DrawTaploreIcon(int size) {
    if (size == 16) {
        // Small enough to be drawn pixel by pixel: a dark case, three rows of
        // keys with one lit, and the space bar.
        static const char* const rows[16] = {
            "................",
            "................",
            "................",
            ".kkkkkkkkkkkkkk.",
            "kggggggggggggggk",
            "kgwwgwwgwwgwwggk",
            "kggggggggggggggk",
            "kggwwgwwgGGgwwgk",
            "kggggggggggggggk",
            "kgwwgwwgwwgwwggk",
            "kggggggggggggggk",
            "kgwwgwwwwwwgwwgk",
            "kggggggggggggggk",
            ".kkkkkkkkkkkkkk.",
            "................",
            "................",
        };
        return PixelArt16(rows);
    }
    // A keyboard seen from above on a whole-pixel grid: a dark case, three
    // rows of light keys (the middle row shifted by half a key, one key lit
    // green) and a row with the space bar.
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    // At size 32 keys are 3 pixels wide with a gap of 1, so seven columns take 7 * 4 - 1 = 27 and
    // four rows 15. The origin is then (2, 8), and a margin of 2 puts the case at 0 to 31 across
    // and 6 to 25 down. At 48 the keys are 5 wide, the keyboard 41 x 23 and the origin (3, 12).
    const int key = size <= 32 ? 3 : 5;
    const int pitch = key + 1;
    const int columns = 7;
    // The last key has no gap after it, hence the - 1.
    const int width = columns * pitch - 1, height = 4 * pitch - 1;
    const int x0 = (size - width) / 2, y0 = (size - height) / 2;
    const int margin = size <= 32 ? 2 : 3;
    // The margin doubles as the corner radius of the case.
    AddRoundedOutline(cr, RectOutline(x0 - margin, y0 - margin, x0 + width + margin, y0 + height + margin), margin);
    SetColour(cr, {40, 40, 48});
    cairo_fill(cr);
    // Positions and sizes are whole numbers, so each key covers whole pixels and antialiasing
    // leaves its edges sharp.
    auto keyAt = [&](int x, int y, int w, Rgb colour) {
        SetColour(cr, colour);
        cairo_rectangle(cr, x, y, w, key);
        cairo_fill(cr);
    };
    const Rgb light = {236, 236, 236}, lit = {0, 255, 0};
    for (int c = 0; c < columns; ++c) {
        keyAt(x0 + c * pitch, y0, key, light);
        keyAt(x0 + c * pitch, y0 + 2 * pitch, key, light);
    }
    int shift = pitch / 2;
    // The shifted row has one key fewer so that it stays inside the case: at size 32 its last key
    // ends at 2 + 2 + 5 * 4 + 3 = 27, short of the outer rows' end at 29.
    for (int c = 0; c < columns - 1; ++c) keyAt(x0 + shift + c * pitch, y0 + pitch, key, c == 2 ? lit : light);
    keyAt(x0, y0 + 3 * pitch, key, light);
    // The space bar spans columns 1 to 5 with the gaps between them, 5 * 4 - 1 = 19 pixels at size
    // 32.
    keyAt(x0 + pitch, y0 + 3 * pitch, 5 * pitch - 1, light);
    keyAt(x0 + 6 * pitch, y0 + 3 * pitch, key, light);
    return canvas.ToIconPicture();
}

// Calls draw once per entry, so it must accept 16, 32 and 48 and is asked for 16 and 32 twice,
// once for each colour depth.
Bytes EncodeIconSet(IconPicture (*draw)(int size)) {
    struct Entry { int size, bits; };
    const Entry entries[] = {{16, 4}, {32, 4}, {16, 8}, {32, 8}, {48, 8}};
    std::vector<IconImage> images;
    for (const Entry& e : entries) {
        IconPicture art = draw(e.size);
        IconImage image;
        image.bitsPerPixel = e.bits;
        image.picture = MapToPalette(art.colour, e.bits == 4 ? Palette16() : Palette256());
        image.transparent.resize(art.alpha.size());
        for (size_t i = 0; i < art.alpha.size(); ++i) {
            // An icon mask has one bit per pixel, so partial alpha from antialiased edges is cut
            // at half: 127 becomes transparent, 128 opaque.
            image.transparent[i] = art.alpha[i] < 128;
            // Masked pixels all get the same index instead of a leftover edge colour. Where the
            // mask is set, classic icon drawing XORs the colour onto the background, and only
            // black leaves that background as it was.
            if (image.transparent[i]) image.picture.indices[i] = 0;
        }
        images.push_back(std::move(image));
    }
    return EncodeIco(images);
}

}  // namespace assetgen
