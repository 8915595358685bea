// Taplore's icon and the packing of both programs' icon image sets.
#include <cairo.h>

#include <cmath>

#include "art.h"
#include "drawing.h"
#include "palette.h"

namespace assetgen {

IconPicture DrawTaploreIcon(int size) {
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    // A keyboard seen from above: a dark case with three rows of light keys and
    // a space bar, one key lit green.
    double s = size / 32.0;
    double caseTop = 7 * s, caseHeight = 18 * s;
    AddRoundedOutline(cr, RectOutline(0.5 * s, caseTop, 31.5 * s, caseTop + caseHeight), 2.5 * s);
    SetColour(cr, {40, 40, 48});
    cairo_fill(cr);
    int columns = size <= 16 ? 5 : 7;
    double pitch = (31.0 * s - 2 * 2.0 * s) / columns;
    double keyW = pitch - std::max(1.0, 1.0 * s);
    double rowPitch = caseHeight / 4.2;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < columns; ++c) {
            double x = 2.5 * s + c * pitch + (row == 1 ? pitch * 0.3 : 0);
            if (x + keyW > 30 * s) continue;
            bool lit = row == 1 && c == 2;
            SetColour(cr, lit ? Rgb{0, 255, 0} : Rgb{236, 236, 236});
            cairo_rectangle(cr, std::round(x), std::round(caseTop + 1.5 * s + row * rowPitch), std::round(keyW),
                            std::round(rowPitch - std::max(1.0, 1.0 * s)));
            cairo_fill(cr);
        }
    SetColour(cr, {236, 236, 236});
    cairo_rectangle(cr, std::round(8 * s), std::round(caseTop + 1.5 * s + 3 * rowPitch), std::round(16 * s),
                    std::round(rowPitch - std::max(1.0, 1.0 * s)));
    cairo_fill(cr);
    return canvas.ToIconPicture();
}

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
            image.transparent[i] = art.alpha[i] < 128;
            if (image.transparent[i]) image.picture.indices[i] = 0;
        }
        images.push_back(std::move(image));
    }
    return EncodeIco(images);
}

}  // namespace assetgen
