// The four keyboards the tester shows, and the geometry each one gives the
// layout-dependent records of the key table.
#pragma once

#include <cstdint>

namespace keymap {

enum KeyboardLayout : int32_t { kLayoutUs = 0, kLayoutUk = 1, kLayoutKr = 2, kLayoutJp = 3 };

inline constexpr int kLayoutCount = 4;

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

// "US", "UK", "KR", "JP"; "?" for any other value.
inline constexpr const char* LayoutName(int32_t L) {
    return L >= 0 && L < kLayoutCount ? kLayouts[L].comboText : "?";
}

// True when the record has a rectangle in layout L (only meaningful for 0..3).
bool LayoutShowsKey(int32_t L, int keyIndex);

}  // namespace keymap
