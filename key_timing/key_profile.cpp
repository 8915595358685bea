/*
 * Turns a key profile into the set of keys to test, reads and writes custom profiles by key name,
 * and judges a unit's tally against the set. Reading a name and choosing one to write both go
 * through MeaningOn, so the two sides have to change together. For a verdict, TallyCounts gathers
 * the keys and counts, ReadUnitRate adds the rate and chords, and JudgeUnit weighs them;
 * KeyUnitRecord does the judging and builds the ledger row. Key indices are folded with KeyOf, so
 * that a key's second code counts as the key itself.
 */
#include "key_profile.h"

#include <bit>

#include "key_names.h"
#include "key_rate_view.h"
#include "key_table.h"
#include "keyboard_layout.h"

namespace keyboard_tester {

namespace {

constexpr int kFirstMediaKey = 101, kLastMediaKey = 118;        // Browser Back .. Volume Up
constexpr int kFirstKeypadKey = 84, kLastKeypadKey = 100;       // Num Lock .. Numpad Enter
constexpr std::size_t kShownNameBytes = 40;                     // of a bad name in an error

// Changes only ASCII letters; the bytes of other UTF-8 characters pass unchanged and have to match
// exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

constexpr std::string_view kTableSuffix = " (key table)";

// The keys a name means on judged layout L: a name of the table, or a legend
// name of L's keyboard (at most one of each). Keypad 5's second code is
// keypad 5. "<table name> (key table)" means the table's key alone.
struct NameMeaning {
    int tableKey = -1;   // the key whose table name it is
    int legendKey = -1;  // the key whose legend on L it is
    // Two meanings that lead to the same key are no conflict: table 5 and legend 5 are clear,
    // table 5 and legend 9 are not. Key() would quietly pick the legend's 9, so callers ask
    // Ambiguous() first.
    bool Ambiguous() const { return tableKey >= 0 && legendKey >= 0 && tableKey != legendKey; }
    int Key() const { return legendKey >= 0 ? legendKey : tableKey; }
};

// Compares without regard to ASCII case and returns the folded index of the first match, or -1
// when no key bears the name.
int KeyOfTableName(std::string_view name) {
    for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
        if (keymap::IsKey(key) && SameName(name, keymap::KeyName(key))) return keymap::KeyOf(key);
    }
    return -1;
}

NameMeaning MeaningOn(std::string_view name, int32_t layout) {
    NameMeaning meaning;
    if (name.size() > kTableSuffix.size() &&
        SameName(name.substr(name.size() - kTableSuffix.size()), kTableSuffix)) {
        // Returns without a look at the legends, so the suffix settles an ambiguous name. An
        // unknown name before the suffix stays at -1.
        meaning.tableKey = KeyOfTableName(name.substr(0, name.size() - kTableSuffix.size()));
        return meaning;
    }
    meaning.tableKey = KeyOfTableName(name);
    for (const keymap::LayoutKeyName& legend : keymap::kLayoutKeyNames) {
        if (legend.layout == layout && SameName(name, legend.name)) meaning.legendKey = keymap::KeyOf(legend.keyIndex);
    }
    // Other layouts are searched only when both lookups failed, so their legends can never make a
    // known name ambiguous. There the first match in the table's order wins.
    if (meaning.tableKey >= 0 || meaning.legendKey >= 0) return meaning;
    // Another layout's legend that no key of the table bears ("Hash" on US).
    for (const keymap::LayoutKeyName& legend : keymap::kLayoutKeyNames) {
        if (SameName(name, legend.name)) {
            meaning.legendKey = keymap::KeyOf(legend.keyIndex);
            break;
        }
    }
    return meaning;
}

// MeaningOn gives folded indices, so `key` has to be folded too: a second code would never match.
bool MeansOnly(std::string_view name, int32_t layout, int key) {
    const NameMeaning meaning = MeaningOn(name, layout);
    return !meaning.Ambiguous() && meaning.Key() == key;
}

std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A bad name as an error message shows it: short, without control bytes.
std::string Shown(std::string_view name) {
    std::string shown;
    // Without the cast, bytes from 0x80 up are negative where char is signed, and UTF-8 letters
    // would turn into "?".
    for (char c : name.substr(0, kShownNameBytes)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (name.size() > kShownNameBytes) shown += "...";
    return shown;
}

}  // namespace

bool IsMediaRowKey(int keyIndex) { return keyIndex >= kFirstMediaKey && keyIndex <= kLastMediaKey; }

bool IsNumericKeypadKey(int keyIndex) {
    return (keyIndex >= kFirstKeypadKey && keyIndex <= kLastKeypadKey) || keyIndex == keymap::kKeyAbnt2KeypadPeriod;
}

// Answers for the built-in profiles only: kCustom always gives false, so callers look in the
// custom set themselves. Where the layout has the keys, index 90 is in Full size but not in
// Tenkeyless, and index 105 is in the media profile alone.
bool InProfile(KeyProfileKind kind, int32_t layout, int key) {
    if (key < 0 || key > keymap::kLastKeyIndex) return false;
    key = keymap::KeyOf(key);
    if (kind == KeyProfileKind::kCustom || !keymap::IsKey(key) || !keymap::LayoutHasKey(layout, key)) {
        return false;
    }
    if (kind != KeyProfileKind::kMedia && IsMediaRowKey(key)) return false;
    return !(kind == KeyProfileKind::kTenkeyless && IsNumericKeypadKey(key));
}

KeySet ProfileKeys(KeyProfileKind kind, int32_t layout) {
    KeySet keys;
    for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
        // Only a key's own index goes into the set; a second code as well would make KeyCount
        // count the key twice.
        if (keymap::KeyOf(key) == key && InProfile(kind, layout, key)) keys.Set(key);
    }
    return keys;
}

int KeyCount(const KeySet& keys) {
    int count = 0;
    for (uint64_t word : keys.bits) count += std::popcount(word);
    return count;
}

const char* ProfileName(KeyProfileKind kind) {
    switch (kind) {
        case KeyProfileKind::kFull: return "Full size";
        case KeyProfileKind::kMedia: return "Full size with media keys";
        case KeyProfileKind::kTenkeyless: return "Tenkeyless";
        case KeyProfileKind::kCustom: return "Custom";
    }
    return "?";
}

// Tries the shortest clear name first: the legend on this layout, then the table name, then the
// table name with the suffix. Each candidate is read back through MeansOnly, so a name is returned
// bare only if it leads to this key and no other.
std::string UniqueKeyName(int key, int32_t layout) {
    const char* legend = keymap::KeyName(key, layout);
    if (MeansOnly(legend, layout, key)) return legend;
    const std::string table = keymap::KeyName(key);
    if (MeansOnly(table, layout, key)) return table;
    return table + std::string(kTableSuffix);
}

// Takes no layout because the file may later be read on another one. The bare table name has to
// mean this key on every judged layout; a single one where it does not is enough to add the
// suffix.
std::string ProfileKeyName(int key) {
    const std::string table = keymap::KeyName(key);
    for (int32_t layout = 0; layout < keymap::kJudgedLayoutCount; ++layout) {
        if (!MeansOnly(table, layout, key)) return table + std::string(kTableSuffix);
    }
    return table;
}

// Stops at the first bad line with `error` set. Keys from the lines before it remain in the result
// and `count` is not filled in, so a caller checks ok() before using either.
CustomProfile ParseCustomProfile(std::string_view text, int32_t layout) {
    CustomProfile profile;
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        profile.error = "the file is UTF-16 text; save it as UTF-8";
        return profile;
    }
    // Left in place, the byte order mark would become part of the first name and make it unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before empty and comment lines are skipped, so the number in an error matches
        // the line in an editor.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos, and npos + 1 wraps to 0: without this case
        // nothing would be removed and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Everything from "#" on is dropped, then blanks and the "\r" of a Windows line ending:
        // "Esc  # top left\r" leaves "Esc".
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const NameMeaning meaning = MeaningOn(line, layout);
        if (meaning.Ambiguous()) {
            profile.error = "line " + std::to_string(lineNumber) + ": \"" + Shown(line) + "\" means two keys on the " +
                            keymap::LayoutName(layout) + " layout, \"" +
                            UniqueKeyName(meaning.tableKey, layout) + "\" and \"" +
                            UniqueKeyName(meaning.legendKey, layout) + "\"; write one of those";
            profile.errorLine = lineNumber;
            return profile;
        }
        const int key = meaning.Key();
        if (key < 0) {
            profile.error = "line " + std::to_string(lineNumber) + ": unknown key name \"" + Shown(line) + "\"";
            profile.errorLine = lineNumber;
            return profile;
        }
        // A key named twice, or by two of its names, sets the same bit, and the count below is
        // taken from the set.
        profile.keys.Set(key);
    }
    profile.count = KeyCount(profile.keys);
    // No errorLine here, as the fault lies in the whole file: it is empty or holds only comments.
    if (profile.count == 0) profile.error = "the file names no key";
    return profile;
}

// ParseCustomProfile drops both the "#" line and the carriage returns, so the text can be loaded
// again as a profile. An empty set gives the heading alone, which the parser refuses.
std::string LearnedProfileText(const KeySet& keys) {
    std::string text = "# Taplore key profile: the keys tested on one unit, one name a line\r\n";
    for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
        if (keymap::IsKey(key) && keys.Has(key)) text += ProfileKeyName(key) + "\r\n";
    }
    return text;
}

std::string JudgedLayoutText(int32_t judged, bool set) {
    return std::string(keymap::LayoutName(judged)) + (set ? " (set)" : " (followed)");
}

unit_verdict::Verdict KeyVerdict(int untestedKeys, int chatteringKeys, uint64_t phantomReleases) {
    unit_verdict::Verdict verdict;
    verdict.Count(unit_verdict::reason::kUntested, static_cast<uint64_t>(untestedKeys), "key untested", "keys untested")
        .Count(unit_verdict::reason::kChatter, static_cast<uint64_t>(chatteringKeys), "key chatters", "keys chatter")
        .Count(unit_verdict::reason::kPhantom, phantomReleases, "phantom release", "phantom releases");
    return verdict;
}

// The order decides when keys of several layouts were tested. Ro with a JP-only key gives
// kLayoutJp, because that loop returns first; Ro without one, and without the two Korean keys,
// gives kLayoutBr. The result can change as more keys are tested, and it stays `shown` until one
// of these keys is.
int32_t FollowedLayout(const KeySet& tested, int32_t shown) {
    for (int key = keymap::kKeyFirstJp; key <= keymap::kKeyLastJp; ++key) {
        if (keymap::IsJpOnlyKey(key) && tested.Has(key)) return keymap::kLayoutJp;
    }
    if (tested.Has(keymap::kKeyHanja) || tested.Has(keymap::kKeyHanYeong)) return keymap::kLayoutKr;
    // Ro's place is also the ABNT2 keyboard's `/?`.
    if (tested.Has(keymap::kKeyRo) || tested.Has(keymap::kKeyAbnt2KeypadPeriod)) return keymap::kLayoutBr;
    if (tested.Has(keymap::kKeyIsoExtra)) return keymap::kLayoutUk;
    return shown;
}

KeySet KeyProfile::Keys(int32_t shown) const { return Keys(shown, KeySet{}); }

KeySet KeyProfile::Keys(int32_t shown, const KeySet& tested) const {
    return kind == KeyProfileKind::kCustom ? customKeys : ProfileKeys(kind, JudgedLayout(shown, tested));
}

bool KeyProfile::Has(int key, int32_t shown) const {
    if (key < 0 || key > keymap::kLastKeyIndex) return false;
    // Has to come before InProfile, which answers false for a custom profile.
    if (kind == KeyProfileKind::kCustom) return customKeys.Has(keymap::KeyOf(key));
    return InProfile(kind, JudgedLayout(shown), key);
}

bool KeyProfile::ShownOutside(int key, int32_t shown) const {
    // Has is false for a bad index too, so without this test such an index could pass for a key
    // outside the profile.
    if (key < 0 || key > keymap::kLastKeyIndex) return false;
    const int own = keymap::KeyOf(key);
    return own <= keymap::kKeyLastKey && keymap::LayoutShowsKey(shown, own) && !Has(own, shown);
}

std::string KeyProfile::Label() const {
    if (kind != KeyProfileKind::kCustom || fileName.empty()) return ProfileName(kind);
    return std::string(ProfileName(kind)) + " (" + fileName + ")";
}

KeyUnitTally TallyUnit(const KeyTiming& timing) {
    KeyUnitTally tally = TallyCounts(timing);
    ReadUnitRate(tally, timing.gaps());
    return tally;
}

void ReadUnitRate(KeyUnitTally& tally, const KeyGaps& gaps) {
    tally.rate = ReadKeyRate(gaps);
    // Needs the rate from the line above. When none was found rateHz is 0, and the chords are
    // counted but not judged.
    tally.chords = ReadChords(gaps, tally.rate.rateHz);
}

std::string RateBelowReason(int foundHz, int expectedHz) {
    return "report rate " + std::to_string(foundHz) + " Hz below " + std::to_string(expectedHz) + " Hz";
}

// Meant for a reading without a rate; a found one would get the "not read" text. JudgeUnit checks
// found() first.
std::string RateNotReadReason(const KeyRateReading& rate) {
    if (rate.kind == KeyRateKind::kUnclear) return "report rate unclear";
    return "report rate not read (" + std::to_string(rate.gaps) + " of " + std::to_string(kMinRateGaps) + " gaps)";
}

std::string RateHint(const KeyRateReading& rate, int expectedHz) {
    if (expectedHz <= 0 || rate.found()) return {};
    if (rate.kind == KeyRateKind::kNotEnough) {
        return "Report rate: type on any keys a few seconds more (" + std::to_string(rate.gaps) + " of up to " +
               std::to_string(kMinRateGaps) + " gaps)";
    }
    // "Reports every ..." as "The keyboard reports every ...".
    if (rate.intervalUs > 0) return "The keyboard r" + IntervalWords(rate.intervalUs).substr(1);
    // Left for an unclear reading in which no interval was found either.
    return "Report rate: the gaps show no polling rate (the host's jitter hides it)";
}

std::string ExpectedRateLine(const KeyRateReading& rate, int expectedHz) {
    if (expectedHz <= 0) return "Expected rate: none";
    std::string line = "Expected rate: " + std::to_string(expectedHz) + " Hz";
    if (rate.kind == KeyRateKind::kUnclear) line += " (not judged: rate unclear)";
    if (rate.kind == KeyRateKind::kNotEnough) line += " (not judged: not enough key events)";
    return line;
}

// Leaves rate and chords at their defaults. EndedUnits calls this inside the keyboard hook, so
// reading the rate, which belongs outside it, is left to ReadUnitRate.
KeyUnitTally TallyCounts(const KeyTiming& timing) {
    KeyUnitTally tally;
    for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
        if (keymap::IsKey(key) && timing.Tested(key)) tally.tested.Set(key);
    }
    tally.chatteringKeys = timing.chatteringKeyCount();
    tally.phantomReleases = timing.totalPhantomReleases();
    return tally;
}

ProfileOutcome JudgeUnit(const KeyUnitTally& tally, const KeySet& profileKeys, int32_t expectRateHz) {
    ProfileOutcome outcome;
    for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
        // Keys tested outside the profile change neither number: with 104 keys in the profile, 101
        // of them tested and 2 others pressed, 3 are untested.
        if (!keymap::IsKey(key) || !profileKeys.Has(key)) continue;
        ++outcome.total;
        if (tally.tested.Has(key)) {
            ++outcome.tested;
        } else {
            outcome.untested.Set(key);
        }
    }
    // Chatter and phantom releases come from the whole unit, so a key outside the profile can
    // still add a reason.
    outcome.verdict = KeyVerdict(outcome.total - outcome.tested, tally.chatteringKeys, tally.phantomReleases);
    // No keys to judge (an empty profile, a layout that is none of the four)
    // is no pass.
    if (outcome.total == 0) outcome.verdict.Add(unit_verdict::reason::kNoKeys, kNoKeysToJudge);
    // Only a slower rate counts against the unit: with 1000 Hz expected, 500 adds the reason while
    // 1000 and 2000 do not.
    if (expectRateHz > 0 && tally.rate.found() && tally.rate.rateHz < expectRateHz) {
        outcome.verdict.Add(unit_verdict::reason::kRate, RateBelowReason(tally.rate.rateHz, expectRateHz));
    }
    // A rate not read yet, or read as no polling rate at all, is no pass of
    // an expected rate: too little to judge is never PASS, and a wireless
    // link's interval is slower than any poll.
    if (expectRateHz > 0 && !tally.rate.found()) {
        outcome.verdict.Add(unit_verdict::reason::kRate, RateNotReadReason(tally.rate));
    }
    return outcome;
}

unit_verdict::UnitRecord KeyUnitRecord(const KeyUnitTally& tally, const KeyProfile& profile, int32_t layout,
                                       std::string unit, const unit_verdict::LocalTime& time,
                                       std::string toolVersion) {
    // The tested keys are passed along so that a followed layout can be drawn from them, and the
    // counts below use the same call. The record's layout field keeps `layout` itself, which may
    // differ from the judged one.
    const ProfileOutcome outcome = JudgeUnit(tally, profile.Keys(layout, tally.tested), profile.expectRateHz);
    unit_verdict::UnitRecord record;
    record.time = time;
    record.tool = "Taplore";
    record.toolVersion = std::move(toolVersion);
    record.unit = std::move(unit);
    record.layoutOrDevice = keymap::LayoutName(layout);
    record.profileOrButtons = profile.Label();
    record.verdict = outcome.verdict;
    record.counts = KeyLedgerCounts(outcome.tested, outcome.total, tally.chatteringKeys, tally.phantomReleases,
                                    profile.JudgedLayout(layout, tally.tested), profile.LayoutSet(), tally.rate, tally.chords);
    record.anythingTested = tally.anythingTested();
    return record;
}

std::vector<unit_verdict::LedgerCount> KeyLedgerCounts(int testedKeys, int profileKeys, int chatteringKeys,
                                                       uint64_t phantomReleases, int32_t judgedLayout,
                                                       bool layoutSet, const KeyRateReading& rate,
                                                       const ChordReading& chords) {
    // Used below only when no rate was found, so "unclear" never stands in for a found rate.
    const char* rateText = rate.kind == KeyRateKind::kNotEnough ? "not enough" : "unclear";
    // Split chords stay blank when there was no rate to judge them by; a 0 would read as chords
    // judged and none split.
    return {
        {"Keys tested", std::to_string(testedKeys)},
        {"Keys in profile", std::to_string(profileKeys)},
        {"Chattering keys", std::to_string(chatteringKeys)},
        {"Phantom releases", std::to_string(phantomReleases)},
        {"Judged layout", keymap::LayoutName(judgedLayout)},
        {"Layout set or followed", layoutSet ? "set" : "followed"},
        {"Report rate Hz", rate.found() ? std::to_string(rate.rateHz) : rateText},
        {"Rate gaps", std::to_string(rate.gaps)},
        {"Chords", std::to_string(chords.chords)},
        {"Split chords", chords.judged ? std::to_string(chords.split) : ""},
    };
}

}  // namespace keyboard_tester
