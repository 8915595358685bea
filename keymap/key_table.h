// The keyboard tester's model of the keyboard: 135 key records, addressed by
// key index. Portable: no platform headers.
#pragma once

#include <cstdint>

namespace keymap {

struct KeyRecord {
    int32_t left;      // x of the key's rectangle on the picture sheet
    int32_t top;       // y of the rectangle in the idle band
    int32_t width;     // 0 with height 0: the key is absent from the layout
    int32_t height;
    uint16_t vk;       // virtual-key code as the search compares it
    uint16_t scan;     // scan code without the extended prefix
    uint16_t altScan;  // second accepted scan code; media row only
    uint8_t tested;    // 0 or 1
    int32_t soundId;   // WAVE resource 137..209
};

inline constexpr int kKeyCount = 135;
// Key index of an event whose key is not in the table.
inline constexpr int kKeyNotFound = 135;
// Key indices with a role of their own.
inline constexpr int kKeyEnter = 53;
inline constexpr int kKeyIsoExtra = 55;
inline constexpr int kKeyLeftCtrl = 67;
inline constexpr int kKeySpace = 70;
inline constexpr int kKeyKeypad5 = 93;
inline constexpr int kKeyKeypadEnter = 100;
inline constexpr int kKeyKeypad5Clear = 120;
inline constexpr int kKeyHanja = 124;
inline constexpr int kKeyHanYeong = 125;
inline constexpr int kKeyFirstJp = 126;
inline constexpr int kKeyLastJp = 130;
// Ro on a JP keyboard; on a Brazilian ABNT2 keyboard the same position (scan
// 0x73, right of the slash key) carries `/?`.
inline constexpr int kKeyRo = 129;
// The keys that only a JP keyboard has: Yen, Henkan, Muhenkan, Katakana/Hiragana.
inline constexpr bool IsJpOnlyKey(int key) { return key >= kKeyFirstJp && key <= kKeyLastJp && key != kKeyRo; }
inline constexpr int kKeyLastKey = 130;  // the paint handler visits 0..130
inline constexpr int kLampNum = 131;
inline constexpr int kLampCaps = 132;
inline constexpr int kLampScroll = 133;
inline constexpr int kKeyEnterSecond = 134;
// A key that no record of the table holds: the second period of the ABNT2
// keypad (scan 0x7E). It has no rectangle on any picture and no record; it is
// found by its position, counted, named and judged like the table's keys.
inline constexpr int kKeyAbnt2KeypadPeriod = 136;
// Every key index: records 0..130, then the keys beyond the table.
inline constexpr int kLastKeyIndex = kKeyAbnt2KeypadPeriod;
inline constexpr bool IsBeyondTable(int key) { return key == kKeyAbnt2KeypadPeriod; }
inline constexpr bool IsKey(int key) { return (key >= 0 && key <= kKeyLastKey) || IsBeyondTable(key); }

// The key a record belongs to: keypad 5 under its second code is keypad 5,
// Enter's second rectangle is Enter; every other record is a key of its own.
// A key is counted, named and judged once, under this index.
inline constexpr int KeyOf(int record) {
    if (record == kKeyKeypad5Clear) return kKeyKeypad5;
    if (record == kKeyEnterSecond) return kKeyEnter;
    return record;
}

// The two KR keys send only a release, no press: that release is their
// keystroke.
inline constexpr bool SendsOnlyRelease(int key) { return key == kKeyHanja || key == kKeyHanYeong; }

inline constexpr int kFirstSoundId = 137;
inline constexpr int kSoundCount = 73;  // ids 137..209

// The one process-wide table; zero at process start.
extern KeyRecord KeyTable[kKeyCount];

// The generator behind the sound assignment: s = s * 214013 + 2531011 (mod 2^32),
// each draw yields (s >> 16) & 0x7FFF.
class SoundGenerator {
public:
    explicit SoundGenerator(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFFu;
    }

private:
    uint32_t state_;
};

// Seconds since 1970-01-01 UTC as an unsigned 32-bit value.
uint32_t CurrentTimeSeed();

// Fills every record: codes and geometry of the initial table, and one drawn
// sound per record. Leaves the tested flags alone.
void InitKeyTable(uint32_t seed);
inline void InitKeyTable() { InitKeyTable(CurrentTimeSeed()); }

// Window initialisation's hiding step: the US picture has no ISO extra key and
// none of the KR and JP keys, so their rectangles become empty.
void HideKeysAbsentFromUs();

// The record as InitKeyTable leaves it, without the sound.
const KeyRecord& InitialKeyRecord(int index);

}  // namespace keymap
