// The hook's platform-free half: message kinds, normalisation, key search,
// status text and the decision for one hook call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "key_dispatch.h"
#include "key_table.h"

namespace keyboard_tester {
namespace {

// The key table is a global that the searches read, so tests that look up keys run on this
// fixture. The plain TEST cases below pass only numbers or text through the function and do
// without it.
class KeyDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records left by an earlier test in the same process would otherwise still be in the
        // global table when it is filled again.
        std::memset(keymap::KeyTable, 0, sizeof keymap::KeyTable);
        keymap::InitKeyTable(0);
        // Hiding must come after the fill, as it works on the filled records. It does not take a
        // key out of the search: code 226 with scan 86 still gives key 55 below.
        keymap::HideKeysAbsentFromUs();
    }
};

TEST(ClassifyMessage, KeyDownKeyUpOrOther) {
    struct Case {
        uintptr_t wParam;
        MessageKind kind;
    };
    // The last case sets bit 31 above a valid 256. It must come out as Other, so the whole wParam
    // has to be compared; code that narrowed it to 16 bits would see 256 and report a key-down.
    const Case cases[] = {
        {256, MessageKind::KeyDown}, {260, MessageKind::KeyDown}, {257, MessageKind::KeyUp},
        {261, MessageKind::KeyUp},   {258, MessageKind::Other},   {0, MessageKind::Other},
        {255, MessageKind::Other},   {262, MessageKind::Other},   {256 + (uintptr_t{1} << 31), MessageKind::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyMessage(c.wParam), c.kind) << c.wParam;
}

// The thirteen are two codes replaced when the extended flag is set (13 and 19) and eleven
// replaced when it is clear (12, 33 to 40, 45 and 46).
TEST(NormalizeKeyCode, ReplacesThirteenCodesAndKeepsTheRest) {
    struct Case {
        uint32_t vk, flags, used;
    };
    // Only bit 0 of the flags counts as extended. 0x91 has it among other bits, so 19 becomes 144;
    // 0x02 lacks it, so 36 is treated as a keypad key and becomes 103.
    const Case cases[] = {
        // extended
        {13, 0x01, 143}, {19, 0x01, 144}, {13, 0x81, 143}, {19, 0x91, 144},
        // keypad with Num Lock off: navigation codes without the extended flag
        {12, 0x00, 101}, {33, 0x00, 105}, {34, 0x00, 99}, {35, 0x00, 97}, {36, 0x00, 103},
        {37, 0x00, 100}, {38, 0x00, 104}, {39, 0x00, 102}, {40, 0x00, 98}, {45, 0x00, 96},
        {46, 0x80, 110},
        // unchanged: the navigation block's own keys, plain Enter and Pause, others
        {36, 0x01, 36}, {46, 0x01, 46}, {12, 0x01, 12}, {13, 0x00, 13}, {19, 0x00, 19},
        {13, 0x80, 13}, {65, 0x00, 65}, {65, 0x01, 65}, {143, 0x00, 143}, {0, 0x00, 0},
        {0x10024, 0x00, 0x10024}, {36, 0x02, 103},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeKeyCode(c.vk, c.flags), c.used) << "vk " << c.vk << " flags " << c.flags;
    }
}

// The codes given here are already normalised, as the search does no replacing itself: keypad
// Enter is looked up as 143, not 13. Index 135 is the answer for no key.
TEST_F(KeyDispatchTest, FindKeyIndexCases) {
    struct Case {
        uint32_t vk, scan;
        int index;
    };
    // Both codes have to match, because neither is unique. Scan 69 is Num Lock with code 144 and
    // Pause with code 19, while code 255 belongs to several keys that only the scan code
    // separates: 125 gives key 126 and 121 gives key 127.
    const Case cases[] = {
        {13, 28, 53},     // Enter
        {143, 28, 100},   // keypad Enter, as normalised
        {166, 106, 101},  // Browser Back by its own scan code
        {166, 0, 101},    // ... and with scan code 0
        {255, 125, 126},  // Yen
        {255, 121, 127},  // Henkan
        {255, 0, 125},    // vk 255 without a scan code: the first record with it
        {101, 76, 93},    // keypad 5
        {12, 76, 120},    // keypad 5 under VK_CLEAR with the extended flag
        {144, 69, 84},    // Num Lock
        {19, 69, 123},    // Pause
        {36, 71, 76},     // Home
        {103, 71, 88},    // keypad 7
        {226, 86, 55},    // hidden in US, still found
        {65, 30, 42},     // A
        {65, 31, 135},    // right vk, wrong scan
        {28, 121, 135},   // VK_CONVERT is in no record
        {65 + 0x10000, 30, 135},   // 32-bit compare: no aliasing of the 16-bit field
        {65, 30 + 0x10000, 135},
        {166, 106 + 0x10000, 135},
        {0, 0, 135},      // code 0 of the lamp cells and Enter's second rectangle: no key
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindKeyIndex(c.vk, c.scan), c.index) << "vk " << c.vk << " scan " << c.scan;
    }
}

// Searching for each record's own codes must lead back to its index. Two records with the same
// pair of codes would fail here, since one search can return only one of them; a new key therefore
// needs a pair of its own.
TEST_F(KeyDispatchTest, EveryKeyIsFoundByItsOwnCodes) {
    for (int i = 0; i <= 130; ++i) {
        const keymap::KeyRecord& r = keymap::KeyTable[i];
        EXPECT_EQ(FindKeyIndex(r.vk, r.scan), i) << i;
        // An altScan of 0 stands for no second scan code, so there is no second pair to look up.
        if (r.altScan != 0) {
            EXPECT_EQ(FindKeyIndex(r.vk, r.altScan), i) << i;
        }
    }
}

TEST(FormatStatusText, ReportedCodesAsTwoDigitHex) {
    struct Case {
        uint32_t vk, scan, flags;
        const char* text;
    };
    // Two digits are a minimum, not a limit: 0x5 is padded to 0x05, but 0x1FF keeps its three. The
    // last case is the longest text possible, 49 characters, so StatusText must hold at least 50
    // with the terminator.
    const Case cases[] = {
        {0x41, 0x1E, 0x80, "VK: 0x41  SC: 0x1E  Flags: 0x80"},
        {0x0D, 0x1C, 0x01, "VK: 0x0D  SC: 0x1C  Flags: 0x01"},
        {0, 0, 0, "VK: 0x00  SC: 0x00  Flags: 0x00"},
        {0xFF, 0x7D, 0x90, "VK: 0xFF  SC: 0x7D  Flags: 0x90"},
        {0x1FF, 0x5, 0x10, "VK: 0x1FF  SC: 0x05  Flags: 0x10"},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "VK: 0xFFFFFFFF  SC: 0xFFFFFFFF  Flags: 0xFFFFFFFF"},
    };
    for (const Case& c : cases) {
        StatusText out;
        // With the buffer full of 'x', a missing terminator shows up as extra characters in the
        // comparison instead of being hidden by a zero that happened to be there.
        std::memset(out.text, 'x', sizeof out.text);
        const std::size_t n = FormatStatusText(out, c.vk, c.scan, c.flags);
        EXPECT_STREQ(out.text, c.text);
        EXPECT_EQ(n, std::strlen(c.text));
    }
}

TEST(FormatCountText, Decimal) {
    struct Case {
        int32_t count;
        const char* text;
    };
    // INT32_MIN gives the longest text, 11 characters plus the terminator, and its magnitude does
    // not fit in an int32_t, so a formatter that simply negates the count would overflow.
    const Case cases[] = {{0, "0"}, {7, "7"}, {131, "131"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        CountText out;
        EXPECT_EQ(FormatCountText(out, c.count), std::strlen(c.text));
        EXPECT_STREQ(out.text, c.text);
    }
}

// One hook call's decision.
struct DecisionCase {
    const char* name;
    // Only 0 leads to a decision; negative and positive values alike are chained on with no status
    // text.
    int32_t nCode;
    uintptr_t wParam;
    // These are the codes as reported, before normalisation: keypad Enter is 0x0D with flag 0x01
    // and still has to give key 100.
    uint32_t vk, scan, flags;
    // The rows use layout 0 for US, 1 for UK, 2 for KR and 3 for JP, the same numbers as in
    // switchTo.
    int32_t soundOn, autoLayout, layout;
    // expected
    bool status;
    int index;
    // Whether a sound is due, not which one; the test takes the id from the key's record.
    bool sound;
    int32_t switchTo;
    bool paint;
    bool refresh;
    Verdict verdict;
};

// These are the Windows values of WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP; the system
// sends the last two for keys pressed while Alt is held.
constexpr uintptr_t kDown = 256, kUp = 257, kSysDown = 260, kSysUp = 261;
constexpr int32_t N = kNoLayoutSwitch;
constexpr Verdict C = Verdict::Chain, P = Verdict::Pass, S = Verdict::Swallow;

const DecisionCase kDecisions[] = {
    // name                        nCode wParam vk   scan  flags snd auto lay  status idx snd  switch paint refr verdict
    {"negative nCode",               -1, kDown, 0x41, 0x1E, 0x00, 1, 1, 0, false, 135, false, N, false, false, C},
    {"positive nCode",                3, kUp,   0x14, 0x3A, 0x80, 1, 1, 0, false, 135, false, N, false, false, C},
    {"other message",                 0, 258,   0x41, 0x1E, 0x00, 1, 1, 0, true,  135, false, N, false, false, C},
    {"A down",                        0, kDown, 0x41, 0x1E, 0x00, 1, 1, 0, true,  42,  true,  N, true,  false, S},
    {"A down, sound off",             0, kDown, 0x41, 0x1E, 0x00, 0, 1, 0, true,  42,  false, N, true,  false, S},
    {"A up",                          0, kUp,   0x41, 0x1E, 0x80, 1, 1, 0, true,  42,  false, N, true,  false, S},
    {"F4 sys down",                   0, kSysDown, 0x73, 0x3E, 0x20, 1, 1, 0, true, 4, true, N, true,  false, S},
    {"keypad Enter",                  0, kDown, 0x0D, 0x1C, 0x01, 1, 1, 0, true,  100, true,  N, true,  false, S},
    {"keypad Home, Num Lock off",     0, kDown, 0x24, 0x47, 0x00, 1, 1, 0, true,  88,  true,  N, true,  false, S},
    {"Home",                          0, kDown, 0x24, 0x47, 0x01, 1, 1, 0, true,  76,  true,  N, true,  false, S},
    {"Caps Lock down",                0, kDown, 0x14, 0x3A, 0x00, 1, 1, 0, true,  41,  true,  N, true,  true,  P},
    {"Caps Lock up",                  0, kUp,   0x14, 0x3A, 0x80, 1, 1, 0, true,  41,  false, N, true,  true,  P},
    {"Num Lock down",                 0, kDown, 0x90, 0x45, 0x01, 1, 1, 0, true,  84,  true,  N, true,  true,  P},
    {"Scroll Lock sys up",            0, kSysUp, 0x91, 0x46, 0x80, 1, 1, 0, true, 122, false, N, true,  true,  P},
    {"Num Lock as extended Pause",    0, kDown, 0x13, 0x45, 0x01, 1, 1, 0, true,  84,  true,  N, true,  false, S},
    {"Left Alt sys down",             0, kSysDown, 0xA4, 0x38, 0x20, 1, 1, 0, true, 69, true, N, true,  false, S},
    {"Left Alt up",                   0, kUp,   0xA4, 0x38, 0x80, 1, 1, 0, true,  69,  false, N, true,  false, P},
    {"Right Alt sys up",              0, kSysUp, 0xA5, 0x38, 0xA1, 1, 1, 0, true, 72, false, N, true,  false, P},
    {"Left Windows down",             0, kDown, 0x5B, 0x5B, 0x01, 1, 1, 0, true,  68,  true,  N, true,  false, S},
    {"media key, scan 0",             0, kDown, 0xB3, 0x00, 0x01, 1, 1, 0, true,  112, true,  N, true,  false, S},
    {"unknown key down: no sound",    0, kDown, 0x7C, 0x64, 0x00, 1, 1, 0, true,  135, false, N, false, false, S},
    {"unknown key up",                0, kUp,   0x7C, 0x64, 0x80, 1, 1, 0, true,  135, false, N, false, false, S},
    {"unknown Caps Lock scan",        0, kDown, 0x14, 0x99, 0x00, 1, 1, 0, true,  135, false, N, false, true,  P},
    {"unknown Alt up",                0, kUp,   0xA5, 0x99, 0x80, 1, 1, 0, true,  135, false, N, false, false, P},
    {"ISO key, US",                   0, kDown, 0xE2, 0x56, 0x00, 1, 1, 0, true,  55,  true,  1, true,  false, S},
    {"ISO key, UK already",           0, kDown, 0xE2, 0x56, 0x00, 1, 1, 1, true,  55,  true,  N, true,  false, S},
    {"ISO key, auto off",             0, kDown, 0xE2, 0x56, 0x00, 1, 0, 0, true,  55,  true,  N, true,  false, S},
    {"ISO key up",                    0, kUp,   0xE2, 0x56, 0x80, 1, 1, 0, true,  55,  false, N, true,  false, S},
    {"Hanja down, US",                0, kDown, 0xE9, 0x71, 0x00, 1, 1, 0, true,  124, true,  2, true,  false, S},
    {"Hanja down, KR again",          0, kDown, 0xE9, 0x71, 0x00, 1, 1, 2, true,  124, true,  2, true,  false, S},
    {"Hanja down, auto off",          0, kDown, 0xE9, 0x71, 0x00, 1, 0, 0, true,  124, true,  N, true,  false, S},
    {"Hanja up, US, auto off",        0, kUp,   0xE9, 0x71, 0x80, 1, 0, 0, true,  124, false, 2, true,  false, S},
    {"Hanja up, KR",                  0, kUp,   0xE9, 0x71, 0x80, 1, 1, 2, true,  124, false, N, true,  false, S},
    {"Han/Yeong up, JP",              0, kUp,   0xFF, 0x72, 0x80, 1, 1, 3, true,  125, false, 2, true,  false, S},
    {"Han/Yeong down, JP",            0, kDown, 0xFF, 0x72, 0x00, 1, 1, 3, true,  125, true,  2, true,  false, S},
    {"Yen down, US",                  0, kDown, 0xFF, 0x7D, 0x00, 1, 1, 0, true,  126, true,  3, true,  false, S},
    {"Yen down, JP already",          0, kDown, 0xFF, 0x7D, 0x00, 1, 1, 3, true,  126, true,  N, true,  false, S},
    {"Katakana down, KR",             0, kDown, 0xFF, 0x70, 0x00, 0, 1, 2, true,  130, false, 3, true,  false, S},
    {"Ro down, auto off",             0, kDown, 0xC1, 0x73, 0x00, 1, 0, 1, true,  129, true,  N, true,  false, S},
    {"Muhenkan up, US",               0, kUp,   0xEB, 0x7B, 0x80, 1, 1, 0, true,  128, false, N, true,  false, S},
    // Ro's place is also ABNT2's `/?`: it selects the UK picture, only away
    // from US; the ISO key and the keypad's second period, which no JP or KR
    // keyboard has, select it from any other.
    {"Ro down, US",                   0, kDown, 0xC1, 0x73, 0x00, 1, 1, 0, true,  129, true,  1, true,  false, S},
    {"Ro down, KR",                   0, kDown, 0xC1, 0x73, 0x00, 1, 1, 2, true,  129, true,  N, true,  false, S},
    {"Ro down, JP",                   0, kDown, 0xC1, 0x73, 0x00, 1, 1, 3, true,  129, true,  N, true,  false, S},
    {"ISO key, JP",                   0, kDown, 0xE2, 0x56, 0x00, 1, 1, 3, true,  55,  true,  1, true,  false, S},
    {"ABNT2 keypad period, US",       0, kDown, 0xC2, 0x7E, 0x00, 1, 1, 0, true,  136, true,  1, true,  false, S},
    {"ABNT2 keypad period, KR",       0, kDown, 0xC2, 0x7E, 0x00, 1, 1, 2, true,  136, true,  1, true,  false, S},
    {"ABNT2 keypad period up, UK",    0, kUp,   0xC2, 0x7E, 0x80, 1, 1, 1, true,  136, false, N, true,  false, S},
    {"Muhenkan down, UK",             0, kDown, 0xEB, 0x7B, 0x00, 1, 1, 1, true,  128, true,  3, true,  false, S},
};

TEST_F(KeyDispatchTest, DecisionTable) {
    for (const DecisionCase& c : kDecisions) {
        SCOPED_TRACE(c.name);
        const HookDecision d = DecideHookCall(c.nCode, ClassifyMessage(c.wParam), {c.vk, c.scan, c.flags},
                                              {c.soundOn, c.autoLayout}, c.layout);
        EXPECT_EQ(d.writeStatus, c.status);
        EXPECT_EQ(d.keyIndex, c.index);
        // The keypad's second period has no record: it sounds like keypad period (99).
        const int soundOf = keymap::IsBeyondTable(c.index) ? 99 : c.index;
        EXPECT_EQ(d.soundId, c.sound ? keymap::KeyTable[soundOf].soundId : kNoSound);
        EXPECT_EQ(d.switchTo, c.switchTo);
        EXPECT_EQ(d.paint, c.paint);
        if (c.paint) {
            EXPECT_EQ(d.pressed, ClassifyMessage(c.wParam) == MessageKind::KeyDown);
        }
        EXPECT_EQ(d.refreshLamps, c.refresh);
        EXPECT_EQ(d.verdict, c.verdict);
        // A key-down is painted in the layout it selects; a key-up before it switches.
        if (c.switchTo != N) {
            EXPECT_EQ(d.SwitchesBeforePaint(), ClassifyMessage(c.wParam) == MessageKind::KeyDown);
            EXPECT_EQ(d.SwitchesAfterPaint(), ClassifyMessage(c.wParam) == MessageKind::KeyUp);
        } else {
            EXPECT_FALSE(d.SwitchesBeforePaint() || d.SwitchesAfterPaint());
        }
    }
}

}  // namespace
}  // namespace keyboard_tester
