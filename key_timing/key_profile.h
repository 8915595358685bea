// Key profiles: the set of keys a unit must have, which "Keys tested: X of N",
// the untested keys and the verdict count. Portable.
//
// - Full size (the default): the selected layout's picture without its media
//   row (key records 101..118): US 104, UK 105, KR 106, JP 109 keys; BR, the
//   UK picture with the two ABNT2 keys, 107.
// - Full size with media keys: every key of the picture: US 122, UK 123,
//   KR 124, JP 127.
// - Tenkeyless: Full size without the numeric keypad (Num Lock to Numpad
//   Enter, records 84..100): US 87, UK 88, KR 89, JP 92.
// - Custom: a text file of English key names (keymap/key_names.cpp), one a
//   line; `#` starts a comment, blank lines are passed over.
// Keypad 5 is one key, whichever of its two codes it sends: record 120
// ("Numpad Clear") is never a member of its own (keymap::KeyOf).
//
// The layout a unit is judged on is set (`/layout`, the Key timing window's
// Layout box) or follows the picture, which the keys switch (the ISO extra
// key selects UK, the KR and JP keys their layouts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "key_rate.h"
#include "key_timing.h"
#include "ledger.h"
#include "verdict.h"

namespace keyboard_tester {

enum class KeyProfileKind { kFull, kMedia, kTenkeyless, kCustom };

// The media row above the function keys, and the numeric keypad (with the
// ABNT2 keypad's second period).
bool IsMediaRowKey(int keyIndex);
bool IsNumericKeypadKey(int keyIndex);

// The keys of a built-in profile on layout L's picture (kCustom: none), and
// whether one key record is among them (keypad 5's second code and Enter's
// second rectangle go with their keys).
KeySet ProfileKeys(KeyProfileKind kind, int32_t layout);
bool InProfile(KeyProfileKind kind, int32_t layout, int key);
int KeyCount(const KeySet& keys);

// English name for the report's `Profile:` line and the ledger:
// "Full size", "Full size with media keys", "Tenkeyless", "Custom".
const char* ProfileName(KeyProfileKind kind);

// A custom profile file's text (UTF-8, a byte order mark and CR LF or LF line
// ends accepted), read on judged layout `layout`. Names are matched without
// regard to letter case; a name given twice counts once. The names are the
// key table's (keymap::KeyName) and the legend names of the layout's keyboard
// ("Hash" on UK, "Caret" on JP); another layout's legend name is read too
// where no key of the table bears it. A name that means two keys on the
// layout (UK "Backslash": the table's key of scan code 43 and the UK key
// left of Z) is refused, naming both; "<table name> (key table)" always
// means the table's key alone. `error` names the first bad line:
// "line 7: unknown key name \"Fn\"", or says that the file names no key.
struct CustomProfile {
    KeySet keys;
    int count = 0;
    std::string error;
    int errorLine = 0;  // 0 when the error is not on one line
    bool ok() const { return error.empty(); }
};
CustomProfile ParseCustomProfile(std::string_view text, int32_t layout = 0);

// The name of `key` that means it alone on `layout`: its legend there, else
// its table name, else "<table name> (key table)".
std::string UniqueKeyName(int key, int32_t layout);
// The name a profile file gives `key`: one that means it alone on every
// layout (the table's name, or "<table name> (key table)").
std::string ProfileKeyName(int key);

// "Learn from this unit": a custom profile file holding `tested`, one name a
// line in key-table order after a comment line, lines ending in CR LF. It
// reads back as the same keys on every layout.
std::string LearnedProfileText(const KeySet& tested);

// The unit's layout: one of keymap's five judged layouts, or following the keys.
inline constexpr int32_t kLayoutFollowKeys = -1;

// The layout a unit's keys show, whatever order they came in: JP when a key
// only JP has is tested (Yen, Henkan, Muhenkan, Katakana/Hiragana), else KR
// for a KR key, else BR for an ABNT2 key (scan 0x73 or 0x7E), else UK for the
// key left of Z, else the picture `shown`.
int32_t FollowedLayout(const KeySet& tested, int32_t shown);

// "US (set)", "UK (followed)": the layout judged and how it was chosen;
// "?" for a layout outside the four.
std::string JudgedLayoutText(int32_t judged, bool set);

// The verdict over a profile: every key of the profile tested, no key
// chattered (a chattering key outside the profile too) and no phantom
// release. Reasons in this order: "K keys untested", "K keys chatter",
// "K phantom releases".
unit_verdict::Verdict KeyVerdict(int untestedKeys, int chatteringKeys, uint64_t phantomReleases);

// The profile in force: a built-in one, or a custom file's keys and name.
struct KeyProfile {
    explicit KeyProfile(KeyProfileKind k = KeyProfileKind::kFull) : kind(k) {}

    KeyProfileKind kind;
    KeySet customKeys;     // kCustom
    std::string fileName;  // kCustom: the file's name without its folder
    // The layout the unit is judged on: set, or kLayoutFollowKeys for the
    // layout the picture shows. The keys may switch the picture away from a
    // set layout; the unit keeps the set layout's keys.
    int32_t unitLayout = kLayoutFollowKeys;
    // `/expect-rate`: a report rate found below it fails the unit (0: none).
    int32_t expectRateHz = 0;

    bool LayoutSet() const { return unitLayout != kLayoutFollowKeys; }
    // The layout judged while the picture shows layout `shown`, with no key
    // of the unit tested yet; and once the keys `tested` are.
    int32_t JudgedLayout(int32_t shown) const { return LayoutSet() ? unitLayout : shown; }
    int32_t JudgedLayout(int32_t shown, const KeySet& tested) const {
        return LayoutSet() ? unitLayout : FollowedLayout(tested, shown);
    }

    // The keys a unit must have while the picture shows layout `shown`: the
    // profile on the judged layout (kCustom: the file's, whatever the layout).
    KeySet Keys(int32_t shown) const;
    KeySet Keys(int32_t shown, const KeySet& tested) const;
    // Whether key record `key` is a member; keypad 5's second code and
    // Enter's second rectangle go with their keys. Allocates nothing: the
    // keyboard picture asks it from the hook.
    bool Has(int key, int32_t shown) const;
    // Whether key record `key` is drawn on layout `shown`'s picture but is no
    // member: the picture dims it.
    bool ShownOutside(int key, int32_t shown) const;
    // The report's and ledger's name: "Tenkeyless", "Custom (k60.txt)".
    std::string Label() const;
};

// What a unit's verdict needs from the statistics.
struct KeyUnitTally {
    KeySet tested;  // keys pressed, not injected (KeyTiming::Tested)
    int chatteringKeys = 0;
    uint32_t phantomReleases = 0;
    // How the keyboard reports (ReadUnitRate).
    KeyRateReading rate;
    ChordReading chords;
    // A unit in which nothing was tested writes no ledger row.
    bool anythingTested() const { return KeyCount(tested) != 0; }
};
// The whole tally, the report rate read from the timing's gaps too.
KeyUnitTally TallyUnit(const KeyTiming& timing);
// The counts alone, without reading the rate: cheap enough for the hook.
KeyUnitTally TallyCounts(const KeyTiming& timing);
void ReadUnitRate(KeyUnitTally& tally, const KeyGaps& gaps);

// The reason of a report rate found below the expected one:
// "report rate 125 Hz below 1000 Hz".
std::string RateBelowReason(int foundHz, int expectedHz);
// The reason of an expected rate that the reading has not found (reason
// code `rate`): "report rate not read (57 of 200 gaps)", "report rate unclear".
std::string RateNotReadReason(const KeyRateReading& rate);
// What the verdict panel tells the operator while an expected rate is not
// read: what to do and how far the reading is; "" when there is nothing to say.
std::string RateHint(const KeyRateReading& rate, int expectedHz);
// The report's line on the expected rate: "Expected rate: none",
// "Expected rate: 1000 Hz", "Expected rate: 1000 Hz (not judged: rate
// unclear)", "Expected rate: 1000 Hz (not judged: not enough key events)".
std::string ExpectedRateLine(const KeyRateReading& rate, int expectedHz);

// The reason of a unit judged over a profile without keys on its layout (an
// empty profile, a layout that is none of the four): no keys is no PASS.
inline constexpr const char* kNoKeysToJudge = "no keys to judge";

// The unit judged over a profile's keys. Chatter and phantom releases count
// on every key, inside the profile or not.
struct ProfileOutcome {
    int tested = 0;  // of the profile's keys
    int total = 0;   // keys in the profile
    KeySet untested;
    unit_verdict::Verdict verdict;
};
// With `expectRateHz` a report rate found below it fails the unit, and so
// does one not read (too few key events, or unclear).
ProfileOutcome JudgeUnit(const KeyUnitTally& tally, const KeySet& profileKeys, int32_t expectRateHz = 0);

// One ended unit as a ledger record (tool "Taplore"); `layout` is the one the
// picture showed ("Layout or device"), the judged one follows the counts.
unit_verdict::UnitRecord KeyUnitRecord(const KeyUnitTally& tally, const KeyProfile& profile, int32_t layout,
                                       std::string unit, const unit_verdict::LocalTime& time,
                                       std::string toolVersion);

// Taplore's columns in the ledger, after the common ones: Keys tested, Keys
// in profile, Chattering keys, Phantom releases, then Judged layout ("UK")
// and Layout set or followed ("set", "followed"), then Report rate Hz
// ("1000", "unclear", "not enough"), Rate gaps, Chords and Split chords
// (empty when the chords were not judged).
std::vector<unit_verdict::LedgerCount> KeyLedgerCounts(int testedKeys, int profileKeys, int chatteringKeys,
                                                       uint64_t phantomReleases, int32_t judgedLayout,
                                                       bool layoutSet, const KeyRateReading& rate = {},
                                                       const ChordReading& chords = {});

}  // namespace keyboard_tester
