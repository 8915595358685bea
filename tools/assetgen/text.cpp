/*
 * Loads a fixed set of font files through FreeType, wraps each in a cairo font face, and selects,
 * checks, measures and draws text with them. The faces are shared by the whole process, so
 * LoadFonts has to come before anything that uses a font, and ReleaseFonts after the last drawing.
 * SetFont stores its choice in the cairo context; MeasureText, CapHeight and ShowText work with
 * whatever was selected there last.
 */
#include "text.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

struct FontFile {
    const char* path;
    int faceIndex;
};

// Same order as the Font enum, whose value is the index into this table, faces and cairoFaces.
const FontFile kFontFiles[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 0},
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
};
constexpr int kFontCount = int(sizeof kFontFiles / sizeof kFontFiles[0]);

FT_Library library = nullptr;
FT_Face faces[kFontCount] = {};
cairo_font_face_t* cairoFaces[kFontCount] = {};

// The lead byte gives the number of following bytes, and each of those adds six bits: E3 81 82
// starts as 3, becomes hex C1 and ends as U+3042. Input is taken to be valid UTF-8.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace

void LoadFonts() {
    if (library) return;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType failed to start");
    for (int i = 0; i < kFontCount; ++i) {
        if (FT_New_Face(library, kFontFiles[i].path, kFontFiles[i].faceIndex, &faces[i]) != 0)
            throw std::runtime_error(std::string("font missing: ") + kFontFiles[i].path +
                                     " (scripts/ensure-deps.sh assets installs it)");
        cairoFaces[i] = cairo_ft_font_face_create_for_ft_face(faces[i], 0);
    }
}

// Call this only when drawing is over: library stays set, so a later LoadFonts returns at once and
// leaves the cairo faces null.
void ReleaseFonts() {
    for (int i = 0; i < kFontCount; ++i) {
        if (cairoFaces[i]) cairo_font_face_destroy(cairoFaces[i]);
        cairoFaces[i] = nullptr;
    }
    // The FreeType faces stay with the process: cairo may still hold its own
    // references to them until the last surface goes.
}

// One such character moves the whole string to the CJK font, Latin letters included.
Font FontFor(const std::string& utf8, Font latin) {
    for (uint32_t cp : DecodeUtf8(utf8))
        if (cp >= 0x2E80) return Font::Cjk;
    return latin;
}

void RequireGlyphs(Font font, const std::string& utf8) {
    FT_Face face = faces[int(font)];
    for (uint32_t cp : DecodeUtf8(utf8)) {
        if (cp == ' ' || cp == '\n') continue;
        // FreeType returns index 0 for a character the font has no glyph for.
        if (FT_Get_Char_Index(face, cp) == 0)
            throw std::runtime_error("font " + std::string(kFontFiles[int(font)].path) + " lacks U+" +
                                     std::to_string(cp) + " of \"" + utf8 + "\"");
    }
}

void SetFont(cairo_t* cr, Font font, double sizePx, bool antialias) {
    cairo_set_font_face(cr, cairoFaces[int(font)]);
    cairo_set_font_size(cr, sizePx);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

InkBox MeasureText(cairo_t* cr, const std::string& utf8) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    return {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

double CapHeight(cairo_t* cr) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, "H", &e);
    return e.height;
}

void ShowText(cairo_t* cr, double x, double baseline, const std::string& utf8) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
    // cairo_show_text leaves a current point behind; without this, a following arc would be joined
    // to the text by a line.
    cairo_new_path(cr);
}

}  // namespace assetgen
