// Text drawn with fonts loaded straight from their files through FreeType, with
// fixed rendering options, so the same text always gives the same pixels.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

enum class Font {
    Sans,           // Latin legends
    SansBold,       // titles
    SansCondensed,  // long words on narrow keys
    SansCondensedBold,
    Cjk,            // kana, Hangul and kanji
};

// Loads the font files; throws when one is missing.
void LoadFonts();
void ReleaseFonts();

// Picks the CJK font for text with any character from U+2E80 up.
Font FontFor(const std::string& utf8, Font latin);

// Fails loudly when the font lacks a glyph for a character of the text.
void RequireGlyphs(Font font, const std::string& utf8);

// Selects the font at a pixel size. antialias false draws hard-edged text.
void SetFont(cairo_t* cr, Font font, double sizePx, bool antialias = true);

struct InkBox {
    double left, top, width, height;  // relative to the pen position
    double advance;
};
InkBox MeasureText(cairo_t* cr, const std::string& utf8);

// Height of a capital letter in the selected font.
double CapHeight(cairo_t* cr);

// Draws at the pen position (baseline origin).
void ShowText(cairo_t* cr, double x, double baseline, const std::string& utf8);

}  // namespace assetgen
