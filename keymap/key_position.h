// Where a key is on the keyboard. The keyboard sends a key's scan code, with
// the extended prefix for the keys that have one, whatever input layout the
// system uses; the virtual-key code is the input layout's choice (the UK
// layout gives the `#` key VK_OEM_7, AZERTY gives the key right of M
// VK_OEM_8). So a key is found by its position first. Keys whose scan code
// is missing or shared keep the search by virtual-key code: the media row
// (scan code 0 under some systems), Print Screen (Alt+Print Screen sends
// another code) and Pause (it shares Num Lock's scan code). Portable.
#pragma once

#include <cstdint>

#include "key_table.h"

namespace keymap {

// A position: the scan code, plus 0x100 when the extended flag is set.
inline constexpr uint32_t kExtendedPosition = 0x100;
inline constexpr uint32_t Position(uint32_t scanCode, bool extended) {
    return scanCode | (extended ? kExtendedPosition : 0u);
}

// The key at this position (a record 0..130, or the ABNT2 keypad's second
// period, which no record holds), or kKeyNotFound for a position
// that belongs to no key found by position (scan code 0, the media row,
// Print Screen, Pause, codes of no key in the table).
int KeyAtPosition(uint32_t scanCode, bool extended);

// The position of key record `keyIndex`; 0 for the keys that are found by
// their virtual-key code (and for records that are no key).
uint32_t PositionOfKey(int keyIndex);

}  // namespace keymap
