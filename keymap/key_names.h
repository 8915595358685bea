// English names of the key records 0..130, the same on every machine and in
// every locale, so that reports can be compared and parsed. No name holds a
// comma.
#pragma once

namespace keymap {

inline constexpr int kNamedKeyCount = 131;  // key records 0..130

// The name of key record `keyIndex`; "" for any other index.
const char* KeyName(int keyIndex);

}  // namespace keymap
