// What each key of each keyboard picture says: its printed legends and, for
// the media row, the arrows and the navigation keys, a small drawn symbol.
#pragma once

#include <string>

namespace assetgen {

enum class Symbol {
    None,
    BrowserBack, BrowserForward, BrowserRefresh, BrowserStop, BrowserSearch, BrowserFavorites,
    BrowserHome, LaunchApp1, LaunchMail, LaunchApp2, MediaSelect, PlayPause, MediaStop,
    PreviousTrack, NextTrack, VolumeMute, VolumeDown, VolumeUp,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
    Backspace, Enter, Tab, Shift, Menu, Windows,
};

enum class LegendStyle {
    Word,    // one or two lines of small text, centred
    Letter,  // one capital letter in the top-left corner
    Pair,    // shifted character above the plain one, on the left
    Keypad,  // digit above, its navigation meaning below on the right
};

struct KeyLegend {
    LegendStyle style = LegendStyle::Word;
    std::string main;        // Word: the text ('\n' between lines); Letter: the letter; Pair: the plain character
    std::string shifted;     // Pair: the shifted character
    std::string localMain;   // kana or Hangul, bottom right
    std::string localExtra;  // a second kana or Hangul, top right
    Symbol symbol = Symbol::None;
    double size = 0;         // 0: the style's own size
};

// Layout 0 US, 1 UK, 2 KR, 3 JP; key index 0..130.
KeyLegend LegendFor(int layout, int key);

}  // namespace assetgen
