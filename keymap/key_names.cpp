#include "key_names.h"

#include "key_table.h"
#include "keyboard_layout.h"

namespace keymap {

namespace {

// By key index.
constexpr const char* kKeyNames[kNamedKeyCount] = {
    "Esc", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",  // 0..12
    "Grave Accent", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",                  // 13..23
    "Minus", "Equals", "Backspace", "Tab",                                             // 24..27
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P",                                  // 28..37
    "Left Bracket", "Right Bracket", "Backslash", "Caps Lock",                         // 38..41
    "A", "S", "D", "F", "G", "H", "J", "K", "L",                                       // 42..50
    "Semicolon", "Apostrophe", "Enter", "Left Shift", "ISO Extra Key",                 // 51..55
    "Z", "X", "C", "V", "B", "N", "M",                                                 // 56..62
    "Comma", "Period", "Slash", "Right Shift",                                         // 63..66
    "Left Ctrl", "Left Windows", "Left Alt", "Space", "Right Windows", "Right Alt",    // 67..72
    "Application", "Right Ctrl",                                                       // 73..74
    "Insert", "Home", "Page Up", "Page Down", "End",                                   // 75..79
    "Up", "Left", "Down", "Right",                                                     // 80..83
    "Num Lock", "Numpad Slash", "Numpad Asterisk", "Numpad Minus",                     // 84..87
    "Numpad 7", "Numpad 8", "Numpad 9", "Numpad Plus",                                 // 88..91
    "Numpad 4", "Numpad 5", "Numpad 6",                                                // 92..94
    "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 0", "Numpad Period", "Numpad Enter",   // 95..100
    "Browser Back", "Browser Forward", "Browser Refresh", "Browser Stop",              // 101..104
    "Browser Search", "Browser Favorites", "Browser Home",                             // 105..107
    "Launch App 1", "Launch Mail", "Launch App 2", "Media Select",                     // 108..111
    "Play/Pause", "Media Stop", "Previous Track", "Next Track",                        // 112..115
    "Volume Mute", "Volume Down", "Volume Up",                                         // 116..118
    "Delete", "Numpad Clear", "Print Screen", "Scroll Lock", "Pause",                  // 119..123
    "Hanja", "Han/Yeong", "Yen", "Henkan", "Muhenkan", "Ro", "Katakana/Hiragana",      // 124..130
};

constexpr const char* kAbnt2KeypadPeriodName = "ABNT2 Numpad Period";

}  // namespace

// UK: `#` sits left of Enter on the key of scan code 43, `\` left of Z.
// JP: the keys of scan codes 13, 26, 27, 43 and 40 carry `^`, `@`, `[`, `]`
// and `:`, and the key left of 1 is Hankaku/Zenkaku.
// BR: the UK picture's names, and `/?` on the key that is Ro on JP.
const LayoutKeyName kLayoutKeyNames[kLayoutKeyNameCount] = {
    {kLayoutUk, 40, "Hash"},  {kLayoutUk, 55, "Backslash"},       {kLayoutJp, 13, "Hankaku/Zenkaku"},
    {kLayoutJp, 25, "Caret"}, {kLayoutJp, 38, "At"},              {kLayoutJp, 39, "Left Bracket"},
    {kLayoutJp, 40, "Right Bracket"}, {kLayoutJp, 52, "Colon"},
    {kLayoutBr, 40, "Hash"},  {kLayoutBr, 55, "Backslash"},       {kLayoutBr, kKeyRo, "ABNT2 Slash"},
};

const char* KeyName(int keyIndex) {
    if (keyIndex == kKeyAbnt2KeypadPeriod) return kAbnt2KeypadPeriodName;
    return keyIndex >= 0 && keyIndex < kNamedKeyCount ? kKeyNames[keyIndex] : "";
}

// Key 40 is "Hash" for UK, "Right Bracket" for JP and "Backslash" for a layout without a row. The
// same word can thus mean different keys, as "Backslash" is key 55 for UK, so a name identifies a
// key only together with its layout.
const char* KeyName(int keyIndex, int32_t layout) {
    for (const LayoutKeyName& n : kLayoutKeyNames) {
        if (n.layout == layout && n.keyIndex == keyIndex) return n.name;
    }
    // No row matched, so the legend agrees with the table; an unknown layout or a bad index also
    // ends here, the latter as "".
    return KeyName(keyIndex);
}

}  // namespace keymap
