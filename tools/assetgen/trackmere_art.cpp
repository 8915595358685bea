// Trackmere's pictures: the sixteen button images, the banner and the icon.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "art.h"
#include "drawing.h"
#include "text.h"

namespace assetgen {

namespace {

constexpr int kTileWidth = 25;
constexpr int kTileHeight = 26;
constexpr int kLabelTop = 6;      // first row of the label
constexpr int kLabelHeight = 12;  // rows 6..17

struct ButtonArt {
    const char* label;
    Rgb pressed;
};

// In rgbButtons order: L, R, M, 4 .. 8.
const ButtonArt kButtons[8] = {
    {"L", {153, 204, 255}}, {"R", {153, 102, 255}}, {"M", {204, 153, 255}}, {"4", {102, 51, 255}},
    {"5", {0, 153, 0}},     {"6", {0, 204, 153}},   {"7", {204, 255, 153}}, {"8", {102, 255, 255}},
};
const Rgb kReleased = {192, 192, 192};
const Rgb kCyan = {0, 255, 255};

// The label's pixels, hard-edged, exactly kLabelHeight rows tall.
struct Glyph {
    int width = 0;
    // Row by row, 1 where the label is black: pixel (x, y) is at y * width + x.
    std::vector<uint8_t> ink;  // kLabelHeight rows of width
};

// Tries font sizes upwards in quarter pixels and takes the first whose ink is exactly 12 rows
// tall, since the rendered height moves in whole rows and can't be set directly. Ink on rows 36 to
// 47, for instance, gives 47 - 36 + 1 = 12. The result is cropped to the ink, so no side bearing
// is left to upset the centring in DrawButtonTile.
Glyph RenderLabel(const std::string& label) {
    for (double size = 10; size <= 24; size += 0.25) {
        Canvas scratch(64, 64);
        cairo_t* cr = scratch.cr();
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // Without antialiasing the pixels are black or white, so the test against 128 below
        // separates them exactly.
        SetFont(cr, Font::SansBold, size, false);
        ShowText(cr, 16, 48, label);
        Picture p = scratch.ToPicture();
        // The start values lie outside the canvas, so the first ink pixel replaces all four;
        // bottom stays -1 when nothing was drawn.
        int top = 64, bottom = -1, left = 64, right = -1;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (p.at(x, y).r < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        if (bottom < 0 || bottom - top + 1 != kLabelHeight) continue;
        Glyph g;
        g.width = right - left + 1;
        g.ink.resize(size_t(g.width) * kLabelHeight);
        for (int y = 0; y < kLabelHeight; ++y)
            for (int x = 0; x < g.width; ++x) g.ink[size_t(y) * g.width + x] = p.at(left + x, top + y).r < 128;
        return g;
    }
    throw std::runtime_error("no font size gives the label \"" + label + "\" a height of 12 pixels");
}

// ---- the mouse drawing ----------------------------------------------------------

// A mouse seen from above in the box (x, y, w, h), cable leaving at the top.
void DrawMouse(cairo_t* cr, double x, double y, double w, double h, double line, bool cable) {
    double cx = x + w / 2;
    double bodyTop = y + (cable ? h * 0.16 : 0);
    double bodyHeight = y + h - bodyTop;
    auto bodyPath = [&] {
        double r = w / 2;
        cairo_new_path(cr);
        cairo_move_to(cr, x, bodyTop + r);
        cairo_arc(cr, cx, bodyTop + r, r, M_PI, 2 * M_PI);
        cairo_line_to(cr, x + w, y + h - r * 1.1);
        // The control points lie just below the box, but the curve's lowest point stays 0.2375 r
        // above y + h: with r = 13, about 3 pixels.
        cairo_curve_to(cr, x + w, y + h + r * 0.05, x, y + h + r * 0.05, x, y + h - r * 1.1);
        cairo_close_path(cr);
    };
    if (cable) {
        cairo_set_line_width(cr, line);
        SetColour(cr, {40, 40, 40});
        // The cable starts inside the body, whose fill then covers that end.
        cairo_move_to(cr, cx, bodyTop + 1);
        cairo_curve_to(cr, cx, y + h * 0.06, cx + w * 0.35, y + h * 0.1, cx + w * 0.4, y);
        cairo_stroke(cr);
    }
    bodyPath();
    cairo_pattern_t* shade = cairo_pattern_create_linear(x, 0, x + w, 0);
    cairo_pattern_add_color_stop_rgb(shade, 0, 1.0, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.78, 0.78, 0.80);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    SetColour(cr, {0, 0, 0});
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    // The two buttons and the wheel between them.
    double split = bodyTop + bodyHeight * 0.42;
    cairo_move_to(cr, x + line / 2, split);
    cairo_line_to(cr, x + w - line / 2, split);
    cairo_move_to(cr, cx, bodyTop + line / 2);
    cairo_line_to(cr, cx, split);
    cairo_stroke(cr);
    // Below w = 12.5 a wheel of 0.16 w would be thinner than 2 pixels, so it stops shrinking
    // there.
    double wheelW = std::max(2.0, w * 0.16), wheelH = bodyHeight * 0.2;
    cairo_rectangle(cr, cx - wheelW / 2, bodyTop + bodyHeight * 0.1, wheelW, wheelH);
    SetColour(cr, {96, 96, 96});
    cairo_fill(cr);
}

// The maker's mark: a red diamond with a light notch, in a box of size s.
void DrawMakerMark(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x + s / 2, y);
    cairo_line_to(cr, x + s, y + s / 2);
    cairo_line_to(cr, x + s / 2, y + s);
    cairo_line_to(cr, x, y + s / 2);
    cairo_close_path(cr);
    SetColour(cr, {204, 0, 0});
    cairo_fill(cr);
    // Small marks stay plain red: a 32-pixel icon passes s = 12 and gets the notch, a 24-pixel one
    // would pass 9 and go without.
    if (s >= 10) {
        cairo_move_to(cr, x + s / 2, y + s * 0.22);
        cairo_line_to(cr, x + s * 0.78, y + s / 2);
        cairo_line_to(cr, x + s / 2, y + s * 0.78);
        cairo_close_path(cr);
        SetColour(cr, {255, 204, 0});
        cairo_fill(cr);
    }
}

}  // namespace

// button must be 0 to 7, an index into kButtons. Both states put the same label in the same place;
// pressed changes colours only.
Picture DrawButtonTile(int button, bool pressed) {
    const ButtonArt& art = kButtons[button];
    Picture tile(kTileWidth, kTileHeight, pressed ? art.pressed : kReleased);
    Glyph g = RenderLabel(art.label);
    // An odd leftover pixel goes to the right: a width of 10 leaves 7 columns on the left and 8 on
    // the right.
    int left = (kTileWidth - g.width) / 2;
    for (int y = 0; y < kLabelHeight; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.ink[size_t(y) * g.width + x]) tile.at(left + x, kLabelTop + y) = {0, 0, 0};
    // Only the pressed 8 has this edge: the last column and last row in pure cyan over its 102,
    // 255, 255 background.
    if (pressed && button == 7) {
        for (int y = 0; y < kTileHeight; ++y) tile.at(kTileWidth - 1, y) = kCyan;
        for (int x = 0; x < kTileWidth; ++x) tile.at(x, kTileHeight - 1) = kCyan;
    }
    return tile;
}

Picture DrawBanner() {
    Canvas canvas(235, 59);
    cairo_t* cr = canvas.cr();
    SetColour(cr, {192, 192, 192});
    cairo_paint(cr);
    // A thin sunken edge around the banner.
    SetColour(cr, {128, 128, 128});
    cairo_rectangle(cr, 0, 0, 235, 1);
    cairo_rectangle(cr, 0, 0, 1, 59);
    cairo_fill(cr);
    SetColour(cr, {255, 255, 255});
    // Painted after the grey lines, so the top right and bottom left corners end up white.
    cairo_rectangle(cr, 0, 58, 235, 1);
    cairo_rectangle(cr, 234, 0, 1, 59);
    cairo_fill(cr);

    // The path a pointer traced, leading from the mouse to the maker's name.
    cairo_set_line_width(cr, 1.5);
    // This stays set on the context, so the lines DrawMouse strokes later get round ends too.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, {0, 102, 204});
    cairo_move_to(cr, 46, 46);
    cairo_curve_to(cr, 62, 36, 70, 54, 86, 45);
    cairo_curve_to(cr, 100, 37, 110, 52, 128, 44.5);
    cairo_stroke(cr);
    cairo_arc(cr, 46, 46, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);

    DrawMouse(cr, 12.5, 5.5, 26, 48, 1.5, true);

    SetColour(cr, {0, 51, 153});
    SetFont(cr, Font::SansBold, 27);
    InkBox title = MeasureText(cr, "Trackmere");
    // Subtracting the bearing puts the first ink, not the pen, at about x = 52, and rounding keeps
    // the pen on a whole pixel. A bearing of 2.4 gives 49.6, so the pen goes to 50.
    ShowText(cr, std::round(52 - title.left), 31, "Trackmere");

    DrawMakerMark(cr, 136, 38, 13);
    SetColour(cr, {51, 51, 51});
    SetFont(cr, Font::SansBold, 13);
    InkBox maker = MeasureText(cr, "Lumivex");
    ShowText(cr, std::round(153 - maker.left), 49, "Lumivex");
    return canvas.ToPicture();
}

IconPicture DrawTrackmereIcon(int size) {
    if (size == 16) {
        // The mouse with its cable, the maker's diamond on its lower corner.
        static const char* const rows[16] = {
            ".......k........",
            ".......k........",
            "....kkkkkkk.....",
            "...kwwwksssk....",
            "...kwwwgsssk....",
            "...kwwwgsssk....",
            "...kwwwksssk....",
            "...kkkkkkkkk....",
            "...kwwwwsssk....",
            "...kwwwwsssk....",
            "...kwwwwssskr...",
            "...kwwwwsssrrr..",
            "....kwwsssrryrr.",
            ".....kkkkk.rrr..",
            "............r...",
            "................",
        };
        return PixelArt16(rows);
    }
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    // The layout below is in units of a 32-pixel icon: at size 48, s is 1.5 and the mouse box is
    // 22.5 wide and 40.5 tall.
    double s = size / 32.0;
    double line = size <= 16 ? 1.0 : 1.5 * s;
    DrawMouse(cr, 7.5 * s, 2.5 * s, 15 * s, 27 * s, line, size > 16);
    // The mark ends one unit from the right and bottom edges, and comes last so that it covers the
    // mouse's lower corner.
    DrawMakerMark(cr, size - 13.0 * s, size - 13.0 * s, 12.0 * s);
    return canvas.ToIconPicture();
}

}  // namespace assetgen
