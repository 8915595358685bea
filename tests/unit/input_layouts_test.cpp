// Physical keyboards under the input layouts of the system: each key sends its
// scan code (with the extended flag where its make code has the prefix)
// whatever the layout, while the virtual-key code is the layout's. The
// tables below are the codes a low-level hook receives from each key under
// the US, UK, German, French (AZERTY), Spanish, Italian, Nordic, Swiss, Turkish
// Q, Brazilian ABNT2, Japanese and Korean layouts of Windows. Every key must
// mark its own key, a healthy keyboard must pass whatever order its keys come
// in, and a keyboard with a dead key must fail and name it.
//
// Where the codes come from: the scan codes are those of each key's position
// (scan code set 1, the extended prefix as the flag), the same under every
// layout. The virtual-key codes are those of the layouts' tables as Windows
// ships them (kbdus, kbduk, kbdgr, kbdfr, kbdsp, kbdit, kbdsw/kbdfi/kbdno/
// kbdda, kbdsg/kbdsf, kbdtuq, kbdbr, kbdjpn, kbdkor), key by key below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "key_dispatch.h"
#include "key_names.h"
#include "key_position.h"
#include "key_profile.h"
#include "key_report.h"
#include "key_table.h"
#include "key_timing.h"
#include "keyboard_layout.h"
#include "keyboard_tester.h"
#include "recording_keyboard_host.h"

namespace keyboard_tester {
namespace {

constexpr uint32_t kExt = 0x01, kUp = 0x80;

// Where each key of the table is: key index, scan code, extended.
struct Place {
    int key;
    uint32_t scan;
    bool ext;
};
// clang-format off
constexpr Place kPlaces[] = {
    {0, 0x01, false},  {1, 0x3B, false},  {2, 0x3C, false},  {3, 0x3D, false},  {4, 0x3E, false},
    {5, 0x3F, false},  {6, 0x40, false},  {7, 0x41, false},  {8, 0x42, false},  {9, 0x43, false},
    {10, 0x44, false}, {11, 0x57, false}, {12, 0x58, false},
    {13, 0x29, false}, {14, 0x02, false}, {15, 0x03, false}, {16, 0x04, false}, {17, 0x05, false},
    {18, 0x06, false}, {19, 0x07, false}, {20, 0x08, false}, {21, 0x09, false}, {22, 0x0A, false},
    {23, 0x0B, false}, {24, 0x0C, false}, {25, 0x0D, false}, {26, 0x0E, false},
    {27, 0x0F, false}, {28, 0x10, false}, {29, 0x11, false}, {30, 0x12, false}, {31, 0x13, false},
    {32, 0x14, false}, {33, 0x15, false}, {34, 0x16, false}, {35, 0x17, false}, {36, 0x18, false},
    {37, 0x19, false}, {38, 0x1A, false}, {39, 0x1B, false}, {40, 0x2B, false},
    {41, 0x3A, false}, {42, 0x1E, false}, {43, 0x1F, false}, {44, 0x20, false}, {45, 0x21, false},
    {46, 0x22, false}, {47, 0x23, false}, {48, 0x24, false}, {49, 0x25, false}, {50, 0x26, false},
    {51, 0x27, false}, {52, 0x28, false}, {53, 0x1C, false},
    {54, 0x2A, false}, {55, 0x56, false}, {56, 0x2C, false}, {57, 0x2D, false}, {58, 0x2E, false},
    {59, 0x2F, false}, {60, 0x30, false}, {61, 0x31, false}, {62, 0x32, false}, {63, 0x33, false},
    {64, 0x34, false}, {65, 0x35, false}, {66, 0x36, false},
    {67, 0x1D, false}, {68, 0x5B, true},  {69, 0x38, false}, {70, 0x39, false}, {71, 0x5C, true},
    {72, 0x38, true},  {73, 0x5D, true},  {74, 0x1D, true},
    {75, 0x52, true},  {76, 0x47, true},  {77, 0x49, true},  {78, 0x51, true},  {79, 0x4F, true},
    {80, 0x48, true},  {81, 0x4B, true},  {82, 0x50, true},  {83, 0x4D, true},
    {84, 0x45, true},  {85, 0x35, true},  {86, 0x37, false}, {87, 0x4A, false}, {88, 0x47, false},
    {89, 0x48, false}, {90, 0x49, false}, {91, 0x4E, false}, {92, 0x4B, false}, {93, 0x4C, false},
    {94, 0x4D, false}, {95, 0x4F, false}, {96, 0x50, false}, {97, 0x51, false}, {98, 0x52, false},
    {99, 0x53, false}, {100, 0x1C, true},
    {119, 0x53, true}, {121, 0x37, true}, {122, 0x46, false}, {123, 0x45, false},
    {124, 0x71, false}, {125, 0x72, false},
    {126, 0x7D, false}, {127, 0x79, false}, {128, 0x7B, false}, {129, 0x73, false}, {130, 0x70, false},
    {keymap::kKeyAbnt2KeypadPeriod, 0x7E, false},
};

// The virtual-key codes every one of these layouts gives, by position: the
// function row, modifiers, navigation block and keypad (Num Lock on).
struct Code {
    uint32_t scan;
    bool ext;
    uint32_t vk;
};
constexpr Code kCommonCodes[] = {
    {0x01, false, 0x1B}, {0x3B, false, 0x70}, {0x3C, false, 0x71}, {0x3D, false, 0x72}, {0x3E, false, 0x73},
    {0x3F, false, 0x74}, {0x40, false, 0x75}, {0x41, false, 0x76}, {0x42, false, 0x77}, {0x43, false, 0x78},
    {0x44, false, 0x79}, {0x57, false, 0x7A}, {0x58, false, 0x7B},
    {0x0E, false, 0x08}, {0x0F, false, 0x09}, {0x3A, false, 0x14}, {0x1C, false, 0x0D},
    {0x2A, false, 0xA0}, {0x36, false, 0xA1}, {0x1D, false, 0xA2}, {0x5B, true, 0x5B}, {0x38, false, 0xA4},
    {0x39, false, 0x20}, {0x38, true, 0xA5}, {0x5C, true, 0x5C}, {0x5D, true, 0x5D}, {0x1D, true, 0xA3},
    {0x37, true, 0x2C}, {0x46, false, 0x91}, {0x45, false, 0x13},
    {0x52, true, 0x2D}, {0x47, true, 0x24}, {0x49, true, 0x21}, {0x53, true, 0x2E}, {0x4F, true, 0x23},
    {0x51, true, 0x22}, {0x48, true, 0x26}, {0x4B, true, 0x25}, {0x50, true, 0x28}, {0x4D, true, 0x27},
    {0x45, true, 0x90}, {0x35, true, 0x6F}, {0x37, false, 0x6A}, {0x4A, false, 0x6D}, {0x47, false, 0x67},
    {0x48, false, 0x68}, {0x49, false, 0x69}, {0x4E, false, 0x6B}, {0x4B, false, 0x64}, {0x4C, false, 0x65},
    {0x4D, false, 0x66}, {0x4F, false, 0x61}, {0x50, false, 0x62}, {0x51, false, 0x63}, {0x52, false, 0x60},
    {0x53, false, 0x6E}, {0x1C, true, 0x0D},
};

// The main block of each layout: scan code and virtual-key code.
using MainBlock = std::vector<std::pair<uint32_t, uint32_t>>;

const MainBlock kUsMain = {
    {0x29, 0xC0}, {0x02, 0x31}, {0x03, 0x32}, {0x04, 0x33}, {0x05, 0x34}, {0x06, 0x35}, {0x07, 0x36},
    {0x08, 0x37}, {0x09, 0x38}, {0x0A, 0x39}, {0x0B, 0x30}, {0x0C, 0xBD}, {0x0D, 0xBB},
    {0x10, 0x51}, {0x11, 0x57}, {0x12, 0x45}, {0x13, 0x52}, {0x14, 0x54}, {0x15, 0x59}, {0x16, 0x55},
    {0x17, 0x49}, {0x18, 0x4F}, {0x19, 0x50}, {0x1A, 0xDB}, {0x1B, 0xDD}, {0x2B, 0xDC},
    {0x1E, 0x41}, {0x1F, 0x53}, {0x20, 0x44}, {0x21, 0x46}, {0x22, 0x47}, {0x23, 0x48}, {0x24, 0x4A},
    {0x25, 0x4B}, {0x26, 0x4C}, {0x27, 0xBA}, {0x28, 0xDE},
    {0x2C, 0x5A}, {0x2D, 0x58}, {0x2E, 0x43}, {0x2F, 0x56}, {0x30, 0x42}, {0x31, 0x4E}, {0x32, 0x4D},
    {0x33, 0xBC}, {0x34, 0xBE}, {0x35, 0xBF},
};

// The US block with the keys that differ; `and` adds keys the US block lacks.
MainBlock Changed(std::map<uint32_t, uint32_t> changes, const MainBlock& more = {}) {
    MainBlock block = kUsMain;
    for (auto& [scan, vk] : block) {
        if (changes.count(scan)) vk = changes[scan];
    }
    block.insert(block.end(), more.begin(), more.end());
    return block;
}

// UK: ` VK_OEM_8, ' VK_OEM_3, # VK_OEM_7, \ (ISO key) VK_OEM_5.
const MainBlock kUkMain = Changed({{0x29, 0xDF}, {0x28, 0xC0}, {0x2B, 0xDE}}, {{0x56, 0xDC}});
// German QWERTZ: ^ VK_OEM_5, ß VK_OEM_4, ´ VK_OEM_6, Z and Y swapped, ü VK_OEM_1,
// + VK_OEM_PLUS, ö VK_OEM_3, ä VK_OEM_7, # VK_OEM_2, - VK_OEM_MINUS, < VK_OEM_102.
const MainBlock kDeMain = Changed({{0x29, 0xDC}, {0x0C, 0xDB}, {0x0D, 0xDD}, {0x15, 0x5A}, {0x1A, 0xBA},
                                   {0x1B, 0xBB}, {0x27, 0xC0}, {0x28, 0xDE}, {0x2B, 0xBF}, {0x2C, 0x59},
                                   {0x35, 0xBD}},
                                  {{0x56, 0xE2}});
// French AZERTY: ² VK_OEM_7, ) VK_OEM_4, = VK_OEM_PLUS, A Z Q W M moved, ^ VK_OEM_6,
// $ VK_OEM_1, ù VK_OEM_3, * VK_OEM_5, , VK_OEM_COMMA, ; VK_OEM_PERIOD, : VK_OEM_2,
// ! VK_OEM_8, < VK_OEM_102. No key gives VK_OEM_MINUS.
const MainBlock kFrMain = Changed({{0x29, 0xDE}, {0x0C, 0xDB}, {0x0D, 0xBB}, {0x10, 0x41}, {0x11, 0x5A},
                                   {0x1A, 0xDD}, {0x1B, 0xBA}, {0x1E, 0x51}, {0x27, 0x4D}, {0x28, 0xC0},
                                   {0x2B, 0xDC}, {0x2C, 0x57}, {0x32, 0xBC}, {0x33, 0xBE}, {0x34, 0xBF},
                                   {0x35, 0xDF}},
                                  {{0x56, 0xE2}});
// Spanish (kbdsp): º VK_OEM_5, ' VK_OEM_4, ¡ VK_OEM_6, ` VK_OEM_1, + VK_OEM_PLUS,
// ñ VK_OEM_3, ´ VK_OEM_7, ç VK_OEM_2, - VK_OEM_MINUS, < VK_OEM_102.
const MainBlock kEsMain = Changed({{0x29, 0xDC}, {0x0C, 0xDB}, {0x0D, 0xDD}, {0x1A, 0xBA}, {0x1B, 0xBB},
                                   {0x27, 0xC0}, {0x28, 0xDE}, {0x2B, 0xBF}, {0x35, 0xBD}},
                                  {{0x56, 0xE2}});
// Italian (kbdit): \ VK_OEM_5, ' VK_OEM_4, ì VK_OEM_6, è VK_OEM_1, + VK_OEM_PLUS,
// ò VK_OEM_3, à VK_OEM_7, ù VK_OEM_2, - VK_OEM_MINUS, < VK_OEM_102.
const MainBlock kItMain = Changed({{0x29, 0xDC}, {0x0C, 0xDB}, {0x0D, 0xDD}, {0x1A, 0xBA}, {0x1B, 0xBB},
                                   {0x27, 0xC0}, {0x28, 0xDE}, {0x2B, 0xBF}, {0x35, 0xBD}},
                                  {{0x56, 0xE2}});
// Nordic: Swedish and Finnish (kbdsw, kbdfi), Norwegian (kbdno) and Danish
// (kbdda) give the same codes by position: § VK_OEM_5, + VK_OEM_PLUS,
// ´ VK_OEM_4, å VK_OEM_6, ¨ VK_OEM_1, ö/ø/æ VK_OEM_3, ä/æ/ø VK_OEM_7,
// ' VK_OEM_2, - VK_OEM_MINUS, < VK_OEM_102.
const MainBlock kNordicMain = Changed({{0x29, 0xDC}, {0x0C, 0xBB}, {0x0D, 0xDB}, {0x1A, 0xDD}, {0x1B, 0xBA},
                                       {0x27, 0xC0}, {0x28, 0xDE}, {0x2B, 0xBF}, {0x35, 0xBD}},
                                      {{0x56, 0xE2}});
// Swiss German and Swiss French (kbdsg, kbdsf), QWERTZ: § VK_OEM_2, ' VK_OEM_4,
// ^ VK_OEM_6, Z and Y swapped, ü VK_OEM_1, ¨ VK_OEM_3, ö VK_OEM_7, ä VK_OEM_5,
// $ VK_OEM_8, - VK_OEM_MINUS, < VK_OEM_102.
const MainBlock kChMain = Changed({{0x29, 0xBF}, {0x0C, 0xDB}, {0x0D, 0xDD}, {0x15, 0x5A}, {0x1A, 0xBA},
                                   {0x1B, 0xC0}, {0x27, 0xDE}, {0x28, 0xDC}, {0x2B, 0xDF}, {0x2C, 0x59},
                                   {0x35, 0xBD}},
                                  {{0x56, 0xE2}});
// Turkish Q (kbdtuq): " VK_OEM_3, * VK_OEM_8, - VK_OEM_MINUS, ğ VK_OEM_4,
// ü VK_OEM_6, ş VK_OEM_1, i VK_OEM_7, , VK_OEM_COMMA (left of Enter), ö VK_OEM_2,
// ç VK_OEM_5, . VK_OEM_PERIOD, < VK_OEM_102; ı keeps VK_I.
const MainBlock kTrMain = Changed({{0x29, 0xC0}, {0x0C, 0xDF}, {0x0D, 0xBD}, {0x1A, 0xDB}, {0x1B, 0xDD},
                                   {0x27, 0xBA}, {0x28, 0xDE}, {0x2B, 0xBC}, {0x33, 0xBF}, {0x34, 0xDC},
                                   {0x35, 0xBE}},
                                  {{0x56, 0xE2}});
// Brazilian ABNT2 (kbdbr): ' VK_OEM_3, ´ VK_OEM_4, [ VK_OEM_6, ç VK_OEM_1,
// ~ VK_OEM_7, ] VK_OEM_5, ; VK_OEM_2, \ VK_OEM_102; its own two keys: / (scan
// 0x73) VK_ABNT_C1 and the keypad's second period (scan 0x7E) VK_ABNT_C2.
const MainBlock kBrMain = Changed({{0x29, 0xC0}, {0x1A, 0xDB}, {0x1B, 0xDD}, {0x27, 0xBA}, {0x28, 0xDE},
                                   {0x2B, 0xDC}, {0x35, 0xBF}},
                                  {{0x56, 0xE2}, {0x73, 0xC1}, {0x7E, 0xC2}});
// Japanese (106/109 keys): Hankaku/Zenkaku VK_OEM_AUTO, ^ VK_OEM_7, @ VK_OEM_3,
// [ VK_OEM_4, ] VK_OEM_6, ; VK_OEM_PLUS, : VK_OEM_1, Eisu (Caps Lock) VK_OEM_ATTN;
// Yen VK_OEM_5, Ro VK_OEM_102, Muhenkan VK_NONCONVERT, Henkan VK_CONVERT,
// Katakana/Hiragana VK_DBE_HIRAGANA.
const MainBlock kJpMain = Changed({{0x29, 0xF3}, {0x0D, 0xDE}, {0x1A, 0xC0}, {0x1B, 0xDB}, {0x2B, 0xDD},
                                   {0x27, 0xBB}, {0x28, 0xBA}},
                                  {{0x3A, 0xF0}, {0x7D, 0xDC}, {0x73, 0xE2}, {0x7B, 0x1D}, {0x79, 0x1C},
                                   {0x70, 0xF2}});
// Korean: the US block, Hanja VK_HANJA and Han/Yeong VK_HANGUL (release only).
const MainBlock kKrMain = Changed({}, {{0x71, 0x19}, {0x72, 0x15}});
// clang-format on

struct InputLayout {
    const char* name;
    const MainBlock* main;
    int32_t judged;   // the keyboard that goes with it
    bool altGr;       // right Alt comes with a fake left Ctrl
    int32_t picture() const { return keymap::PictureOf(judged); }
};
const InputLayout kInputLayouts[] = {
    {"US", &kUsMain, keymap::kLayoutUs, false},        {"UK", &kUkMain, keymap::kLayoutUk, true},
    {"German", &kDeMain, keymap::kLayoutUk, true},     {"French", &kFrMain, keymap::kLayoutUk, true},
    {"Japanese", &kJpMain, keymap::kLayoutJp, false},  {"Korean", &kKrMain, keymap::kLayoutKr, false},
    {"Spanish", &kEsMain, keymap::kLayoutUk, true},    {"Italian", &kItMain, keymap::kLayoutUk, true},
    {"Nordic", &kNordicMain, keymap::kLayoutUk, true}, {"Swiss", &kChMain, keymap::kLayoutUk, true},
    {"Turkish Q", &kTrMain, keymap::kLayoutUk, true},  {"Brazilian ABNT2", &kBrMain, keymap::kLayoutBr, true},
};
// Full size keys of each keyboard above, in the same order.
constexpr int kFullKeys[] = {104, 105, 105, 105, 109, 106, 105, 105, 105, 105, 105, 107};

// The virtual-key code the layout gives the key at this place.
uint32_t VkAt(const InputLayout& layout, const Place& place) {
    if (!place.ext) {
        for (const auto& [scan, vk] : *layout.main) {
            if (scan == place.scan) return vk;
        }
    }
    for (const Code& c : kCommonCodes) {
        if (c.scan == place.scan && c.ext == place.ext) return c.vk;
    }
    return 0;
}

// The keys of the keyboard that goes with the layout: the full size keys of
// its picture.
std::vector<Place> KeyboardKeys(const InputLayout& layout) {
    const KeySet keys = ProfileKeys(KeyProfileKind::kFull, layout.judged);
    std::vector<Place> places;
    for (const Place& p : kPlaces) {
        if (keys.Has(p.key)) places.push_back(p);
    }
    return places;
}

class InputLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(keymap::KeyTable, 0, sizeof keymap::KeyTable);
        keymap::InitKeyTable(0);
        keymap::HideKeysAbsentFromUs();
    }
};

TEST_F(InputLayoutsTest, TheTablesHaveEveryKeyOfEachKeyboard) {
    int n = 0;
    for (const InputLayout& layout : kInputLayouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<Place> keys = KeyboardKeys(layout);
        EXPECT_EQ(static_cast<int>(keys.size()), kFullKeys[n++]);
        // One code per key of the main block, no two keys with one code.
        std::map<uint32_t, int> byCode;
        for (const Place& p : keys) {
            const uint32_t vk = VkAt(layout, p);
            EXPECT_NE(vk, 0u) << p.key;
            if (!p.ext) {
                EXPECT_TRUE(byCode.emplace(vk, p.key).second) << p.key << " vk " << vk;
            }
        }
    }
    // On AZERTY no key gives VK_OEM_MINUS, and one gives VK_OEM_8.
    int minus = 0, oem8 = 0;
    for (const Place& p : KeyboardKeys(kInputLayouts[3])) {
        minus += VkAt(kInputLayouts[3], p) == 0xBD ? 1 : 0;
        oem8 += VkAt(kInputLayouts[3], p) == 0xDF ? 1 : 0;
    }
    EXPECT_EQ(minus, 0);
    EXPECT_EQ(oem8, 1);
}

TEST_F(InputLayoutsTest, EveryKeyMarksItsOwnKeyOnEveryLayout) {
    for (const InputLayout& layout : kInputLayouts) {
        SCOPED_TRACE(layout.name);
        // The search by virtual-key code alone finds every key under the US
        // layout only: the others move keys' codes.
        int byCode = 0, keys = 0;
        for (const Place& p : KeyboardKeys(layout)) {
            const uint32_t vk = VkAt(layout, p);
            ++keys;
            byCode += FindKeyIndex(NormalizeKeyCode(vk, p.ext ? kExt : 0u), p.scan) == p.key ? 1 : 0;
            for (uint32_t flags : {0u, kUp}) {
                const uint32_t f = flags | (p.ext ? kExt : 0u);
                EXPECT_EQ(FindKey(vk, p.scan, f), p.key)
                    << keymap::KeyName(p.key) << " vk " << vk << " scan " << p.scan << " flags " << f;
                const HookDecision d = DecideHookCall(0, flags != 0 ? MessageKind::KeyUp : MessageKind::KeyDown,
                                                      {vk, p.scan, f}, {}, layout.picture());
                EXPECT_EQ(d.keyIndex, p.key) << keymap::KeyName(p.key);
            }
        }
        EXPECT_EQ(byCode == keys, layout.judged == keymap::kLayoutUs && layout.main == &kUsMain) << byCode;
    }
}

TEST_F(InputLayoutsTest, KeysWhoseScanCodeIsMissingOrSharedKeepTheirCodes) {
    struct Case {
        const char* what;
        uint32_t vk, scan, flags;
        int key;
    };
    const Case cases[] = {
        {"Print Screen", 0x2C, 0x37, kExt, 121},
        {"keypad asterisk, same scan code", 0x6A, 0x37, 0, 86},
        {"Pause", 0x13, 0x45, 0, 123},
        {"Num Lock, same scan code, extended", 0x90, 0x45, kExt, 84},
        {"Num Lock reported without the flag", 0x90, 0x45, 0, 84},
        {"a media key with scan code 0", 0xB3, 0x00, kExt, 112},
        {"a media key with its own scan code", 0xA6, 0x6A, kExt, 101},
        {"Han/Yeong with scan code 0 (vk 255)", 0xFF, 0x00, 0, 125},
        {"A with scan code 0: by its code", 0x41, 0x00, 0, 42},
        {"keypad 5, Num Lock off", 0x0C, 0x4C, 0, 93},
        {"keypad 5's second code", 0x0C, 0x4C, kExt, 120},
        {"the fake left Ctrl of AltGr is no key", 0xA2, 0x21D, 0, 135},
        {"Ctrl+Pause (Break) is no key", 0x03, 0x46, kExt, 135},
        {"Alt+Print Screen is no key", 0x2C, 0x54, 0, 135},
        {"F13 is no key", 0x7C, 0x64, 0, 135},
        {"a scan code beyond the table", 0x41, 0x1E + 0x10000, 0, 135},
        {"right Shift reported extended: by its code", 0xA1, 0x36, kExt, 66},
    };
    for (const Case& c : cases) EXPECT_EQ(FindKey(c.vk, c.scan, c.flags), c.key) << c.what;
    // Each position names one key, and each key found by position sits there.
    for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
        const uint32_t position = keymap::PositionOfKey(key);
        if (position == 0) continue;
        EXPECT_EQ(keymap::KeyAtPosition(position & 0xFF, (position & keymap::kExtendedPosition) != 0), key) << key;
    }
}

// The orders a keyboard's keys may come in: as the table lists them, the
// other way round, and with the keys that several layouts share (the key
// left of Z, Ro's place, the keypad's second period) first or last.
enum class Order { kTable, kReversed, kSharedFirst, kSharedLast };
constexpr Order kOrders[] = {Order::kTable, Order::kReversed, Order::kSharedFirst, Order::kSharedLast};

std::vector<Place> InOrder(std::vector<Place> places, Order order) {
    const auto shared = [](const Place& p) {
        return p.key == keymap::kKeyIsoExtra || p.key == keymap::kKeyRo || p.key == keymap::kKeyAbnt2KeypadPeriod;
    };
    if (order == Order::kReversed) std::reverse(places.begin(), places.end());
    if (order == Order::kSharedFirst) std::stable_partition(places.begin(), places.end(), shared);
    if (order == Order::kSharedLast) {
        std::stable_partition(places.begin(), places.end(), [&](const Place& p) { return !shared(p); });
    }
    return places;
}

// One keyboard under its input layout, in the Taplore window with the key
// timing and a profile, each key pressed and released once.
struct Bench {
    fakes::RecordingKeyboardHost host;
    KeyboardTester tester{host};
    KeyTiming timing;
    KeyProfile profile;
    int64_t at = 0;

    explicit Bench(int32_t unitLayout) {
        profile.unitLayout = unitLayout;
        host.Bind(&tester.fields());
        tester.AttachTiming(&timing);
        tester.AttachProfile(&profile);
        tester.Initialize(0);
    }
    void Type(const InputLayout& layout, const std::vector<Place>& places) {
        for (const Place& p : places) {
            const uint32_t vk = VkAt(layout, p), ext = p.ext ? kExt : 0u;
            // Right Alt under a layout with AltGr comes after a left Ctrl
            // that the system makes up, with scan code 0x21D.
            if (layout.altGr && p.key == 72) tester.OnKeyboardHook(0, 256, 0xA2, 0x21D, 0, at += 100);
            if (!keymap::SendsOnlyRelease(p.key)) tester.OnKeyboardHook(0, 256, vk, p.scan, ext, at += 100);
            tester.OnKeyboardHook(0, 257, vk, p.scan, ext | kUp, at += 50);
            if (layout.altGr && p.key == 72) tester.OnKeyboardHook(0, 257, 0xA2, 0x21D, kUp, at += 1);
        }
    }
    int32_t shown() const { return tester.fields().layoutIndex; }
    std::string Report() const { return BuildKeyReport(timing, shown(), profile, "", unit_verdict::LocalTime{}, 0); }
};

// A healthy keyboard, every key pressed and released once under its layout,
// gives PASS with all of its keys, in any order; the picture shows the
// keyboard's layout (BR: the UK picture) whether the unit's layout follows
// the keys or is set.
TEST_F(InputLayoutsTest, AHealthyKeyboardPassesOnItsLayoutInAnyOrder) {
    int n = 0;
    for (const InputLayout& layout : kInputLayouts) {
        for (bool set : {false, true}) {
            for (Order order : kOrders) {
                SCOPED_TRACE(std::string(layout.name) + (set ? ", layout set" : ", layout followed") + ", order " +
                             std::to_string(static_cast<int>(order)));
                Bench bench(set ? layout.judged : kLayoutFollowKeys);
                bench.Type(layout, InOrder(KeyboardKeys(layout), order));
                for (const Place& p : KeyboardKeys(layout)) EXPECT_TRUE(bench.timing.Tested(p.key)) << p.key;
                EXPECT_EQ(bench.shown(), layout.picture());
                const KeyUnitTally tally = TallyUnit(bench.timing);
                EXPECT_EQ(bench.profile.JudgedLayout(bench.shown(), tally.tested), layout.judged);
                const ProfileOutcome outcome = JudgeUnit(tally, bench.profile.Keys(bench.shown(), tally.tested));
                EXPECT_EQ(outcome.tested, kFullKeys[n]);
                EXPECT_EQ(outcome.total, kFullKeys[n]);
                EXPECT_EQ(outcome.verdict.Text(), "PASS");
                // The main window counts every key of the board, those no picture draws too.
                EXPECT_EQ(bench.tester.testedCount(), kFullKeys[n]);
                const std::string judged = std::string("\r\nJudged layout: ") + keymap::LayoutName(layout.judged) +
                                           (set ? " (set)" : " (followed)") + "\r\n";
                EXPECT_NE(bench.Report().find(judged), std::string::npos) << bench.Report();
                // The keys no picture draws are rows of the report by their BR names.
                for (const char* row : {"\r\nABNT2 Slash,1,0,", "\r\nABNT2 Numpad Period,1,0,"}) {
                    EXPECT_EQ(bench.Report().find(row) != std::string::npos, layout.judged == keymap::kLayoutBr) << row;
                }
            }
        }
        ++n;
    }
}

// A keyboard with a dead key, its layout followed: the unit fails and the
// report names the key, by the legends of the picture shown (BR's own keys by
// their BR names).
TEST_F(InputLayoutsTest, AKeyboardWithADeadKeyFailsAndNamesIt) {
    const struct {
        const char* layout;
        uint32_t deadScan;
        const char* untested;
        const char* offPicture = "";
    } cases[] = {
        {"US", 0x1A, "Left Bracket"},         {"UK", 0x2B, "Hash"},
        {"German", 0x0C, "Minus"},            {"French", 0x10, "Q"},
        {"Spanish", 0x27, "Semicolon"},       {"Italian", 0x28, "Apostrophe"},
        {"Nordic", 0x1A, "Left Bracket"},     {"Swiss", 0x15, "Y"},
        {"Turkish Q", 0x33, "Comma"},         {"Japanese", 0x2B, "Right Bracket"},
        {"Korean", 0x39, "Space"},            {"Brazilian ABNT2", 0x56, "Backslash"},
        {"Brazilian ABNT2", 0x73, "ABNT2 Slash", "Not on the picture: ABNT2 Slash"},
        {"Brazilian ABNT2", 0x7E, "ABNT2 Numpad Period", "Not on the picture: ABNT2 Numpad Period"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ", dead scan " + std::to_string(c.deadScan));
        const InputLayout* layout = nullptr;
        for (const InputLayout& l : kInputLayouts) {
            if (std::string(l.name) == c.layout) layout = &l;
        }
        ASSERT_NE(layout, nullptr);
        std::vector<Place> places = KeyboardKeys(*layout);
        const std::size_t before = places.size();
        std::erase_if(places, [&](const Place& p) { return !p.ext && p.scan == c.deadScan; });
        ASSERT_EQ(places.size(), before - 1);
        Bench bench(kLayoutFollowKeys);
        bench.Type(*layout, places);
        const std::string report = bench.Report();
        EXPECT_NE(report.find("\r\nUntested keys: " + std::string(c.untested) + "\r\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\r\nVerdict: FAIL (1 key untested)\r\n"), std::string::npos) << report;
        EXPECT_NE(report.find(std::string("\r\nJudged layout: ") + keymap::LayoutName(layout->judged) + " (followed)"),
                  std::string::npos) << report;
        // The Key timing window lists beside the verdict the untested keys the picture cannot show.
        const KeyUnitTally tally = TallyUnit(bench.timing);
        const ProfileOutcome outcome = JudgeUnit(tally, bench.profile.Keys(bench.shown(), tally.tested));
        const int32_t naming = KeyNameLayout(bench.shown(), bench.profile.JudgedLayout(bench.shown(), tally.tested));
        EXPECT_EQ(UntestedOffThePicture(outcome.untested, bench.shown(), naming), c.offPicture);
    }
}

// A UK keyboard whose ISO key (next to Left Shift) is dead: the keys never
// switch the picture to UK. Followed, the unit is judged as US and passes;
// set to UK, it fails and the report names the key by its UK legend.
TEST_F(InputLayoutsTest, ADeadIsoKeyFailsOnlyWhenTheLayoutIsSet) {
    for (bool set : {false, true}) {
        SCOPED_TRACE(set ? "set" : "followed");
        Bench bench(set ? keymap::kLayoutUk : kLayoutFollowKeys);
        std::vector<Place> places = KeyboardKeys(kInputLayouts[1]);
        std::erase_if(places, [](const Place& p) { return p.key == keymap::kKeyIsoExtra; });
        bench.Type(kInputLayouts[1], places);
        EXPECT_EQ(bench.shown(), set ? keymap::kLayoutUk : keymap::kLayoutUs);
        const std::string report = bench.Report();
        if (set) {
            EXPECT_NE(report.find("\r\nKeys tested: 104 of 105\r\nUntested keys: Backslash\r\n"), std::string::npos)
                << report;
            EXPECT_NE(report.find("\r\nVerdict: FAIL (1 key untested)\r\n"), std::string::npos);
            EXPECT_NE(report.find("\r\nJudged layout: UK (set)\r\n"), std::string::npos);
        } else {
            EXPECT_NE(report.find("\r\nKeys tested: 104 of 104\r\n"), std::string::npos) << report;
            EXPECT_NE(report.find("\r\nJudged layout: US (followed)\r\n"), std::string::npos);
        }
    }
}

// Shifts the keyboard makes up. A keyboard wraps Print Screen, keypad slash
// and the navigation keys in shifts of its own, with the extended prefix, so
// that the system sees the key as it would unshifted: with Num Lock on (and
// always for Print Screen) E0 2A before the key and E0 AA after it; with a
// shift held, that shift's E0 AA / E0 B6 before the key and E0 2A / E0 36
// after it. Windows does the same for keypad keys with Num Lock on and Shift
// held. Which virtual-key code a low-level hook gets for them: the hook is
// handed the code of the shift whose scan code it carries, VK_LSHIFT or
// VK_RSHIFT, with scan code 0x2A or 0x36 and LLKHF_EXTENDED (the prefix
// shows only as that flag), which is what the traces of such keyboards show
// and what the sequences below send. The layouts' tables have no entry of
// their own for the prefixed 0x2A and 0x36, and Raw Input reports the same
// events with no code (0xFF); so the filter decides by the scan code and
// the flag alone, and one case sends 0xFF. A real Right Shift that a driver
// reports with the extended flag is still Right Shift.
struct Stroke {
    bool down;
    uint32_t vk, scan;
    bool ext;
    bool fake;  // expected: a made-up shift
};
constexpr Stroke LsDown{true, 0xA0, 0x2A, false, false}, LsUp{false, 0xA0, 0x2A, false, false};
constexpr Stroke RsDown{true, 0xA1, 0x36, false, false}, RsUp{false, 0xA1, 0x36, false, false};
constexpr Stroke FakeLsDown{true, 0xA0, 0x2A, true, true}, FakeLsUp{false, 0xA0, 0x2A, true, true};
constexpr Stroke FakeRsDown{true, 0xA1, 0x36, true, true}, FakeRsUp{false, 0xA1, 0x36, true, true};
constexpr Stroke Down(uint32_t vk, uint32_t scan, bool ext) { return {true, vk, scan, ext, false}; }
constexpr Stroke Up(uint32_t vk, uint32_t scan, bool ext) { return {false, vk, scan, ext, false}; }

TEST_F(InputLayoutsTest, ShiftsTheKeyboardMakesUpAreNobodysKey) {
    constexpr int kLShift = 54, kRShift = 66, kPrtSc = 121, kHome = 76, kInsert = 75, kUpArrow = 80, kLeft = 81,
                  kKpSlash = 85, kKp7 = 88, kKp1 = 95, kA = 42, kEnd = 79;
    const struct {
        const char* what;
        std::vector<Stroke> strokes;
        std::vector<int> tested;
    } cases[] = {
        {"Print Screen", {FakeLsDown, Down(0x2C, 0x37, true), Up(0x2C, 0x37, true), FakeLsUp}, {kPrtSc}},
        {"Print Screen with Left Shift", {LsDown, Down(0x2C, 0x37, true), Up(0x2C, 0x37, true), LsUp},
         {kLShift, kPrtSc}},
        {"Home, Num Lock on", {FakeLsDown, Down(0x24, 0x47, true), Up(0x24, 0x47, true), FakeLsUp}, {kHome}},
        {"Home, Num Lock off", {Down(0x24, 0x47, true), Up(0x24, 0x47, true)}, {kHome}},
        {"Home with Left Shift",
         {LsDown, FakeLsUp, Down(0x24, 0x47, true), Up(0x24, 0x47, true), FakeLsDown, LsUp}, {kLShift, kHome}},
        {"Insert with Left Shift, Num Lock on",
         {LsDown, FakeLsUp, Down(0x2D, 0x52, true), Up(0x2D, 0x52, true), FakeLsDown, LsUp}, {kLShift, kInsert}},
        {"Up with Right Shift, Num Lock on",
         {RsDown, FakeRsUp, Down(0x26, 0x48, true), Up(0x26, 0x48, true), FakeRsDown, RsUp}, {kRShift, kUpArrow}},
        {"Left with both shifts",
         {LsDown, RsDown, FakeLsUp, FakeRsUp, Down(0x25, 0x4B, true), Up(0x25, 0x4B, true), FakeRsDown, FakeLsDown,
          RsUp, LsUp},
         {kLShift, kRShift, kLeft}},
        {"End held with Right Shift, repeating",
         {RsDown, FakeRsUp, Down(0x23, 0x4F, true), Down(0x23, 0x4F, true), Up(0x23, 0x4F, true), FakeRsDown, RsUp},
         {kRShift, kEnd}},
        {"keypad slash with Left Shift",
         {LsDown, FakeLsUp, Down(0x6F, 0x35, true), Up(0x6F, 0x35, true), FakeLsDown, LsUp}, {kLShift, kKpSlash}},
        {"keypad 7 with Left Shift, Num Lock on",
         {LsDown, FakeLsUp, Down(0x24, 0x47, false), Up(0x24, 0x47, false), FakeLsDown, LsUp}, {kLShift, kKp7}},
        {"keypad 1 with Right Shift, Num Lock on",
         {RsDown, FakeRsUp, Down(0x23, 0x4F, false), Up(0x23, 0x4F, false), FakeRsDown, RsUp}, {kRShift, kKp1}},
        {"made-up shifts without a virtual-key code",
         {{true, 0xFF, 0x2A, true, true}, Down(0x24, 0x47, true), Up(0x24, 0x47, true), {false, 0xFF, 0x2A, true, true}},
         {kHome}},
        {"Right Shift reported extended",
         {Down(0xA1, 0x36, true), Down(0x41, 0x1E, false), Up(0x41, 0x1E, false), Up(0xA1, 0x36, true)},
         {kA, kRShift}},
        {"Right Shift reported extended, around Home",
         {Down(0xA1, 0x36, true), Up(0xA1, 0x36, true), Down(0x24, 0x47, true), Up(0x24, 0x47, true), FakeRsDown,
          FakeRsUp},
         {kRShift, kHome}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeShiftFilter filter;
        Bench bench(kLayoutFollowKeys);
        for (const Stroke& k : c.strokes) {
            const KeyEvent event{k.vk, k.scan, k.ext ? kExt : 0u};
            EXPECT_EQ(filter.IsFake(k.down ? MessageKind::KeyDown : MessageKind::KeyUp, event), k.fake)
                << (k.down ? "down" : "up") << " scan " << k.scan << (k.ext ? " extended" : "");
            const uint32_t flags = (k.ext ? kExt : 0u) | (k.down ? 0u : kUp);
            EXPECT_EQ(bench.tester.OnKeyboardHook(0, k.down ? 256 : 257, k.vk, k.scan, flags, bench.at += 40),
                      Verdict::Swallow);
        }
        std::vector<int> tested;
        for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
            if (bench.timing.Tested(key)) tested.push_back(key);
            EXPECT_LE(bench.timing.Row(key, bench.at).presses, 1u) << key;
        }
        EXPECT_EQ(tested, c.tested);
        EXPECT_EQ(bench.tester.testedCount(), static_cast<int>(c.tested.size()));
        EXPECT_EQ(bench.timing.totalPhantomReleases(), 0u);
        EXPECT_EQ(bench.timing.heldNow(), 0);
    }
}

}  // namespace
}  // namespace keyboard_tester
