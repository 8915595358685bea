/*
 * Finds what is printed on one key of one keyboard layout. LegendFor starts from the US table,
 * lets at most one layout function overwrite or add entries, then looks the key up. That order
 * matters, because the Korean pass extends the US entries it finds. The map's indices are those of
 * the key table from which the sheets take their rectangles, so the two have to be renumbered
 * together. The map is rebuilt on each call, so one layout's changes never reach another.
 */
#include "key_legends.h"

#include <map>

#include "keyboard_layout.h"

namespace assetgen {

namespace {

KeyLegend Word(std::string text, double size = 0) {
    KeyLegend k;
    k.main = std::move(text);
    k.size = size;
    return k;
}

KeyLegend Letter(std::string letter) {
    KeyLegend k;
    k.style = LegendStyle::Letter;
    k.main = std::move(letter);
    return k;
}

// The arguments run from the top of the key to the bottom. An empty shifted string leaves the
// upper place blank, as on the Japanese 0 key.
KeyLegend Pair(std::string shifted, std::string plain) {
    KeyLegend k;
    k.style = LegendStyle::Pair;
    k.shifted = std::move(shifted);
    k.main = std::move(plain);
    return k;
}

// The digit borrows the shifted field, which DrawLegend puts at the top left; main holds the
// navigation word or arrow for the bottom right.
KeyLegend Keypad(std::string digit, std::string navigation) {
    KeyLegend k;
    k.style = LegendStyle::Keypad;
    k.shifted = std::move(digit);
    k.main = std::move(navigation);
    return k;
}

// The style stays Word, the one style for which DrawLegend looks at the symbol. The width of the
// key face then decides whether the text appears beside it, below it or not at all.
KeyLegend Sym(Symbol symbol, std::string text = {}) {
    KeyLegend k;
    k.symbol = symbol;
    k.main = std::move(text);
    return k;
}

// Works on a copy, so a caller can pass a map entry and assign the result back to it. An empty
// extra means no second character.
KeyLegend WithLocal(KeyLegend k, std::string local, std::string extra = {}) {
    k.localMain = std::move(local);
    k.localExtra = std::move(extra);
    return k;
}

// Runs of neighbouring keys are filled from an array and a base index: row1[2], the E, goes to 28
// + 2 = 30. Index 120 gets no entry, and 124 to 130 are left to the Korean and Japanese passes.
std::map<int, KeyLegend> UsLegends() {
    std::map<int, KeyLegend> m;
    m[0] = Word("Esc");
    const char* fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i) m[1 + i] = Word(fkeys[i]);
    const char* shiftedDigits[] = {"!", "@", "#", "$", "%", "^", "&", "*", "(", ")"};
    const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    m[13] = Pair("~", "`");
    for (int i = 0; i < 10; ++i) m[14 + i] = Pair(shiftedDigits[i], digits[i]);
    m[24] = Pair("_", "-");
    m[25] = Pair("+", "=");
    m[26] = Sym(Symbol::Backspace);
    m[27] = Sym(Symbol::Tab, "Tab");
    const char* row1 = "QWERTYUIOP";
    for (int i = 0; i < 10; ++i) m[28 + i] = Letter(std::string(1, row1[i]));
    m[38] = Pair("{", "[");
    m[39] = Pair("}", "]");
    m[40] = Pair("|", "\\");
    m[41] = Word("Caps Lock");
    const char* row2 = "ASDFGHJKL";
    for (int i = 0; i < 9; ++i) m[42 + i] = Letter(std::string(1, row2[i]));
    m[51] = Pair(":", ";");
    m[52] = Pair("\"", "'");
    m[53] = Sym(Symbol::Enter, "Enter");
    m[54] = Sym(Symbol::Shift, "Shift");
    m[55] = Pair("|", "\\");
    const char* row3 = "ZXCVBNM";
    for (int i = 0; i < 7; ++i) m[56 + i] = Letter(std::string(1, row3[i]));
    m[63] = Pair("<", ",");
    m[64] = Pair(">", ".");
    m[65] = Pair("?", "/");
    m[66] = Sym(Symbol::Shift, "Shift");
    m[67] = Word("Ctrl");
    m[68] = Sym(Symbol::Windows);
    m[69] = Word("Alt");
    m[70] = Word("");
    m[71] = Sym(Symbol::Windows);
    m[72] = Word("Alt");
    m[73] = Sym(Symbol::Menu);
    m[74] = Word("Ctrl");
    m[75] = Word("Insert", 8.5);
    m[76] = Word("Home", 8.5);
    m[77] = Word("Page\nUp", 8.5);
    m[78] = Word("Page\nDown", 8.5);
    m[79] = Word("End", 8.5);
    m[80] = Sym(Symbol::ArrowUp);
    m[81] = Sym(Symbol::ArrowLeft);
    m[82] = Sym(Symbol::ArrowDown);
    m[83] = Sym(Symbol::ArrowRight);
    m[84] = Word("Num\nLock", 8.5);
    m[85] = Word("/", 12);
    m[86] = Word("*", 12);
    m[87] = Word("\u2212", 12);
    m[88] = Keypad("7", "Home");
    m[89] = Keypad("8", "\u2191");
    m[90] = Keypad("9", "PgUp");
    m[91] = Word("+", 12);
    m[92] = Keypad("4", "\u2190");
    m[93] = Word("5", 11);
    m[94] = Keypad("6", "\u2192");
    m[95] = Keypad("1", "End");
    m[96] = Keypad("2", "\u2193");
    m[97] = Keypad("3", "PgDn");
    m[98] = Keypad("0", "Ins");
    m[99] = Keypad(".", "Del");
    m[100] = Word("Enter", 8.5);
    const Symbol media[] = {
        Symbol::BrowserBack,  Symbol::BrowserForward, Symbol::BrowserRefresh, Symbol::BrowserStop,
        Symbol::BrowserSearch, Symbol::BrowserFavorites, Symbol::BrowserHome, Symbol::LaunchApp1,
        Symbol::LaunchMail,   Symbol::LaunchApp2,     Symbol::MediaSelect,    Symbol::PlayPause,
        Symbol::MediaStop,    Symbol::PreviousTrack,  Symbol::NextTrack,      Symbol::VolumeMute,
        Symbol::VolumeDown,   Symbol::VolumeUp,
    };
    // A symbol's place in the array alone ties it to its key, 101 to 118, so the order must not
    // change.
    for (int i = 0; i < 18; ++i) m[101 + i] = Sym(media[i]);
    m[119] = Word("Delete", 8.5);
    m[121] = Word("PrtSc\nSysRq", 8);
    m[122] = Word("Scroll\nLock", 8);
    m[123] = Word("Pause\nBreak", 8);
    return m;
}

// Keys not named here keep their US legend. An assignment replaces the whole entry, so key 26 has
// to name its symbol again to gain the word.
void ApplyUk(std::map<int, KeyLegend>& m) {
    m[13] = Pair("\u00AC", "`");
    m[15] = Pair("\"", "2");
    m[16] = Pair("\u00A3", "3");
    m[26] = Sym(Symbol::Backspace, "Backspace");
    m[40] = Pair("~", "#");
    m[52] = Pair("@", "'");
    m[55] = Pair("|", "\\");
    m[72] = Word("Alt Gr");
}

void ApplyKr(std::map<int, KeyLegend>& m) {
    // The standard two-set Hangul arrangement; doubled consonants and the
    // two extra vowels on their shifted positions.
    struct Jamo { int key; const char* plain; const char* shifted; };
    const Jamo jamo[] = {
        {28, "ㅂ", "ㅃ"}, {29, "ㅈ", "ㅉ"}, {30, "ㄷ", "ㄸ"}, {31, "ㄱ", "ㄲ"}, {32, "ㅅ", "ㅆ"},
        {33, "ㅛ", ""},   {34, "ㅕ", ""},   {35, "ㅑ", ""},   {36, "ㅐ", "ㅒ"}, {37, "ㅔ", "ㅖ"},
        {42, "ㅁ", ""},   {43, "ㄴ", ""},   {44, "ㅇ", ""},   {45, "ㄹ", ""},   {46, "ㅎ", ""},
        {47, "ㅗ", ""},   {48, "ㅓ", ""},   {49, "ㅏ", ""},   {50, "ㅣ", ""},   {56, "ㅋ", ""},
        {57, "ㅌ", ""},   {58, "ㅊ", ""},   {59, "ㅍ", ""},   {60, "ㅠ", ""},   {61, "ㅜ", ""},
        {62, "ㅡ", ""},
    };
    // Adds to the US entry, so the Latin letter and its style stay: key 28 keeps Q and gets ㅂ at
    // the bottom right and ㅃ at the top right. On an unfilled map, m[j.key] would create a blank
    // legend and the letter would be missing.
    for (const Jamo& j : jamo) m[j.key] = WithLocal(m[j.key], j.plain, j.shifted);
    m[124] = Word("한자", 10);
    m[125] = Word("한/영", 10);
}

void ApplyJp(std::map<int, KeyLegend>& m) {
    m[13] = Word("半角/\n全角", 8.5);
    m[41] = Word("英数\nCaps", 8.5);
    struct Kana { int key; KeyLegend legend; const char* plain; const char* small; };
    const Kana kana[] = {
        {14, Pair("!", "1"), "ぬ", ""},   {15, Pair("\"", "2"), "ふ", ""},  {16, Pair("#", "3"), "あ", "ぁ"},
        {17, Pair("$", "4"), "う", "ぅ"}, {18, Pair("%", "5"), "え", "ぇ"}, {19, Pair("&", "6"), "お", "ぉ"},
        {20, Pair("'", "7"), "や", "ゃ"}, {21, Pair("(", "8"), "ゆ", "ゅ"}, {22, Pair(")", "9"), "よ", "ょ"},
        {23, Pair("", "0"), "わ", "を"},  {24, Pair("=", "-"), "ほ", ""},  {25, Pair("~", "^"), "へ", ""},
        {126, Pair("|", "\u00A5"), "ー", ""},
        {28, Letter("Q"), "た", ""}, {29, Letter("W"), "て", ""}, {30, Letter("E"), "い", "ぃ"},
        {31, Letter("R"), "す", ""}, {32, Letter("T"), "か", ""}, {33, Letter("Y"), "ん", ""},
        {34, Letter("U"), "な", ""}, {35, Letter("I"), "に", ""}, {36, Letter("O"), "ら", ""},
        {37, Letter("P"), "せ", ""}, {38, Pair("`", "@"), "゛", ""}, {39, Pair("{", "["), "゜", "「"},
        {42, Letter("A"), "ち", ""}, {43, Letter("S"), "と", ""}, {44, Letter("D"), "し", ""},
        {45, Letter("F"), "は", ""}, {46, Letter("G"), "き", ""}, {47, Letter("H"), "く", ""},
        {48, Letter("J"), "ま", ""}, {49, Letter("K"), "の", ""}, {50, Letter("L"), "り", ""},
        {51, Pair("+", ";"), "れ", ""}, {52, Pair("*", ":"), "け", ""}, {40, Pair("}", "]"), "む", "」"},
        {56, Letter("Z"), "つ", "っ"}, {57, Letter("X"), "さ", ""}, {58, Letter("C"), "そ", ""},
        {59, Letter("V"), "ひ", ""}, {60, Letter("B"), "こ", ""}, {61, Letter("N"), "み", ""},
        {62, Letter("M"), "も", ""}, {63, Pair("<", ","), "ね", "、"}, {64, Pair(">", "."), "る", "。"},
        {65, Pair("?", "/"), "め", "・"}, {129, Pair("_", "\\"), "ろ", ""},
    };
    for (const Kana& k : kana) m[k.key] = WithLocal(k.legend, k.plain, k.small);
    m[127] = Word("変換", 10);
    m[128] = Word("無変換", 10);
    m[130] = Word("カタカナ\nひらがな", 8);
}

}  // namespace

KeyLegend LegendFor(int layout, int key) {
    std::map<int, KeyLegend> m = UsLegends();
    if (layout == keymap::kLayoutUk) ApplyUk(m);
    if (layout == keymap::kLayoutKr) ApplyKr(m);
    if (layout == keymap::kLayoutJp) ApplyJp(m);
    auto it = m.find(key);
    // A key without an entry gets a blank Word legend, for which DrawLegend draws nothing. A
    // layout number that matches no test above gives the US legends.
    return it == m.end() ? KeyLegend{} : it->second;
}

}  // namespace assetgen
