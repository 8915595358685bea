// The four keyboards the tester shows, and the geometry each one gives the
// layout-dependent records of the key table.
#pragma once

#include <cstdint>

namespace keymap {

enum KeyboardLayout : int32_t { kLayoutUs = 0, kLayoutUk = 1, kLayoutKr = 2, kLayoutJp = 3, kLayoutBr = 4 };

// The pictures: US, UK, KR, JP.
inline constexpr int kLayoutCount = 4;
// The layouts a unit is judged on: the four pictures, and the Brazilian ABNT2
// keyboard, shown on the UK picture: the UK keys and two of its own, `/?` at
// scan 0x73 and the keypad's second period at 0x7E.
inline constexpr int kJudgedLayoutCount = 5;

struct LayoutInfo {
    const char* comboText;     // text of the item in the layout combo box
    int sheetResourceId;       // bitmap resource of the picture sheet
};

inline constexpr LayoutInfo kLayouts[kLayoutCount] = {
    {"US", 1000},
    {"UK", 130},
    {"KR", 131},
    {"JP", 132},
};

struct KeyRect {
    int32_t left, top, width, height;
};

inline constexpr int kLayoutDependentCount = 20;

struct LayoutDependentKey {
    int keyIndex;
    KeyRect rect[kLayoutCount];  // US, UK, KR, JP
};

extern const LayoutDependentKey kLayoutDependentKeys[kLayoutDependentCount];

// Sets the rectangles of the 20 layout-dependent records to layout L's
// geometry. Any L outside 0..3 changes nothing.
void ApplyLayoutGeometry(int32_t L);

// The BR layout's item in the unit's Layout box.
inline constexpr const char* kBrLayoutBoxText = "BR (ABNT2)";

// "US", "UK", "KR", "JP", "BR"; "?" for any other value.
inline constexpr const char* LayoutName(int32_t L) {
    if (L == kLayoutBr) return "BR";
    return L >= 0 && L < kLayoutCount ? kLayouts[L].comboText : "?";
}

// The picture that shows a judged layout's keyboard.
inline constexpr int32_t PictureOf(int32_t L) { return L == kLayoutBr ? kLayoutUk : L; }

// True when the record has a rectangle in layout L (only meaningful for 0..3).
bool LayoutShowsKey(int32_t L, int keyIndex);

// True when a keyboard of judged layout L (0..4) has the key: the keys its
// picture shows; BR adds its two keys to the UK picture's.
bool LayoutHasKey(int32_t L, int key);

}  // namespace keymap
