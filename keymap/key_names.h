// English names of the key records 0..130 and of the keys beyond the table,
// the same on every machine and in
// every locale, so that reports can be compared and parsed. No name holds a
// comma.
//
// The table's names are those of the US legends, and custom profile files use
// them. Where a layout's keyboard has other legends on a key, the report and
// the window name the key by them (UK: the key of scan code 43 is "Hash" and
// the ISO extra key "Backslash"; JP: "Caret", "At", "Colon"...).
#pragma once

#include <cstdint>

namespace keymap {

inline constexpr int kNamedKeyCount = 131;  // key records 0..130

// The name of key `keyIndex` (a record 0..130, or a key beyond the table);
// "" for any other index.
const char* KeyName(int keyIndex);

// The name of key record `keyIndex` by the legends of layout L's keyboard;
// the table's name where they agree, and for a layout outside 0..4.
const char* KeyName(int keyIndex, int32_t layout);

// The names that differ from the table's, by layout.
struct LayoutKeyName {
    int32_t layout;
    int keyIndex;
    const char* name;
};
inline constexpr int kLayoutKeyNameCount = 11;
extern const LayoutKeyName kLayoutKeyNames[kLayoutKeyNameCount];

}  // namespace keymap
