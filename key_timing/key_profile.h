// Key profiles: the set of keys a unit must have, which "Keys tested: X of N",
// the untested keys and the verdict count. Portable.
//
// - Full size (the default): the selected layout's picture without its media
//   row (key records 101..118): US 104, UK 105, KR 106, JP 109 keys.
// - Full size with media keys: every key of the picture: US 122, UK 123,
//   KR 124, JP 127.
// - Tenkeyless: Full size without the numeric keypad (Num Lock to Numpad
//   Enter, records 84..100): US 87, UK 88, KR 89, JP 92.
// - Custom: a text file of English key names (keymap/key_names.cpp), one a
//   line; `#` starts a comment, blank lines are passed over.
// Keypad 5 is one key, whichever of its two codes it sends: record 120
// ("Numpad Clear") is never a member of its own, it counts as record 93.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "key_timing.h"
#include "ledger.h"
#include "verdict.h"

namespace keyboard_tester {

enum class KeyProfileKind { kFull, kMedia, kTenkeyless, kCustom };

// The media row above the function keys, and the numeric keypad.
bool IsMediaRowKey(int keyIndex);
bool IsNumericKeypadKey(int keyIndex);

// The keys of a built-in profile on layout L's picture (kCustom: none).
KeySet ProfileKeys(KeyProfileKind kind, int32_t layout);
int KeyCount(const KeySet& keys);

// English name for the report's `Profile:` line and the ledger:
// "Full size", "Full size with media keys", "Tenkeyless", "Custom".
const char* ProfileName(KeyProfileKind kind);

// A custom profile file's text (UTF-8, a byte order mark and CR LF or LF line
// ends accepted). Names are matched without regard to letter case; a name
// given twice counts once. `error` names the first bad line:
// "line 7: unknown key name \"Fn\"", or says that the file names no key.
struct CustomProfile {
    KeySet keys;
    int count = 0;
    std::string error;
    int errorLine = 0;  // 0 when the error is not on one line
    bool ok() const { return error.empty(); }
};
CustomProfile ParseCustomProfile(std::string_view text);

// "Learn from this unit": a custom profile file holding `tested`, one name a
// line in key-table order after a comment line, lines ending in CR LF.
std::string LearnedProfileText(const KeySet& tested);

// `/keys full|media|tkl|<file>` on Taplore's command line. A value other than
// the three words is a profile file's path (".\full" for a file named full).
struct KeysOption {
    bool given = false;
    KeyProfileKind kind = KeyProfileKind::kFull;
    std::wstring path;  // kCustom
    std::wstring error;
};
KeysOption ParseKeysOption(const std::vector<std::wstring>& args);

// The verdict over a profile: every key of the profile tested, no key
// chattered (a chattering key outside the profile too) and no phantom
// release. Reasons in this order: "K keys untested", "K keys chatter",
// "K phantom releases".
unit_verdict::Verdict KeyVerdict(int untestedKeys, int chatteringKeys, uint64_t phantomReleases);

// Taplore's counts in the ledger, after the common columns: Keys tested,
// Keys in profile, Chattering keys, Phantom releases.
std::vector<unit_verdict::LedgerCount> KeyLedgerCounts(int testedKeys, int profileKeys, int chatteringKeys,
                                                       uint64_t phantomReleases);

}  // namespace keyboard_tester
