// The keyboard picture sheets. Every key is drawn inside its own rectangle of
// the key table, one pixel in from its edges, so a copy of exactly that
// rectangle shows the whole key on the frame's colour; the three bands differ
// only in the look of the keys and the lamps.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "art.h"
#include "drawing.h"
#include "key_legends.h"
#include "key_table.h"
#include "keyboard_layout.h"
#include "sheet_geometry.h"
#include "text.h"

namespace assetgen {

namespace {

using keymap::KeyTable;

// The same keyboard is drawn once per band. The band picks the colours through LookOf, the
// vertical place through BandOffset and the depth of the key face in DrawKey.
enum class Band { Idle, Pressed, Tested };

struct KeyLook {
    Rgb skirt;       // the cap's sloping sides
    Rgb faceTop;     // the top face, upper edge
    Rgb faceBottom;  // the top face, lower edge
    Rgb legend;
    Rgb local;       // kana and Hangul
};

const KeyLook kIdleLook = {{176, 178, 186}, {250, 250, 252}, {226, 227, 232}, {28, 30, 36}, {178, 34, 40}};
const KeyLook kPressedLook = {{28, 156, 40}, {112, 250, 112}, {70, 232, 76}, {0, 70, 10}, {0, 70, 10}};
const KeyLook kTestedLook = {{22, 58, 168}, {92, 150, 250}, {58, 112, 232}, {245, 248, 255}, {255, 236, 140}};

const Rgb kSheetBackground = {240, 240, 240};
const Rgb kFrame = {44, 46, 52};
const Rgb kFrameEdge = {86, 90, 100};
const Rgb kFrameShadow = {24, 25, 28};
const Rgb kPanelText = {196, 200, 208};

const KeyLook& LookOf(Band band) {
    return band == Band::Idle ? kIdleLook : band == Band::Pressed ? kPressedLook : kTestedLook;
}

// Rows to add to a key table position to reach this band on the sheet. The shapes themselves stay
// the same for all three bands; DrawKeyboardSheet moves the drawing instead.
int BandOffset(Band band) {
    return band == Band::Idle ? keymap::kBandIdle : band == Band::Pressed ? keymap::kBandPressed : keymap::kBandTested;
}

struct Box {
    int left, top, right, bottom;  // pixel edges: right and bottom exclusive
};

Box BoxOf(const keymap::KeyRecord& r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }

// The strict comparisons fit the exclusive edges: a box ending at 30 and one starting at 30 share
// no column, so they do not overlap.
bool Overlaps(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One key as drawn: its outline (the cap's outer edge) and where its legend goes.
struct KeyShape {
    int key;
    Outline cap;
    Box legendArea;  // the key's own rectangle part that carries the legend
    bool shortRow;   // function and media rows: lower caps
};

// The keys of a layout, from the key table after the layout's geometry is applied.
std::vector<KeyShape> KeyShapesOf(int layout) {
    // Both calls work on the shared KeyTable. The code below copies what it needs into the shapes,
    // so the table may be set up for another layout once this function has returned.
    keymap::InitKeyTable(0);
    keymap::ApplyLayoutGeometry(layout);

    std::vector<int> shown;
    for (int i = 0; i <= keymap::kKeyLastKey; ++i) {
        if (i == keymap::kKeyKeypad5Clear) continue;  // the same rectangle as keypad 5
        // A rectangle without width or height leaves its key out of both the drawing and the
        // overlap tests below.
        if (KeyTable[i].width > 0 && KeyTable[i].height > 0) shown.push_back(i);
    }

    std::vector<KeyShape> shapes;
    for (int i : shown) {
        Box own = BoxOf(KeyTable[i]);
        if (i == keymap::kKeyEnter) {
            Box a = own;
            Box b = BoxOf(KeyTable[keymap::kKeyEnterSecond]);
            Outline o;
            // With Enter at left 100, top 0, right 140, bottom 60 and the second rectangle at left
            // 80, top 30, bottom 60, the corners run (100,0) (140,0) (140,60) (80,60) (80,30)
            // (100,30). The second rectangle's right edge is not used.
            if (b.top > a.top && b.bottom == a.bottom && b.left < a.left) {
                // The large L: a tall block with a foot to the left on the lower row.
                o = {{double(a.left), double(a.top)},    {double(a.right), double(a.top)},
                     {double(a.right), double(a.bottom)}, {double(b.left), double(a.bottom)},
                     {double(b.left), double(b.top)},     {double(a.left), double(b.top)}};
            } else if (b.top == a.top && b.bottom < a.bottom && b.left < a.left) {
                // The ISO Enter: a ledge to the left on the upper row.
                o = {{double(b.left), double(a.top)},    {double(a.right), double(a.top)},
                     {double(a.right), double(a.bottom)}, {double(a.left), double(a.bottom)},
                     {double(a.left), double(b.bottom)},  {double(b.left), double(b.bottom)}};
            } else {
                // Both shapes need the second rectangle to reach further left and to share exactly
                // one horizontal edge with the first. Two equal rectangles, for example, end up
                // here.
                throw std::runtime_error("Enter rectangles of an unknown shape");
            }
            shapes.push_back({i, InsetOutline(o, 1, 1, 1), own, false});
            continue;
        }
        // Where two rectangles overlap, the shared columns stay empty, so a copy
        // of either rectangle shows one whole key.
        double left = own.left + 1, right = own.right - 1;
        // Say this key spans 10 to 50 and its neighbour 44 to 80. This key's right edge becomes
        // min(49, 43) = 43, and on the neighbour's turn its left edge becomes max(45, 50) = 50.
        // Columns 44 to 49 lie in both rectangles and carry neither cap.
        for (int j : shown) {
            if (j == i) continue;
            Box other = BoxOf(KeyTable[j]);
            // Both boxes come straight from the table, never from a cap already trimmed, so the
            // order in which keys are visited does not matter. An overlap with Enter's own
            // rectangle trims nothing.
            if (j == keymap::kKeyEnter || !Overlaps(own, other)) continue;
            if (other.left > own.left) {
                right = std::min<double>(right, other.left - 1);
            } else {
                left = std::max<double>(left, other.right);
            }
        }
        // The edges are whole numbers, so the casts lose nothing. Left and right already include
        // the one-pixel margin, top and bottom do not. DrawKey takes a pixel off all four, so the
        // legend lies one pixel inside the face at each side and its centre does not move.
        Box area{int(left), own.top, int(right), own.bottom};
        shapes.push_back({i, RectOutline(left, own.top + 1, right, own.bottom - 1), area, KeyTable[i].height < 30});
    }
    return shapes;
}

// ---- symbols -----------------------------------------------------------------

void Triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
    // Adds to whatever path is pending, and the fill consumes all of it. Lines meant to be stroked
    // must therefore be stroked before this is called, as the Tab and Enter symbols do.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Speaker(cairo_t* cr, double cx, double cy) {
    cairo_move_to(cr, cx - 7, cy - 2.5);
    cairo_line_to(cr, cx - 4.5, cy - 2.5);
    cairo_line_to(cr, cx - 0.5, cy - 6);
    cairo_line_to(cr, cx - 0.5, cy + 6);
    cairo_line_to(cr, cx - 4.5, cy + 2.5);
    cairo_line_to(cr, cx - 7, cy + 2.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A symbol of about 14 x 14 pixels centred on (cx, cy), in the current colour.
void DrawSymbol(cairo_t* cr, Symbol s, double cx, double cy) {
    // The symbols change line width, caps and joins; saving the state keeps those changes away
    // from whatever is drawn next.
    cairo_save(cr);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (s) {
    case Symbol::BrowserBack:
    case Symbol::BrowserForward: {
        // d mirrors the arrow about cx. cairo_rectangle wants the shaft's left edge, which is its
        // tail for forward (cx - 6) and its head end for back (cx - 1.5), and std::min finds it in
        // both cases. The shaft runs half a pixel into the head, so no gap shows.
        double d = s == Symbol::BrowserBack ? -1 : 1;
        Triangle(cr, cx + 7 * d, cy, cx + 1 * d, cy - 6, cx + 1 * d, cy + 6);
        cairo_rectangle(cr, std::min(cx - 6 * d, cx + 1.5 * d), cy - 2.5, 7.5, 5);
        cairo_fill(cr);
        break;
    }
    case Symbol::BrowserRefresh:
        // Angles grow clockwise here because y points down. The arc starts at the lower right,
        // passes the left and the top and ends level with cy at cx + 5.5, where the arrowhead
        // points down.
        cairo_arc(cr, cx, cy, 5.5, 0.35 * M_PI, 2.0 * M_PI);
        cairo_stroke(cr);
        Triangle(cr, cx + 2.5, cy - 0.5, cx + 8.5, cy - 0.5, cx + 5.5, cy + 3.5);
        break;
    case Symbol::BrowserStop:
        cairo_arc(cr, cx, cy, 6.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 3, cy - 3);
        cairo_line_to(cr, cx + 3, cy + 3);
        cairo_move_to(cr, cx + 3, cy - 3);
        cairo_line_to(cr, cx - 3, cy + 3);
        cairo_stroke(cr);
        break;
    case Symbol::BrowserSearch:
        cairo_arc(cr, cx - 1.5, cy - 1.5, 4.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.6);
        cairo_move_to(cr, cx + 2, cy + 2);
        cairo_line_to(cr, cx + 6, cy + 6);
        cairo_stroke(cr);
        break;
    case Symbol::BrowserFavorites:
        // Ten corners, 36 degrees apart and starting straight up, alternate between radius 7.5 for
        // the tips and 3 for the notches.
        for (int i = 0; i < 10; ++i) {
            double r = i % 2 == 0 ? 7.5 : 3.0;
            double a = -M_PI / 2 + i * M_PI / 5;
            double x = cx + r * std::cos(a), y = cy + 0.5 + r * std::sin(a);
            if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case Symbol::BrowserHome:
        Triangle(cr, cx, cy - 7, cx - 7.5, cy, cx + 7.5, cy);
        cairo_rectangle(cr, cx - 5, cy - 0.5, 10, 6.5);
        cairo_fill(cr);
        break;
    case Symbol::LaunchApp1:  // a computer
        cairo_rectangle(cr, cx - 6.5, cy - 6, 13, 9);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - 1.5, cy + 3, 3, 2.5);
        cairo_rectangle(cr, cx - 5, cy + 5.5, 10, 1.5);
        cairo_fill(cr);
        break;
    case Symbol::LaunchMail:
        cairo_rectangle(cr, cx - 7, cy - 4.5, 14, 10);
        cairo_move_to(cr, cx - 7, cy - 4.5);
        cairo_line_to(cr, cx, cy + 1.5);
        cairo_line_to(cr, cx + 7, cy - 4.5);
        cairo_stroke(cr);
        break;
    case Symbol::LaunchApp2: {  // a calculator
        cairo_set_line_width(cr, 1.3);
        cairo_rectangle(cr, cx - 5, cy - 7, 10, 14);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - 3, cy - 5, 6, 3);
        cairo_fill(cr);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) cairo_rectangle(cr, cx - 3.5 + c * 2.6, cy + r * 2.8, 1.7, 1.7);
        cairo_fill(cr);
        break;
    }
    case Symbol::MediaSelect:  // a note
        // The second arc is joined to the first by a line, but each circle ends where it began, so
        // the line is covered once each way, encloses nothing and the fill shows two plain discs.
        cairo_arc(cr, cx - 3, cy + 4, 2.8, 0, 2 * M_PI);
        cairo_arc(cr, cx + 5, cy + 2.5, 2.8, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, cx - 0.5, cy + 4);
        cairo_line_to(cr, cx - 0.5, cy - 6);
        cairo_line_to(cr, cx + 7.5, cy - 7.5);
        cairo_line_to(cr, cx + 7.5, cy + 2.5);
        cairo_stroke(cr);
        break;
    case Symbol::PlayPause:
        Triangle(cr, cx - 7, cy - 6, cx - 7, cy + 6, cx, cy);
        cairo_rectangle(cr, cx + 2, cy - 6, 2.5, 12);
        cairo_rectangle(cr, cx + 5.5, cy - 6, 2.5, 12);
        cairo_fill(cr);
        break;
    case Symbol::MediaStop:
        cairo_rectangle(cr, cx - 5, cy - 5, 10, 10);
        cairo_fill(cr);
        break;
    case Symbol::PreviousTrack:
        cairo_rectangle(cr, cx - 8, cy - 5.5, 2, 11);
        cairo_fill(cr);
        Triangle(cr, cx - 6, cy, cx + 0.5, cy - 5.5, cx + 0.5, cy + 5.5);
        Triangle(cr, cx + 0.5, cy, cx + 7, cy - 5.5, cx + 7, cy + 5.5);
        break;
    case Symbol::NextTrack:
        Triangle(cr, cx - 7, cy - 5.5, cx - 7, cy + 5.5, cx - 0.5, cy);
        Triangle(cr, cx - 0.5, cy - 5.5, cx - 0.5, cy + 5.5, cx + 6, cy);
        cairo_rectangle(cr, cx + 6, cy - 5.5, 2, 11);
        cairo_fill(cr);
        break;
    case Symbol::VolumeMute:
    case Symbol::VolumeDown:
    case Symbol::VolumeUp:
        Speaker(cr, cx - 1, cy);
        cairo_set_line_width(cr, 1.4);
        // Mute gets a cross. Down and up share the level stroke, a minus, and up adds an upright
        // through its middle at cx + 5.25 to make a plus.
        if (s == Symbol::VolumeMute) {
            cairo_move_to(cr, cx + 2.5, cy - 3);
            cairo_line_to(cr, cx + 8, cy + 3);
            cairo_move_to(cr, cx + 8, cy - 3);
            cairo_line_to(cr, cx + 2.5, cy + 3);
        } else {
            cairo_move_to(cr, cx + 2.5, cy);
            cairo_line_to(cr, cx + 8, cy);
            if (s == Symbol::VolumeUp) {
                cairo_move_to(cr, cx + 5.25, cy - 2.75);
                cairo_line_to(cr, cx + 5.25, cy + 2.75);
            }
        }
        cairo_stroke(cr);
        break;
    case Symbol::ArrowUp:
        Triangle(cr, cx, cy - 5, cx - 5.5, cy + 4, cx + 5.5, cy + 4);
        break;
    case Symbol::ArrowDown:
        Triangle(cr, cx, cy + 5, cx - 5.5, cy - 4, cx + 5.5, cy - 4);
        break;
    case Symbol::ArrowLeft:
        Triangle(cr, cx - 5, cy, cx + 4, cy - 5.5, cx + 4, cy + 5.5);
        break;
    case Symbol::ArrowRight:
        Triangle(cr, cx + 5, cy, cx - 4, cy - 5.5, cx - 4, cy + 5.5);
        break;
    case Symbol::Backspace:
        cairo_move_to(cr, cx + 8, cy);
        cairo_line_to(cr, cx - 5, cy);
        cairo_stroke(cr);
        Triangle(cr, cx - 9, cy, cx - 4, cy - 4, cx - 4, cy + 4);
        break;
    case Symbol::Enter:
        cairo_move_to(cr, cx + 6, cy - 6);
        cairo_line_to(cr, cx + 6, cy + 1);
        cairo_line_to(cr, cx - 4, cy + 1);
        cairo_stroke(cr);
        Triangle(cr, cx - 8, cy + 1, cx - 3.5, cy - 3, cx - 3.5, cy + 5);
        break;
    case Symbol::Tab:
        cairo_move_to(cr, cx - 8, cy);
        cairo_line_to(cr, cx + 3, cy);
        cairo_move_to(cr, cx + 7.5, cy - 4.5);
        cairo_line_to(cr, cx + 7.5, cy + 4.5);
        cairo_stroke(cr);
        Triangle(cr, cx + 6.5, cy, cx + 2, cy - 4, cx + 2, cy + 4);
        break;
    case Symbol::Shift:
        cairo_move_to(cr, cx, cy - 6.5);
        cairo_line_to(cr, cx + 6, cy - 0.5);
        cairo_line_to(cr, cx + 2.5, cy - 0.5);
        cairo_line_to(cr, cx + 2.5, cy + 5.5);
        cairo_line_to(cr, cx - 2.5, cy + 5.5);
        cairo_line_to(cr, cx - 2.5, cy - 0.5);
        cairo_line_to(cr, cx - 6, cy - 0.5);
        cairo_close_path(cr);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        break;
    case Symbol::Menu:
        cairo_set_line_width(cr, 1.3);
        cairo_rectangle(cr, cx - 5.5, cy - 6.5, 11, 13);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, cx - 3, cy - 3 + i * 3);
            cairo_line_to(cr, cx + 3, cy - 3 + i * 3);
        }
        cairo_stroke(cr);
        break;
    case Symbol::Windows:  // four panes
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) cairo_rectangle(cr, cx - 6 + c * 6.5, cy - 6 + r * 6.5, 5.5, 5.5);
        cairo_fill(cr);
        break;
    case Symbol::None:
        break;
    }
    cairo_restore(cr);
}

// ---- legends -----------------------------------------------------------------

struct Face {
    double left, top, right, bottom;
};

void DrawCentredLines(cairo_t* cr, const std::string& text, Font latin, double size, double cx, double cy) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    // The rest after the last newline is added even when empty, so there is at least one line and
    // size() - 1 below cannot wrap round.
    lines.push_back(text.substr(start));
    SetFont(cr, latin, size);
    // The Latin font's cap height spaces all lines, whatever font each is drawn in. With cap
    // height 6 and size 8 the pitch is 6 + 2.8 = 8.8, and two lines take 14.8. Around cy = 20 the
    // first baseline is 20 - 7.4 + 6 = 18.6, rounded to 19, and the second is 19 + 9 = 28.
    double cap = CapHeight(cr);
    double pitch = cap + std::max(2.5, size * 0.35);
    double total = cap + pitch * double(lines.size() - 1);
    double baseline = std::round(cy - total / 2 + cap);
    for (const std::string& line : lines) {
        Font font = FontFor(line, latin);
        RequireGlyphs(font, line);
        SetFont(cr, font, size);
        InkBox ink = MeasureText(cr, line);
        // Subtracting ink.left centres the visible ink, not the pen position: with cx 30, width 10
        // and left 1 the pen goes to 24 and the ink covers 25 to 35.
        ShowText(cr, std::round(cx - ink.width / 2 - ink.left), baseline, line);
        baseline += std::round(pitch);
    }
}

void DrawLegend(cairo_t* cr, const KeyLegend& legend, const Face& f, const KeyLook& look) {
    double pad = 3;
    double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
    double faceWidth = f.right - f.left;
    bool hasLocal = !legend.localMain.empty();
    SetColour(cr, look.legend);
    switch (legend.style) {
    case LegendStyle::Word: {
        if (legend.symbol != Symbol::None) {
            if (legend.main.empty()) {
                DrawSymbol(cr, legend.symbol, std::round(cx), std::round(cy));
            } else {
                // Symbol first, the word beside it or below it.
                SetFont(cr, Font::Sans, 9);
                InkBox ink = MeasureText(cr, legend.main);
                // For a word 20 pixels wide, a face under 32 gets the symbol alone, one over 50
                // gets both side by side, and one from 32 to 50 gets the word below. Side by side
                // needs 18 for the symbol, 4 for the gap and 20 for the word, 42 in all, so over 4
                // pixels stay free at each end.
                if (faceWidth < ink.width + 12) {
                    DrawSymbol(cr, legend.symbol, std::round(cx), std::round(cy));
                } else if (faceWidth > ink.width + 30) {
                    double total = 18 + 4 + ink.width;
                    double x = std::round(cx - total / 2);
                    DrawSymbol(cr, legend.symbol, x + 9, std::round(cy));
                    ShowText(cr, x + 22 - ink.left, std::round(cy + CapHeight(cr) / 2), legend.main);
                } else {
                    DrawSymbol(cr, legend.symbol, std::round(cx), std::round(cy - 4));
                    ShowText(cr, std::round(cx - ink.width / 2 - ink.left), std::round(f.bottom - 3), legend.main);
                }
            }
        } else if (!legend.main.empty()) {
            double size = legend.size > 0 ? legend.size : 9.5;
            Font latin = Font::Sans;
            SetFont(cr, latin, size);
            // Keeps two pixels free at each side. A text too wide for that changes to the
            // condensed font at the same size.
            if (MeasureText(cr, legend.main).width > faceWidth - 4) latin = Font::SansCondensed;
            DrawCentredLines(cr, legend.main, latin, size, cx, cy);
        }
        break;
    }
    case LegendStyle::Letter: {
        // A letter that shares its key with kana or Hangul is smaller and sits one pixel nearer
        // the corner, leaving them more room.
        SetFont(cr, Font::Sans, hasLocal ? 12 : 13);
        double cap = CapHeight(cr);
        InkBox ink = MeasureText(cr, legend.main);
        if (hasLocal) {
            ShowText(cr, std::round(f.left + pad - ink.left), std::round(f.top + 2 + cap), legend.main);
        } else {
            ShowText(cr, std::round(f.left + pad + 1 - ink.left), std::round(f.top + 3 + cap), legend.main);
        }
        break;
    }
    case LegendStyle::Pair: {
        SetFont(cr, Font::Sans, 11);
        double cap = CapHeight(cr);
        double x = f.left + pad;
        if (!legend.shifted.empty()) {
            RequireGlyphs(Font::Sans, legend.shifted);
            InkBox ink = MeasureText(cr, legend.shifted);
            // Only ink that reaches left of the pen is corrected: an ink.left of -1 moves the pen
            // from x to x + 1. A positive value is left alone, so such a character keeps its
            // natural space at the side.
            ShowText(cr, std::round(x - std::min(0.0, ink.left)), std::round(f.top + 2 + cap), legend.shifted);
        }
        RequireGlyphs(Font::Sans, legend.main);
        InkBox ink = MeasureText(cr, legend.main);
        ShowText(cr, std::round(x - std::min(0.0, ink.left)), std::round(f.bottom - 3), legend.main);
        break;
    }
    case LegendStyle::Keypad: {
        SetFont(cr, Font::Sans, 12);
        double cap = CapHeight(cr);
        InkBox digit = MeasureText(cr, legend.shifted);
        ShowText(cr, std::round(f.left + pad - digit.left), std::round(f.top + 2 + cap), legend.shifted);
        // An arrow such as U+2191 is the three bytes E2 86 91 in UTF-8. "End", "Ins" and "Del" are
        // three bytes long too, so the first byte is tested as well. Without the cast, a signed
        // char holding 0xE2 would be negative and never match.
        bool arrow = legend.main.size() == 3 && static_cast<unsigned char>(legend.main[0]) == 0xE2;
        Font small = arrow ? Font::Sans : Font::SansCondensed;
        SetFont(cr, small, arrow ? 11 : 8);
        RequireGlyphs(small, legend.main);
        InkBox ink = MeasureText(cr, legend.main);
        ShowText(cr, std::round(f.right - pad - ink.width - ink.left), std::round(f.bottom - 3), legend.main);
        break;
    }
    }
    if (hasLocal) {
        SetColour(cr, look.local);
        SetFont(cr, Font::Cjk, 11);
        RequireGlyphs(Font::Cjk, legend.localMain);
        InkBox ink = MeasureText(cr, legend.localMain);
        // Placed by its ink, not its baseline, so marks that sit high or low in their cell still
        // land in the corner. With f.bottom 40, ink.top -9 and height 10 the baseline goes to 40 -
        // 2 - 1 = 37 and the ink ends at 38.
        ShowText(cr, std::round(f.right - 2 - ink.width - ink.left), std::round(f.bottom - 2 - (ink.top + ink.height)),
                 legend.localMain);
        if (!legend.localExtra.empty()) {
            SetFont(cr, Font::Cjk, 9);
            RequireGlyphs(Font::Cjk, legend.localExtra);
            InkBox extra = MeasureText(cr, legend.localExtra);
            ShowText(cr, std::round(f.right - 2 - extra.width - extra.left), std::round(f.top + 2 - extra.top),
                     legend.localExtra);
        }
    }
}

// ---- keys, lamps and the frame -------------------------------------------------

void DrawKey(cairo_t* cr, const KeyShape& shape, const KeyLegend& legend, Band band) {
    const KeyLook& look = LookOf(band);
    // An idle or tested face lies 2 pixels from the cap's top and 5 from its bottom, so more skirt
    // shows below it. Pressed uses 3 and 3, which moves the face down and makes the key look
    // pushed in. In the short rows, 2 and 4 against 3 and 3 keep the face the same height.
    double bottomInset = band == Band::Pressed ? 3 : (shape.shortRow ? 4 : 5);
    double topInset = band == Band::Pressed ? 3 : 2;
    double side = band == Band::Pressed ? 3 : 3;

    AddRoundedOutline(cr, shape.cap, 3);
    SetColour(cr, look.skirt);
    cairo_fill(cr);

    Outline face = InsetOutline(shape.cap, topInset, side, bottomInset);
    // The extent is taken over all corners because Enter's face has six; the gradient then runs
    // once over its full height. The start values lie far beyond any coordinate, so the first
    // corner replaces both.
    double faceTop = 1e9, faceBottom = -1e9;
    for (const Point& p : face) {
        faceTop = std::min(faceTop, p.y);
        faceBottom = std::max(faceBottom, p.y);
    }
    AddRoundedOutline(cr, face, 2.5);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, faceTop, 0, faceBottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, look.faceTop.r / 255.0, look.faceTop.g / 255.0, look.faceTop.b / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, look.faceBottom.r / 255.0, look.faceBottom.g / 255.0,
                                     look.faceBottom.b / 255.0);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // cairo_set_source holds its own reference, so the pattern can be released here.
    cairo_pattern_destroy(gradient);

    // The legend sits on the part of the face inside the key's own rectangle
    // (for Enter, the full-height block of key 53).
    Face f{shape.legendArea.left + 1 + side, shape.legendArea.top + 1 + topInset, shape.legendArea.right - 1 - side,
           shape.legendArea.bottom - 1 - bottomInset};
    DrawLegend(cr, legend, f, look);
}

void DrawLamp(cairo_t* cr, const keymap::LampCell& cell, bool lit) {
    double cx = cell.left + cell.width / 2.0, cy = cell.top + cell.height / 2.0;
    double r = 4.5;
    // The glow goes first, so the bezel and the body cover its middle. It fades to alpha 0 at
    // radius 7.5, and beyond its last stop a cairo gradient keeps that value, so the cell's
    // corners stay untinted. Filling just the cell's rectangle keeps the glow from spilling out of
    // it.
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 1, cx, cy, 7.5);
        cairo_pattern_add_color_stop_rgba(glow, 0, 0.55, 1.0, 0.45, 0.9);
        cairo_pattern_add_color_stop_rgba(glow, 1, 0.2, 1.0, 0.2, 0.0);
        cairo_set_source(cr, glow);
        cairo_rectangle(cr, cell.left, cell.top, cell.width, cell.height);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    // A bezel ring, lighter at the bottom where it catches the light.
    cairo_pattern_t* bezel = cairo_pattern_create_linear(0, cy - r - 1.5, 0, cy + r + 1.5);
    cairo_pattern_add_color_stop_rgb(bezel, 0, 0.08, 0.08, 0.09);
    cairo_pattern_add_color_stop_rgb(bezel, 1, 0.50, 0.52, 0.56);
    cairo_arc(cr, cx, cy, r + 1.5, 0, 2 * M_PI);
    cairo_set_source(cr, bezel);
    cairo_fill(cr);
    cairo_pattern_destroy(bezel);
    // The inner circle lies up and to the left of the centre, which puts the highlight there. At
    // radius 4.5 the body leaves 1.5 pixels of the bezel's disc visible as a ring.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, r);
    if (lit) {
        cairo_pattern_add_color_stop_rgb(body, 0, 0.92, 1.0, 0.85);
        cairo_pattern_add_color_stop_rgb(body, 1, 0.20, 0.92, 0.22);
    } else {
        cairo_pattern_add_color_stop_rgb(body, 0, 0.42, 0.56, 0.43);
        cairo_pattern_add_color_stop_rgb(body, 1, 0.12, 0.26, 0.14);
    }
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
}

void DrawFrame(cairo_t* cr) {
    // The keyboard's case: a dark slab with a lighter rim, round corners.
    Outline outer = RectOutline(10, 10, 825, 299);
    // Three nested shapes are painted from the largest to the smallest, each covering the middle
    // of the one before. Negative insets grow the outline: top 10 becomes 8 and bottom 299 becomes
    // 302.
    AddRoundedOutline(cr, InsetOutline(outer, -2, -2, -3), 12);
    SetColour(cr, {200, 200, 204});
    cairo_fill(cr);
    AddRoundedOutline(cr, outer, 10);
    SetColour(cr, kFrameEdge);
    cairo_fill(cr);
    AddRoundedOutline(cr, InsetOutline(outer, 2, 2, 3), 8);
    SetColour(cr, kFrame);
    cairo_fill(cr);
    // A groove between the media row and the function row.
    SetColour(cr, kFrameShadow);
    cairo_rectangle(cr, 22, 61, 718, 1);
    cairo_fill(cr);
    SetColour(cr, {60, 63, 70});
    cairo_rectangle(cr, 22, 62, 718, 1);
    cairo_fill(cr);
}

void DrawLampLabels(cairo_t* cr) {
    // Names are matched to kLampCells by position. A larger kLampCount would leave null entries at
    // the end, so a new lamp needs its name here too.
    const char* names[keymap::kLampCount] = {"Num", "Caps", "Scroll"};
    SetColour(cr, kPanelText);
    SetFont(cr, Font::Sans, 8);
    for (int i = 0; i < keymap::kLampCount; ++i) {
        const keymap::LampCell& cell = keymap::kLampCells[i];
        InkBox ink = MeasureText(cr, names[i]);
        double cx = cell.left + cell.width / 2.0;
        ShowText(cr, std::round(cx - ink.width / 2 - ink.left), cell.top + cell.height + 9, names[i]);
    }
    // The maker's name on the case, at the end of the groove above the lamps.
    SetFont(cr, Font::SansBold, 9);
    SetColour(cr, {150, 154, 164});
    InkBox ink = MeasureText(cr, "Ostrel");
    // The pen position is worked back from the right, so the ink ends at about x 809 whatever its
    // width.
    ShowText(cr, std::round(809 - ink.width - ink.left), 66, "Ostrel");
}

void DrawKeyboard(cairo_t* cr, int layout, const std::vector<KeyShape>& shapes, Band band) {
    // The frame fills the whole case, so it has to be drawn before the labels, lamps and keys that
    // lie on it.
    DrawFrame(cr);
    DrawLampLabels(cr);
    for (const keymap::LampCell& cell : keymap::kLampCells) DrawLamp(cr, cell, band == Band::Pressed);
    for (const KeyShape& shape : shapes) DrawKey(cr, shape, LegendFor(layout, shape.key), band);
}

}  // namespace

Picture DrawKeyboardSheet(int layout) {
    std::vector<KeyShape> shapes = KeyShapesOf(layout);
    Canvas canvas(keymap::kSheetWidth, keymap::kSheetHeight);
    cairo_t* cr = canvas.cr();
    SetColour(cr, kSheetBackground);
    cairo_paint(cr);

    // Each band is drawn whole, clipped to the rows between its key images and
    // the next band's; only the idle band's upper 350 rows are ever shown whole.
    struct Slot { Band band; int firstRow, endRow; };
    const int pressedStart = keymap::kShownHeight;
    const int testedStart = keymap::kBandTested + 25 - 1;
    // Each slot ends on the row where the next begins, and the last ends at the sheet's height, so
    // no row is drawn by two bands.
    const Slot slots[] = {
        {Band::Idle, 0, pressedStart},
        {Band::Pressed, pressedStart, testedStart},
        {Band::Tested, testedStart, keymap::kSheetHeight},
    };
    for (const Slot& slot : slots) {
        cairo_save(cr);
        // The clip is set before the translation, so its rows count from the top of the sheet and
        // do not move with the band.
        cairo_rectangle(cr, 0, slot.firstRow, keymap::kSheetWidth, slot.endRow - slot.firstRow);
        cairo_clip(cr);
        cairo_translate(cr, 0, BandOffset(slot.band));
        DrawKeyboard(cr, layout, shapes, slot.band);
        // A cairo clip can only shrink. Without this restore the next slot's rows would be cut
        // against this slot's, leaving nothing to draw on, and the band offsets would add up.
        cairo_restore(cr);
    }
    return canvas.ToPicture();
}

}  // namespace assetgen
