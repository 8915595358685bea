#include "key_profile.h"

#include <bit>

#include "key_names.h"
#include "key_table.h"
#include "keyboard_layout.h"

namespace keyboard_tester {

namespace {

constexpr int kFirstMediaKey = 101, kLastMediaKey = 118;        // Browser Back .. Volume Up
constexpr int kFirstKeypadKey = 84, kLastKeypadKey = 100;       // Num Lock .. Numpad Enter
constexpr std::size_t kShownNameBytes = 40;                     // of a bad name in an error

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Key of an English key name: a name of the table, else a layout's own
// legend name; keypad 5's second code is keypad 5. -1 when no key has that
// name.
int KeyOfName(std::string_view name) {
    for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
        if (SameName(name, keymap::KeyName(key))) return keymap::KeyOf(key);
    }
    for (const keymap::LayoutKeyName& legend : keymap::kLayoutKeyNames) {
        if (SameName(name, legend.name)) return keymap::KeyOf(legend.keyIndex);
    }
    return -1;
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
    for (char c : name.substr(0, kShownNameBytes)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (name.size() > kShownNameBytes) shown += "...";
    return shown;
}

}  // namespace

bool IsMediaRowKey(int keyIndex) { return keyIndex >= kFirstMediaKey && keyIndex <= kLastMediaKey; }

bool IsNumericKeypadKey(int keyIndex) {
    return keyIndex >= kFirstKeypadKey && keyIndex <= kLastKeypadKey;
}

bool InProfile(KeyProfileKind kind, int32_t layout, int key) {
    if (key < 0 || key > keymap::kKeyEnterSecond) return false;
    key = keymap::KeyOf(key);
    if (kind == KeyProfileKind::kCustom || key > keymap::kKeyLastKey || !keymap::LayoutShowsKey(layout, key)) {
        return false;
    }
    if (kind != KeyProfileKind::kMedia && IsMediaRowKey(key)) return false;
    return !(kind == KeyProfileKind::kTenkeyless && IsNumericKeypadKey(key));
}

KeySet ProfileKeys(KeyProfileKind kind, int32_t layout) {
    KeySet keys;
    for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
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

CustomProfile ParseCustomProfile(std::string_view text) {
    CustomProfile profile;
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        profile.error = "the file is UTF-16 text; save it as UTF-8";
        return profile;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const int key = KeyOfName(line);
        if (key < 0) {
            profile.error = "line " + std::to_string(lineNumber) + ": unknown key name \"" + Shown(line) + "\"";
            profile.errorLine = lineNumber;
            return profile;
        }
        profile.keys.Set(key);
    }
    profile.count = KeyCount(profile.keys);
    if (profile.count == 0) profile.error = "the file names no key";
    return profile;
}

std::string LearnedProfileText(const KeySet& keys) {
    std::string text = "# Taplore key profile: the keys tested on one unit, one name a line\r\n";
    for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
        if (keys.Has(key)) text += std::string(keymap::KeyName(key)) + "\r\n";
    }
    return text;
}

std::string JudgedLayoutText(int32_t judged, bool set) {
    return std::string(keymap::LayoutName(judged)) + (set ? " (set)" : " (followed)");
}

unit_verdict::Verdict KeyVerdict(int untestedKeys, int chatteringKeys, uint64_t phantomReleases) {
    unit_verdict::Verdict verdict;
    verdict.Count(static_cast<uint64_t>(untestedKeys), "key untested", "keys untested")
        .Count(static_cast<uint64_t>(chatteringKeys), "key chatters", "keys chatter")
        .Count(phantomReleases, "phantom release", "phantom releases");
    return verdict;
}

KeySet KeyProfile::Keys(int32_t shown) const {
    return kind == KeyProfileKind::kCustom ? customKeys : ProfileKeys(kind, JudgedLayout(shown));
}

bool KeyProfile::Has(int key, int32_t shown) const {
    if (key < 0 || key > keymap::kKeyEnterSecond) return false;
    if (kind == KeyProfileKind::kCustom) return customKeys.Has(keymap::KeyOf(key));
    return InProfile(kind, JudgedLayout(shown), key);
}

bool KeyProfile::ShownOutside(int key, int32_t shown) const {
    if (key < 0 || key > keymap::kKeyEnterSecond) return false;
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
    tally.chords = ReadChords(gaps, tally.rate.rateHz);
}

std::string RateBelowReason(int foundHz, int expectedHz) {
    return "report rate " + std::to_string(foundHz) + " Hz below " + std::to_string(expectedHz) + " Hz";
}

std::string ExpectedRateLine(const KeyRateReading& rate, int expectedHz) {
    if (expectedHz <= 0) return "Expected rate: none";
    std::string line = "Expected rate: " + std::to_string(expectedHz) + " Hz";
    if (rate.kind == KeyRateKind::kUnclear) line += " (not judged: rate unclear)";
    if (rate.kind == KeyRateKind::kNotEnough) line += " (not judged: not enough key events)";
    return line;
}

KeyUnitTally TallyCounts(const KeyTiming& timing) {
    KeyUnitTally tally;
    for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
        if (timing.Tested(key)) tally.tested.Set(key);
    }
    tally.chatteringKeys = timing.chatteringKeyCount();
    tally.phantomReleases = timing.totalPhantomReleases();
    return tally;
}

ProfileOutcome JudgeUnit(const KeyUnitTally& tally, const KeySet& profileKeys, int32_t expectRateHz) {
    ProfileOutcome outcome;
    for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
        if (!profileKeys.Has(key)) continue;
        ++outcome.total;
        if (tally.tested.Has(key)) {
            ++outcome.tested;
        } else {
            outcome.untested.Set(key);
        }
    }
    outcome.verdict = KeyVerdict(outcome.total - outcome.tested, tally.chatteringKeys, tally.phantomReleases);
    // No keys to judge (an empty profile, a layout that is none of the four)
    // is no pass.
    if (outcome.total == 0) outcome.verdict.Add(kNoKeysToJudge);
    if (expectRateHz > 0 && tally.rate.found() && tally.rate.rateHz < expectRateHz) {
        outcome.verdict.Add(RateBelowReason(tally.rate.rateHz, expectRateHz));
    }
    return outcome;
}

unit_verdict::UnitRecord KeyUnitRecord(const KeyUnitTally& tally, const KeyProfile& profile, int32_t layout,
                                       std::string unit, const unit_verdict::LocalTime& time,
                                       std::string toolVersion) {
    const ProfileOutcome outcome = JudgeUnit(tally, profile.Keys(layout), profile.expectRateHz);
    unit_verdict::UnitRecord record;
    record.time = time;
    record.tool = "Taplore";
    record.toolVersion = std::move(toolVersion);
    record.unit = std::move(unit);
    record.layoutOrDevice = keymap::LayoutName(layout);
    record.profileOrButtons = profile.Label();
    record.verdict = outcome.verdict;
    record.counts = KeyLedgerCounts(outcome.tested, outcome.total, tally.chatteringKeys, tally.phantomReleases,
                                    profile.JudgedLayout(layout), profile.LayoutSet(), tally.rate, tally.chords);
    record.anythingTested = tally.anythingTested();
    return record;
}

std::vector<unit_verdict::LedgerCount> KeyLedgerCounts(int testedKeys, int profileKeys, int chatteringKeys,
                                                       uint64_t phantomReleases, int32_t judgedLayout,
                                                       bool layoutSet, const KeyRateReading& rate,
                                                       const ChordReading& chords) {
    const char* rateText = rate.kind == KeyRateKind::kNotEnough ? "not enough" : "unclear";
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
