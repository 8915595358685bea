// Checks the committed pictures and sounds of both programs: their formats and
// sizes, and that each keyboard sheet has every key of its layout in the
// right place in each band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "key_table.h"
#include "keyboard_layout.h"
#include "sheet_geometry.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes the asset files by hand and compares them with the tables the programs use. ReadFile
// loads the bytes, the U16, U32 and S32 readers pick fields out of them, and DecodeBmp turns a BMP
// into top-down RGB pixels for the sheet, tile and banner tests. Icons and sounds are checked
// directly on their bytes. The sheet tests also depend on keymap::KeyTable, which has to be
// initialised and given the layout's geometry before its rectangles are read.
std::string ResourcePath(const std::string& rel) { return std::string(PROJECT_SOURCE_DIR) + "/resources/" + rel; }

// A file that cannot be opened gives an empty vector, so a missing asset shows up as a failed size
// check in the caller.
Bytes ReadFile(const std::string& rel) {
    std::ifstream in(ResourcePath(rel), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads little-endian: the bytes 0x22 0x56 give 0x5622, which is 22050. A field that runs past the
// end reads as 0, so a truncated file fails a comparison instead of causing a read outside the
// buffer.
uint32_t U16(const Bytes& b, size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0; }
uint32_t U32(const Bytes& b, size_t at) { return at + 4 <= b.size() ? U16(b, at) | U16(b, at + 2) << 16 : 0; }
// Keeps the sign of a BMP height, where a negative value means that the rows are stored top-down.
int32_t S32(const Bytes& b, size_t at) { return int32_t(U32(b, at)); }

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A decoded BMP of the kinds the generator writes (BI_RGB, 8, 16 or 24 bpp).
struct Bitmap {
    int width = 0, height = 0, bitsPerPixel = 0, paletteSize = 0;
    std::vector<Rgb> pixels;  // top row first
    // There is no bounds check, so callers must first make sure that the decode succeeded and that
    // the coordinates lie inside the picture.
    Rgb at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Decodes and checks the headers; failures are reported to the test.
Bitmap DecodeBmp(const std::string& rel) {
    Bitmap bmp;
    Bytes b = ReadFile(rel);
    EXPECT_GE(b.size(), 54u) << rel;
    // EXPECT records a failure and carries on, and ASSERT cannot be used in a function that
    // returns a value. The explicit return keeps the header reads below inside the buffer and
    // hands back a picture of size 0.
    if (b.size() < 54) return bmp;
    EXPECT_EQ(b[0], 'B') << rel;
    EXPECT_EQ(b[1], 'M') << rel;
    EXPECT_EQ(U32(b, 2), b.size()) << rel << ": file size field";
    uint32_t offBits = U32(b, 10);
    EXPECT_EQ(U32(b, 14), 40u) << rel << ": BITMAPINFOHEADER";
    int width = S32(b, 18), height = S32(b, 22);
    EXPECT_GT(height, 0) << rel << ": rows are stored bottom-up";
    EXPECT_EQ(U16(b, 26), 1u) << rel;
    int bpp = int(U16(b, 28));
    EXPECT_EQ(U32(b, 30), 0u) << rel << ": BI_RGB, uncompressed";
    int paletteSize = 0;
    // A colour count of 0 in the header stands for the full palette, so an 8-bit picture then has
    // 1 << 8 = 256 entries.
    if (bpp <= 8) paletteSize = U32(b, 46) ? int(U32(b, 46)) : 1 << bpp;
    // Pixels must follow the 14-byte file header, the 40-byte info header and 4 bytes for each
    // palette entry without a gap.
    EXPECT_EQ(offBits, 54u + 4u * uint32_t(paletteSize)) << rel;
    // Rows are padded to a multiple of 4 bytes: 235 pixels at 8 bits are 1880 bits, which round up
    // to 59 words or 236 bytes.
    size_t stride = size_t((width * bpp + 31) / 32) * 4;
    EXPECT_EQ(b.size(), offBits + stride * size_t(height)) << rel;
    // Repeats the size check as a real condition, since the expectations above do not stop the
    // decoding and the loops below index the buffer directly.
    if (width <= 0 || height <= 0 || b.size() < offBits + stride * size_t(height)) return bmp;

    bmp.width = width;
    bmp.height = height;
    bmp.bitsPerPixel = bpp;
    bmp.paletteSize = paletteSize;
    bmp.pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        // The file holds the bottom row first, so picture row 0 comes from the last stored row.
        const uint8_t* row = &b[offBits + stride * size_t(height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            Rgb c{};
            if (bpp == 16) {
                uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
                // Widens 5 bits to 8 by repeating the top bits at the bottom, so that 31 becomes
                // 248 | 7 = 255 and full white stays full white; a plain shift would stop at 248.
                auto expand = [](uint32_t five) { return int(five << 3 | five >> 2); };
                c = {expand(v >> 10 & 31), expand(v >> 5 & 31), expand(v & 31)};
            } else if (bpp == 24) {
                // The file stores blue, green, red, hence the reversed indices.
                c = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
            } else if (bpp == 8) {
                // The palette starts right after the 54 header bytes, with entries of 4 bytes in
                // the order blue, green, red, unused.
                size_t entry = 54 + 4 * size_t(row[x]);
                c = {b[entry + 2], b[entry + 1], b[entry]};
            }
            bmp.pixels[size_t(y) * width + x] = c;
        }
    }
    return bmp;
}

// ---- keyboard sheets -----------------------------------------------------------

const char* const kSheetFiles[keymap::kLayoutCount] = {"taplore/sheet_us.bmp", "taplore/sheet_uk.bmp",
                                                       "taplore/sheet_kr.bmp", "taplore/sheet_jp.bmp"};

// Green has to lead both other channels by more than 40, so greys and anti-aliased black or white
// never count. No colour is both Greenish and Bluish, because each test needs its own channel to
// be the larger.
bool Greenish(Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }
bool Bluish(Rgb c) { return c.b > c.r + 40 && c.b > c.g + 20; }
// Light means that the three channels average more than 170.
bool Light(Rgb c) { return c.r + c.g + c.b > 3 * 170; }

struct RectStats {
    int area = 0, green = 0, blue = 0, light = 0, changedFromIdle = 0;
};

// Counts the looks of one key rectangle in one band. The offset moves the rectangle down the
// sheet, while changedFromIdle compares each pixel with the one at the unshifted position, which
// serves as the idle look.
RectStats Examine(const Bitmap& sheet, const keymap::KeyRecord& r, int bandOffset) {
    RectStats s;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            Rgb c = sheet.at(x, y + bandOffset);
            ++s.area;
            s.green += Greenish(c);
            s.blue += Bluish(c);
            s.light += Light(c);
            s.changedFromIdle += !(c == sheet.at(x, y));
        }
    return s;
}

// The longest run of green pixels along a row (dx 1) or a column (dy 1).
int LongestGreenRun(const Bitmap& sheet, int x, int y, int dx, int dy, int steps) {
    int best = 0, run = 0;
    for (int i = 0; i < steps; ++i) {
        // Any pixel that is not green resets the run, so a frame or gap between two caps splits it
        // and the longest piece falls short of the whole span.
        run = Greenish(sheet.at(x + i * dx, y + i * dy)) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The parameter is the layout number, which selects both the sheet file and the geometry applied
// to the key table.
class SheetTest : public ::testing::TestWithParam<int> {};

TEST_P(SheetTest, IsAn850By870SixteenBitPicture) {
    Bitmap sheet = DecodeBmp(kSheetFiles[GetParam()]);
    EXPECT_EQ(sheet.width, keymap::kSheetWidth);
    EXPECT_EQ(sheet.height, keymap::kSheetHeight);
    EXPECT_EQ(sheet.bitsPerPixel, 16);
}

// Every key the layout shows is light at rest, green in the pressed band and
// blue in the tested band, at exactly its rectangle: a key drawn in the wrong
// place leaves its rectangle unchanged between bands or the wrong colour.
TEST_P(SheetTest, EveryShownKeyHasItsThreeLooksAtItsRectangle) {
    int layout = GetParam();
    Bitmap sheet = DecodeBmp(kSheetFiles[layout]);
    // A failed decode has height 0. Stopping here keeps the pixel lookups below from indexing an
    // empty vector.
    ASSERT_EQ(sheet.height, keymap::kSheetHeight);
    // The key table is shared by the tests, so it is filled afresh before this layout's rectangles
    // are applied. Otherwise the result could depend on which layout ran earlier.
    keymap::InitKeyTable(0);
    keymap::ApplyLayoutGeometry(layout);
    int shown = 0;
    for (int i = 0; i <= keymap::kKeyEnterSecond; ++i) {
        // The lamps have entries within the index range but do not follow the three looks of a
        // key; LampsAreLitOnlyInThePressedBand covers them.
        if (i >= keymap::kLampNum && i <= keymap::kLampScroll) continue;
        const keymap::KeyRecord& r = keymap::KeyTable[i];
        // An empty rectangle marks a key that this layout does not show, so it is left out of the
        // count as well.
        if (r.width == 0 || r.height == 0) continue;
        ++shown;
        RectStats idle = Examine(sheet, r, keymap::kBandIdle);
        RectStats pressed = Examine(sheet, r, keymap::kBandPressed);
        RectStats tested = Examine(sheet, r, keymap::kBandTested);
        SCOPED_TRACE("key index " + std::to_string(i));
        EXPECT_GT(idle.light * 2, idle.area) << "idle image not light";
        EXPECT_EQ(idle.green + idle.blue, 0) << "idle image coloured";
        // Whole-number form of "more than 60 percent": a rectangle of 1600 pixels needs over 960
        // green ones. The rest is left for the frame and the legend.
        EXPECT_GT(pressed.green * 10, pressed.area * 6) << "pressed image not predominantly green";
        EXPECT_GT(tested.blue * 10, tested.area * 6) << "tested image not predominantly blue";
        EXPECT_GT(pressed.changedFromIdle * 2, pressed.area);
        EXPECT_GT(tested.changedFromIdle * 2, tested.area);
        // One cap spans the rectangle (two narrower keys in its place would
        // leave a gap), and its outermost pixels are the frame's.
        int midX = r.left + r.width / 2, midY = r.top + r.height / 2 + keymap::kBandPressed;
        int top = r.top + keymap::kBandPressed;
        // The 6 spare pixels allow for the frame at both ends. A key 40 wide needs an unbroken run
        // of 34, which two narrower caps with a gap between them cannot reach.
        EXPECT_GE(LongestGreenRun(sheet, r.left, midY, 1, 0, r.width), r.width - 6) << "across";
        EXPECT_GE(LongestGreenRun(sheet, midX, top, 0, 1, r.height), r.height - 6) << "down";
        if (i != keymap::kKeyEnter && i != keymap::kKeyEnterSecond) {
            // (The two Enter rectangles meet inside the key.)
            EXPECT_FALSE(Greenish(sheet.at(r.left, midY))) << "left edge";
            EXPECT_FALSE(Greenish(sheet.at(r.left + r.width - 1, midY))) << "right edge";
            EXPECT_FALSE(Greenish(sheet.at(midX, top))) << "top edge";
            EXPECT_FALSE(Greenish(sheet.at(midX, top + r.height - 1))) << "bottom edge";
        }
    }
    const int expectedShown[keymap::kLayoutCount] = {123, 124, 125, 128};
    // Keys 0..130 plus the Enter key's second rectangle.
    EXPECT_EQ(shown, expectedShown[layout] + 1);
}

// The frame between keys is the same in all three bands, so a copied key
// rectangle carries no stray edge: the pixels of a key's outermost ring that
// are not part of its cap match the idle band.
TEST_P(SheetTest, KeyRectanglesShareTheirBorderWithTheIdleBand) {
    int layout = GetParam();
    Bitmap sheet = DecodeBmp(kSheetFiles[layout]);
    ASSERT_EQ(sheet.height, keymap::kSheetHeight);
    keymap::InitKeyTable(0);
    keymap::ApplyLayoutGeometry(layout);
    const keymap::KeyRecord& a = keymap::KeyTable[0];  // Esc: a plain key
    for (int band : {keymap::kBandPressed, keymap::kBandTested}) {
        EXPECT_EQ(sheet.at(a.left, a.top + band), sheet.at(a.left, a.top)) << "top-left corner, band " << band;
        EXPECT_EQ(sheet.at(a.left + a.width - 1, a.top + a.height - 1 + band),
                  sheet.at(a.left + a.width - 1, a.top + a.height - 1))
            << "bottom-right corner, band " << band;
    }
}

// Where the rectangles of two different keys overlap (JP: Henkan, Katakana/
// Hiragana and Right Alt), the shared pixels are the frame's in every band, so
// copying either key in any look never shows a piece of the other.
TEST_P(SheetTest, OverlapsOfTwoKeysLookTheSameInEveryBand) {
    int layout = GetParam();
    Bitmap sheet = DecodeBmp(kSheetFiles[layout]);
    ASSERT_EQ(sheet.height, keymap::kSheetHeight);
    keymap::InitKeyTable(0);
    keymap::ApplyLayoutGeometry(layout);
    // The Enter key and keypad 5 each own two table entries. Their rectangles may overlap because
    // both belong to one key, so such pairs are neither compared nor counted.
    auto sameKey = [](int a, int b) {
        auto enter = [](int k) { return k == keymap::kKeyEnter || k == keymap::kKeyEnterSecond; };
        auto keypad5 = [](int k) { return k == keymap::kKeyKeypad5 || k == keymap::kKeyKeypad5Clear; };
        return (enter(a) && enter(b)) || (keypad5(a) && keypad5(b));
    };
    int overlaps = 0;
    for (int a = 0; a <= keymap::kKeyEnterSecond; ++a)
        for (int b = a + 1; b <= keymap::kKeyEnterSecond; ++b) {
            const keymap::KeyRecord& ra = keymap::KeyTable[a];
            const keymap::KeyRecord& rb = keymap::KeyTable[b];
            if (ra.width == 0 || rb.width == 0 || sameKey(a, b)) continue;
            int left = std::max(ra.left, rb.left), right = std::min(ra.left + ra.width, rb.left + rb.width);
            int top = std::max(ra.top, rb.top), bottom = std::min(ra.top + ra.height, rb.top + rb.height);
            // Right and bottom are exclusive, so rectangles that merely touch have left equal to
            // right and do not overlap.
            if (left >= right || top >= bottom) continue;
            ++overlaps;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    // ASSERT ends the test at the first differing pixel, which avoids one message
                    // for each pixel of a misplaced key.
                    ASSERT_EQ(sheet.at(x, y + keymap::kBandPressed), sheet.at(x, y)) << a << "/" << b << " at " << x << "," << y;
                    ASSERT_EQ(sheet.at(x, y + keymap::kBandTested), sheet.at(x, y)) << a << "/" << b << " at " << x << "," << y;
                }
        }
    // Pinning the number makes the test fail if a change of geometry adds an overlap, even one
    // whose pixels happen to match.
    EXPECT_EQ(overlaps, layout == keymap::kLayoutJp ? 2 : 0);
}

TEST_P(SheetTest, LampsAreLitOnlyInThePressedBand) {
    Bitmap sheet = DecodeBmp(kSheetFiles[GetParam()]);
    ASSERT_EQ(sheet.height, keymap::kSheetHeight);
    for (int lamp = 0; lamp < keymap::kLampCount; ++lamp) {
        const keymap::LampCell& cell = keymap::kLampCells[lamp];
        int changed = 0, litGreener = 0, testedChanged = 0;
        for (int y = cell.top; y < cell.top + cell.height; ++y)
            for (int x = cell.left; x < cell.left + cell.width; ++x) {
                Rgb unlit = sheet.at(x, y), lit = sheet.at(x, y + keymap::kBandPressed);
                // The lit look is compared with the unlit one at the same place, so the lamp's
                // surroundings, being equal in both bands, add nothing to the count.
                changed += !(unlit == lit);
                litGreener += lit.g > unlit.g + 40;
                testedChanged += !(unlit == sheet.at(x, y + keymap::kBandTested));
            }
        SCOPED_TRACE("lamp " + std::to_string(lamp));
        // More than a third of the cell must change and more than 10 pixels must gain over 40 in
        // green, so a faint or tiny difference does not pass as a lit lamp.
        EXPECT_GT(changed, cell.width * cell.height / 3);
        EXPECT_GT(litGreener, 10);
        EXPECT_EQ(testedChanged, 0) << "the tested band's lamps are unlit";
    }
}

// The values are layout numbers written out by hand; a further layout is tested only once its
// number is added here and its file to kSheetFiles.
INSTANTIATE_TEST_SUITE_P(Layouts, SheetTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The layout's combo text becomes part of the test name, so it must
                             // be unique and consist of letters, digits or underscores, as
                             // GoogleTest requires.
                             return std::string(keymap::kLayouts[info.param].comboText);
                         });

// ---- Trackmere pictures -----------------------------------------------------------

struct TileCase {
    int bitmapId;
    Rgb colour;
    const char* label;  // the same label shares its pixels between both images
};

// The ids and colours are written out here instead of being taken from the resource header, so the
// table is an independent statement of what each file must look like.
const TileCase kTiles[] = {
    {131, {153, 204, 255}, "L"}, {132, {204, 153, 255}, "M"}, {133, {153, 102, 255}, "R"},
    {134, {102, 51, 255}, "4"},  {135, {0, 153, 0}, "5"},     {136, {0, 204, 153}, "6"},
    {137, {204, 255, 153}, "7"}, {138, {102, 255, 255}, "8"},
    {141, {192, 192, 192}, "L"}, {142, {192, 192, 192}, "M"}, {143, {192, 192, 192}, "R"},
    {140, {192, 192, 192}, "4"}, {144, {192, 192, 192}, "5"}, {145, {192, 192, 192}, "6"},
    {146, {192, 192, 192}, "7"}, {147, {192, 192, 192}, "8"},
};

std::string TileFile(int id) { return "trackmere/button_" + std::to_string(id) + ".bmp"; }

// The label's black pixels as a set of (x, y).
std::set<std::pair<int, int>> LabelPixels(const Bitmap& tile) {
    // Collects positions and not just a count, so comparing two sets also notices a label that has
    // shifted. Only exact black counts as ink.
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x)
            if (tile.at(x, y) == Rgb{0, 0, 0}) ink.insert({x, y});
    return ink;
}

TEST(ButtonImages, AreTilesOfTheirColourWithACentredTwelvePixelLabel) {
    for (const TileCase& t : kTiles) {
        SCOPED_TRACE(TileFile(t.bitmapId));
        Bitmap tile = DecodeBmp(TileFile(t.bitmapId));
        // The size is asserted first because the fixed coordinates and loops below index the
        // pixels without a check.
        ASSERT_EQ(tile.width, 25);
        ASSERT_EQ(tile.height, 26);
        EXPECT_EQ(tile.at(0, 0), t.colour);
        // This point lies above the label, whose ink starts at row 6, so it must show the plain
        // tile colour.
        EXPECT_EQ(tile.at(12, 2), t.colour);
        auto ink = LabelPixels(tile);
        ASSERT_FALSE(ink.empty());
        // The starting values lie outside the 25 x 26 tile, so the first ink pixel replaces them
        // all; the assertion above guarantees that there is one.
        int top = 99, bottom = -1, left = 99, right = -1;
        for (auto [x, y] : ink) {
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
        }
        // Rows 6 to 17 inclusive are the label's 12 pixels of height.
        EXPECT_EQ(top, 6);
        EXPECT_EQ(bottom, 17);
        // Compares the free columns on both sides, the last column being 24. Ink from 9 to 16
        // leaves 9 and 8, and the difference of 1 is accepted because an even width cannot be
        // centred in 25 columns.
        EXPECT_LE(std::abs(left - (24 - right)), 1) << "label centred across the tile";
        // Every pixel is the tile colour, the label's black or (tile 138) cyan.
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 25; ++x) {
                Rgb c = tile.at(x, y);
                // Tile 138 has a last column and row of pure cyan, distinct from its own colour
                // (102, 255, 255), so they are checked apart.
                bool edge = t.bitmapId == 138 && (x == 24 || y == 25);
                if (edge) {
                    EXPECT_EQ(c, (Rgb{0, 255, 255})) << x << "," << y;
                } else {
                    EXPECT_TRUE((c == t.colour || c == Rgb{0, 0, 0})) << x << "," << y;
                }
            }
    }
}

TEST(ButtonImages, PressedAndReleasedImagesOfAButtonCarryTheSameLabel) {
    // The pairs are listed because no single offset links the ids: 131 to 133 pair at +10, 134 at
    // +6 and 135 to 138 at +9.
    const std::pair<int, int> pairs[] = {{131, 141}, {132, 142}, {133, 143}, {134, 140},
                                         {135, 144}, {136, 145}, {137, 146}, {138, 147}};
    for (auto [pressed, released] : pairs) {
        EXPECT_EQ(LabelPixels(DecodeBmp(TileFile(pressed))), LabelPixels(DecodeBmp(TileFile(released))))
            << pressed << " / " << released;
    }
}

TEST(Banner, Is235By59With256ColoursOnLightGrey) {
    Bitmap banner = DecodeBmp("trackmere/banner.bmp");
    EXPECT_EQ(banner.width, 235);
    EXPECT_EQ(banner.height, 59);
    EXPECT_EQ(banner.bitsPerPixel, 8);
    EXPECT_EQ(banner.paletteSize, 256);
    // Makes sure that pixels were decoded before the two background samples are looked up.
    ASSERT_EQ(banner.pixels.size(), 235u * 59u);
    EXPECT_EQ(banner.at(100, 4), (Rgb{192, 192, 192}));
    EXPECT_EQ(banner.at(230, 10), (Rgb{192, 192, 192}));
}

// ---- icons -----------------------------------------------------------------------

class IconTest : public ::testing::TestWithParam<const char*> {};

TEST_P(IconTest, HoldsSixteenAndThirtyTwoIn16ColoursAndThreeSizesIn256Colours) {
    Bytes b = ReadFile(GetParam());
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(U16(b, 0), 0u);
    EXPECT_EQ(U16(b, 2), 1u) << "icon, not cursor";
    uint32_t count = U16(b, 4);
    std::multiset<std::pair<int, int>> found;  // (size, bits per pixel)
    for (uint32_t i = 0; i < count; ++i) {
        // The directory is a 6-byte header followed by 16-byte entries, so entry 2 starts at byte
        // 38.
        size_t e = 6 + 16 * size_t(i);
        ASSERT_LE(e + 16, b.size());
        int w = b[e], h = b[e + 1], colours = b[e + 2], bpp = int(U16(b, e + 6));
        uint32_t bytes = U32(b, e + 8), offset = U32(b, e + 12);
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(w, h);
        // The field is a single byte and cannot hold 256, so 0 is expected for the 8-bit images.
        EXPECT_EQ(colours, bpp == 4 ? 16 : 0);
        // Asserted before the image header is read, so that an offset pointing outside the file is
        // reported as such and not as a series of wrong fields.
        ASSERT_LE(size_t(offset) + bytes, b.size());
        // The image: BITMAPINFOHEADER with the doubled height, palette, colour
        // rows and the transparency mask.
        EXPECT_EQ(U32(b, offset), 40u);
        EXPECT_EQ(S32(b, offset + 4), w);
        EXPECT_EQ(S32(b, offset + 8), 2 * h);
        EXPECT_EQ(U16(b, offset + 14), uint32_t(bpp));
        // Both the colour rows and the 1-bit mask rows are padded to 4 bytes. At 16 x 16 with 4
        // bits that is 8 * 16 = 128 and 4 * 16 = 64 bytes, so with the header and 16 palette
        // entries the image takes 40 + 64 + 128 + 64 = 296.
        size_t xorBytes = size_t((w * bpp + 31) / 32) * 4 * h, andBytes = size_t((w + 31) / 32) * 4 * h;
        EXPECT_EQ(bytes, 40 + 4 * (size_t(1) << bpp) + xorBytes + andBytes);
        found.insert({w, bpp});
    }
    // A multiset ignores the order of the entries but still notices a duplicate or an extra image.
    std::multiset<std::pair<int, int>> expected = {{16, 4}, {32, 4}, {16, 8}, {32, 8}, {48, 8}};
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, IconTest, ::testing::Values("taplore/taplore.ico", "trackmere/trackmere.ico"));

// ---- key sounds ------------------------------------------------------------------

TEST(KeySounds, AreSeventyThreeQuietlyEndingMonoClipsOfOnePeak) {
    // Negative until the first clip sets it. Later clips are measured against that first peak and
    // not against their predecessor, so small differences cannot add up.
    int commonPeak = -1;
    std::set<Bytes> distinct;
    for (int id = keymap::kFirstSoundId; id < keymap::kFirstSoundId + keymap::kSoundCount; ++id) {
        std::string rel = "taplore/sounds/key_" + std::to_string(id) + ".wav";
        SCOPED_TRACE(rel);
        Bytes b = ReadFile(rel);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF size leaves out the 8 bytes of its own tag and size field.
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(U32(b, 16), 16u);
        EXPECT_EQ(U16(b, 20), 1u) << "PCM";
        EXPECT_EQ(U16(b, 22), 1u) << "mono";
        EXPECT_EQ(U32(b, 24), 22050u);
        // One mono 16-bit sample takes 2 bytes, so 22050 samples a second make 44100 bytes a
        // second.
        EXPECT_EQ(U32(b, 28), 44100u);
        EXPECT_EQ(U16(b, 32), 2u);
        EXPECT_EQ(U16(b, 34), 16u);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        uint32_t dataBytes = U32(b, 40);
        // The data must fill the file exactly after the 44 header bytes, so no further chunk may
        // follow and the sample reads below stay in range.
        ASSERT_EQ(size_t(dataBytes) + 44, b.size());
        size_t samples = dataBytes / 2;
        double seconds = double(samples) / 22050;
        EXPECT_GE(seconds, 0.37);
        EXPECT_LE(seconds, 0.84);
        int peak = 0;
        // The cast to int16_t restores the sign before the value is widened to int. A sample of
        // -32768 therefore gives 32768, which the check below also treats as clipped.
        for (size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(int(int16_t(U16(b, 44 + 2 * i)))));
        EXPECT_LT(peak, 32767) << "clipped";
        if (commonPeak < 0) commonPeak = peak;
        EXPECT_NEAR(peak, commonPeak, 2) << "normalised to one peak";
        // Both ends start and end at silence: no click.
        EXPECT_LE(std::abs(int(int16_t(U16(b, 44)))), 64);
        EXPECT_LE(std::abs(int(int16_t(U16(b, 44 + 2 * (samples - 1))))), 64);
        // Only the sample bytes are compared, and the set drops repeats, so two identical clips
        // would leave it smaller than the number of sounds.
        distinct.insert(Bytes(b.begin() + 44, b.end()));
    }
    EXPECT_EQ(distinct.size(), size_t(keymap::kSoundCount)) << "every clip sounds different";
    std::ifstream unused(ResourcePath("taplore/sounds/key_136.wav"));
    EXPECT_FALSE(unused.good()) << "clip 136 is assigned to no key and not shipped";
}

}  // namespace
