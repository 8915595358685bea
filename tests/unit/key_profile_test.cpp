// Key profiles: the keys each built-in profile asks of each layout, the
// custom profile file (names, comments, errors with their line) and the file
// "learn" writes, and the verdict over a profile in the report's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_names.h"
#include "key_profile.h"
#include "key_report.h"
#include "keyboard_layout.h"
#include "station_figures.h"

namespace keyboard_tester {
namespace {

// Checks which keys a keyboard is judged on, and the verdict, report text and ledger row that
// follow. A profile yields a KeySet for a layout: ProfileKeys computes it for a built-in kind,
// ParseCustomProfile reads it from text, and LearnedProfileText writes a set back as such text.
// Key events then go through KeyTiming to TallyUnit, and JudgeUnit weighs the tally against the
// set. The ids in the tables are shared by all of this, and a key with two codes is counted under
// one of them, so tests often compare a raw id with the id it counts as.
constexpr int kNumLock = 84, kNumpadEnter = 100, kKeypad5 = 93, kKeypad5Clear = 120, kBrowserBack = 101;
// These are indexes into the key table, not scan codes: the key at scan 0x73, for one, has index
// 129 here.
constexpr int kVolumeUp = 118, kHanja = 124, kYen = 126, kEsc = 0, kA = 42;

// The differences between columns are a quick check when a layout changes. Media adds 18 keys to
// full on each layout (US 122 - 104), and tenkeyless drops 17 (US 104 - 87). BR, checked further
// down, drops 18 (107 - 89) because its extra period also sits on the keypad.
TEST(KeyProfile, KeyCountsOfEachLayout) {
    const struct {
        int32_t layout;
        int full, media, tenkeyless;
    } cases[] = {
        {keymap::kLayoutUs, 104, 122, 87},
        {keymap::kLayoutUk, 105, 123, 88},
        {keymap::kLayoutKr, 106, 124, 89},
        {keymap::kLayoutJp, 109, 127, 92},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kFull, c.layout)), c.full) << c.layout;
        EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kMedia, c.layout)), c.media) << c.layout;
        EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kTenkeyless, c.layout)), c.tenkeyless) << c.layout;
        // With media keys is today's picture, key for key.
        KeySet shown;
        // The shown keys are put in a KeySet so that both sides can be asked about the same index,
        // in whatever order ShownKeys lists them.
        for (int key : ShownKeys(c.layout)) shown.Set(key);
        const KeySet media = ProfileKeys(KeyProfileKind::kMedia, c.layout);
        // Equal counts would still pass if one key were swapped for another, so each index is
        // compared, and printed on failure.
        for (int key = 0; key < kTimedKeyCount; ++key) EXPECT_EQ(media.Has(key), shown.Has(key)) << key;
    }
    // BR: the UK keys, the ABNT2 key at scan 0x73 (Ro's place) and the keypad's
    // second period (a keypad key, so no member of Tenkeyless).
    const KeySet br = ProfileKeys(KeyProfileKind::kFull, keymap::kLayoutBr);
    EXPECT_EQ(KeyCount(br), 107);
    EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kMedia, keymap::kLayoutBr)), 125);
    EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutBr)), 89);
    EXPECT_FALSE(ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutBr).Has(keymap::kKeyAbnt2KeypadPeriod));
    // Builds the expected BR set from the UK one: 105 keys plus these two gives the 107 checked
    // above.
    KeySet uk = ProfileKeys(KeyProfileKind::kFull, keymap::kLayoutUk);
    uk.Set(keymap::kKeyRo);
    uk.Set(keymap::kKeyAbnt2KeypadPeriod);
    // Comparing the raw bits also catches an extra key, which a membership test of the expected
    // keys would miss. A failure prints the word, not the key.
    for (int word = 0; word < 3; ++word) EXPECT_EQ(br.bits[word], uk.bits[word]) << word;
    // The count is one past the last valid layout index, and such an index must give an empty set.
    EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kFull, keymap::kJudgedLayoutCount)), 0);  // no such layout
    // A custom profile's keys live in the profile itself, so the kind and layout alone yield none.
    EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kCustom, keymap::kLayoutUs)), 0);
}

TEST(KeyProfile, WhichRecordsEachProfileLeavesOut) {
    const struct {
        int key;
        bool full, tenkeyless;
    } cases[] = {
        {kEsc, true, true},           {kA, true, true},
        {kBrowserBack, false, false}, {kVolumeUp, false, false},  // media row
        {kNumLock, true, false},      {kNumpadEnter, true, false}, {kKeypad5, true, false},
        {kKeypad5Clear, false, false},  // keypad 5's second code: counted as keypad 5
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileKeys(KeyProfileKind::kFull, keymap::kLayoutUs).Has(c.key), c.full) << c.key;
        EXPECT_EQ(ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutUs).Has(c.key), c.tenkeyless) << c.key;
    }
    // Hanja depends on the layout, not only on the kind: the same full profile leaves it out on US
    // and holds it on KR.
    EXPECT_FALSE(ProfileKeys(KeyProfileKind::kFull, keymap::kLayoutUs).Has(kHanja));
    EXPECT_TRUE(ProfileKeys(KeyProfileKind::kFull, keymap::kLayoutKr).Has(kHanja));
    EXPECT_TRUE(ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutJp).Has(kYen));
}

TEST(CustomProfile, ReadsNamesAndCommentsAndNamesTheBadLine) {
    const struct {
        const char* what;
        // A std::string, because the UTF-16 case holds a NUL byte and needs its length of 4 given;
        // a plain C string would end there. The byte order marks are separate literals since a hex
        // escape would otherwise swallow the "A" after it as another hex digit.
        std::string text;
        std::vector<int> keys;  // when it parses
        const char* error;
        int errorLine;
    } cases[] = {
        {"names and comments", "# a 60 % board\nEsc\r\n\n  A  \n  # indented comment\nNumpad 5 # the middle\n",
         {kEsc, kA, kKeypad5}, "", 0},
        {"letter case, twice", "esc\nESC\nnumpad enter\n", {kEsc, kNumpadEnter}, "", 0},
        {"keypad 5's second name", "Numpad Clear\n", {kKeypad5}, "", 0},
        {"a layout's own legend names", "Hash\ncaret\nAt\nColon\nHankaku/Zenkaku\n", {40, 25, 38, 52, 13}, "", 0},
        {"a table name wins over a legend name", "Backslash\nLeft Bracket\n", {40, 38}, "", 0},
        {"a byte order mark, no last line end", "\xEF\xBB\xBF" "A", {kA}, "", 0},
        {"names with spaces and slashes", "Play/Pause\nHan/Yeong\nKatakana/Hiragana", {112, 125, 130}, "", 0},
        {"unknown name", "Esc\n\n# ok\nFn\nA\n", {}, "line 4: unknown key name \"Fn\"", 4},
        {"two names on a line", "Esc A\n", {}, "line 1: unknown key name \"Esc A\"", 1},
        {"control bytes shown safely", "A\n\x01\x1b[2J\n", {}, "line 2: unknown key name \"??[2J\"", 2},
        {"nothing but comments", "# empty\n\n", {}, "the file names no key", 0},
        {"UTF-16", std::string("\xFF\xFE" "A\0", 4), {}, "the file is UTF-16 text; save it as UTF-8", 0},
    };
    for (const auto& c : cases) {
        const CustomProfile profile = ParseCustomProfile(c.text);
        EXPECT_EQ(profile.error, c.error) << c.what;
        EXPECT_EQ(profile.errorLine, c.errorLine) << c.what;
        // Texts meant to fail have no keys to compare. A text that should parse but does not has
        // already failed on the error comparison above.
        if (!profile.ok()) continue;
        // The count is of distinct keys, not of lines: "esc", "ESC" and "numpad enter" give 2.
        // Together with the membership loop it proves the set is exactly the expected one, as an
        // extra key would raise the count.
        EXPECT_EQ(profile.count, static_cast<int>(c.keys.size())) << c.what;
        for (int key : c.keys) EXPECT_TRUE(profile.keys.Has(key)) << c.what << ": " << key;
    }
    const std::string longName(200, 'x');
    // A long name is cut to its first 40 characters and marked with "...", so a file that is no
    // profile at all cannot flood the message.
    EXPECT_EQ(ParseCustomProfile(longName).error, "line 1: unknown key name \"" + std::string(40, 'x') + "...\"");
}

TEST(CustomProfile, EveryKeyNameReadsBackAndALearnedProfileIsTheSameSet) {
    // Every name of the key table is one key, whatever its letter case.
    for (int key = 0; key < keymap::kNamedKeyCount; ++key) {
        const CustomProfile profile = ParseCustomProfile(keymap::KeyName(key));
        // ASSERT ends the whole test at the first name that does not parse, so later names go
        // unchecked until that one reads.
        ASSERT_TRUE(profile.ok()) << keymap::KeyName(key);
        // The name of keypad 5's second code is valid in a file but is stored as keypad 5, so the
        // index looked up differs from the loop's for that one key.
        EXPECT_TRUE(profile.keys.Has(key == kKeypad5Clear ? kKeypad5 : key)) << keymap::KeyName(key);
        EXPECT_EQ(profile.count, 1) << keymap::KeyName(key) << " is ambiguous";
    }
    // Learned from a unit: its tested keys (keypad 5 by its second code), one a line.
    KeySet tested = ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutJp);
    // Sets the second code directly, as a unit typed on with Num Lock off could, to show that
    // writing and reading turn it into keypad 5.
    tested.Set(kKeypad5Clear);
    tested.Set(kVolumeUp);
    const std::string text = LearnedProfileText(tested);
    // rfind with position 0 matches only at the very start, so this is a "starts with" test: the
    // text opens with a comment line, which the parser has to skip when it reads the file back.
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const CustomProfile learned = ParseCustomProfile(text);
    ASSERT_TRUE(learned.ok()) << learned.error;
    // JP tenkeyless has 92 keys; keypad 5 and volume up are both outside it and add one each, for
    // 94.
    EXPECT_EQ(learned.count, 92 + 2);
    for (int key = 0; key < kTimedKeyCount; ++key) {
        // The learned set equals the tested one except for the pair: keypad 5 must be there
        // although only its second code was set, and the second code must be gone.
        EXPECT_EQ(learned.keys.Has(key), key == kKeypad5 || (key != kKeypad5Clear && tested.Has(key))) << key;
    }
}

// "Save tested keys as profile..." on any layout, then loading the file on
// any layout, gives the same keys: every key of each layout's keyboard, and
// each key alone.
TEST(CustomProfile, ASavedProfileReadsBackAsTheSameKeysOnEveryLayout) {
    for (int32_t saved = 0; saved < keymap::kJudgedLayoutCount; ++saved) {
        // The media set is used because it holds every key the layout's picture shows, so
        // layout-specific keys are written out too.
        const KeySet keys = ProfileKeys(KeyProfileKind::kMedia, saved);
        // The writer is given no layout, so the names it picks must read the same on whichever
        // layout the file is loaded.
        const std::string text = LearnedProfileText(keys);
        for (int32_t loaded = 0; loaded < keymap::kJudgedLayoutCount; ++loaded) {
            SCOPED_TRACE(std::string(keymap::LayoutName(saved)) + " loaded on " + keymap::LayoutName(loaded));
            const CustomProfile profile = ParseCustomProfile(text, loaded);
            ASSERT_TRUE(profile.ok()) << profile.error;
            EXPECT_EQ(profile.count, KeyCount(keys));
            for (int word = 0; word < 3; ++word) EXPECT_EQ(profile.keys.bits[word], keys.bits[word]);
            // Tries each key in a file of its own, since in the full set a name that resolved to a
            // neighbouring key could be hidden by that neighbour's own line.
            for (int key = 0; key <= keymap::kLastKeyIndex; ++key) {
                if (!keys.Has(key)) continue;
                // The name the window and the report show on the layout, made unique there.
                const CustomProfile one = ParseCustomProfile(UniqueKeyName(key, loaded), loaded);
                ASSERT_TRUE(one.ok()) << key << ": " << one.error;
                EXPECT_EQ(one.count, 1) << key;
                EXPECT_TRUE(one.keys.Has(key)) << UniqueKeyName(key, loaded);
            }
        }
    }
}

// A name that means two keys on the layout is refused, naming both by names
// that mean one; "(key table)" picks the table's key.
TEST(CustomProfile, ANameOfTwoKeysIsRefusedNamingBoth) {
    const struct {
        int32_t layout;
        std::string text;
        const char* error;
        // Keys are listed once even when several names reach them: "ABNT2 Slash" and "Ro" are the
        // same key, so the three BR names give two keys.
        std::vector<int> keys;
    } cases[] = {
        {keymap::kLayoutUk, "Hash\nBackslash\n",
         "line 2: \"Backslash\" means two keys on the UK layout, \"Hash\" and \"ISO Extra Key\"; write one of those",
         {}},
        {keymap::kLayoutBr, "backslash\n",
         "line 1: \"backslash\" means two keys on the BR layout, \"Hash\" and \"ISO Extra Key\"; write one of those",
         {}},
        {keymap::kLayoutJp, "At\nLeft Bracket\nRight Bracket\n",
         "line 2: \"Left Bracket\" means two keys on the JP layout, \"At\" and \"Right Bracket (key table)\"; "
         "write one of those",
         {}},
        {keymap::kLayoutJp, "Right Bracket\n",
         "line 1: \"Right Bracket\" means two keys on the JP layout, \"Right Bracket (key table)\" and "
         "\"Backslash\"; write one of those",
         {}},
        {keymap::kLayoutJp, "At\nright bracket (KEY TABLE)\nBackslash\n", "", {38, 39, 40}},
        {keymap::kLayoutUk, "Hash\nISO Extra Key\nBackslash (key table)\n", "", {40, 55}},
        {keymap::kLayoutUs, "Backslash\nLeft Bracket\nHash\n", "", {40, 38}},
        {keymap::kLayoutBr, "ABNT2 Slash\nABNT2 Numpad Period\nRo\n", "", {129, keymap::kKeyAbnt2KeypadPeriod}},
        {keymap::kLayoutUk, "Fn (key table)\n", "line 1: unknown key name \"Fn (key table)\"", {}},
    };
    // On JP a name can be one key's legend and another's table name. "Left Bracket" is the table
    // name of 38 and the legend of 39, hence the refusal. Writing "At", "right bracket (KEY
    // TABLE)" and "Backslash" gives 38, 39 and 40 without doubt, and the suffix is read in any
    // letter case. On US the same bare names are unambiguous and parse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CustomProfile profile = ParseCustomProfile(c.text, c.layout);
        // The whole message is compared, so the order of the two suggested names is fixed as well
        // as the wording.
        EXPECT_EQ(profile.error, c.error);
        if (!profile.ok()) continue;
        EXPECT_EQ(profile.count, static_cast<int>(c.keys.size()));
        for (int key : c.keys) EXPECT_TRUE(profile.keys.Has(key)) << key;
    }
}

// A layout set for the unit decides its keys whatever the picture shows; the
// picture still dims what it shows outside them.
TEST(KeyProfile, ASetLayoutKeepsItsKeysWhateverThePictureShows) {
    KeyProfile uk{KeyProfileKind::kFull};
    uk.unitLayout = keymap::kLayoutUk;
    // Only the shown layout varies; the judged layout, the 105 keys and the membership of key 55
    // must not move with it.
    for (int32_t shown = 0; shown < keymap::kLayoutCount; ++shown) {
        EXPECT_EQ(uk.JudgedLayout(shown), keymap::kLayoutUk);
        EXPECT_EQ(KeyCount(uk.Keys(shown)), 105) << shown;
        EXPECT_TRUE(uk.Has(55, shown)) << shown;
    }
    // Dimming needs both conditions: the key is on the shown picture and outside the judged set.
    // Yen on the JP picture meets both, while key 55 on US fails the first.
    EXPECT_TRUE(uk.ShownOutside(kYen, keymap::kLayoutJp));  // on the JP picture, not a UK key
    EXPECT_FALSE(uk.ShownOutside(55, keymap::kLayoutUs));   // a UK key the US picture lacks
    KeyProfile follow{KeyProfileKind::kFull};
    // Without unitLayout the profile follows the picture, so its keys are those of the layout
    // passed in, 109 for JP.
    EXPECT_FALSE(follow.LayoutSet());
    EXPECT_EQ(KeyCount(follow.Keys(keymap::kLayoutJp)), 109);
    EXPECT_EQ(JudgedLayoutText(keymap::kLayoutUk, true), "UK (set)");
    EXPECT_EQ(JudgedLayoutText(keymap::kLayoutUs, false), "US (followed)");
    // An index that is no layout is printed as a question mark.
    EXPECT_EQ(JudgedLayoutText(-1, false), "? (followed)");
}

// Membership of one key and the profile's set are one rule.
TEST(KeyProfile, HasAgreesWithTheProfilesKeys) {
    // Custom is left out because ProfileKeys gives an empty set for it, which says nothing about
    // the keys the profile holds.
    for (KeyProfileKind kind : {KeyProfileKind::kFull, KeyProfileKind::kMedia, KeyProfileKind::kTenkeyless}) {
        for (int32_t layout = 0; layout < keymap::kLayoutCount; ++layout) {
            const KeyProfile profile{kind};
            const KeySet keys = ProfileKeys(kind, layout);
            // Starts one below the first index and ends one above the last, so both out-of-range
            // sides are asked for and must be no members.
            for (int key = -1; key <= keymap::kKeyEnterSecond + 1; ++key) {
                // Has takes a raw code, whereas the set holds only the key it counts as, so the
                // code goes through KeyOf before the lookup. The range checks come first, which
                // keeps KeyOf from being called with an index outside the table.
                const bool member = key >= 0 && key <= keymap::kKeyEnterSecond && keys.Has(keymap::KeyOf(key));
                EXPECT_EQ(profile.Has(key, layout), member) << static_cast<int>(kind) << " " << layout << " " << key;
            }
        }
    }
}

// The shared wording gives the key report's verdict line unchanged.
TEST(KeyVerdict, SameWordsAsTheKeyReport) {
    // At 1000 ticks a second, the tick values below read as milliseconds.
    KeyTiming timing(1000);
    timing.OnKeyEvent(kA, true, 0, 1000);
    timing.OnKeyEvent(kA, false, 0x80, 1050);
    timing.OnKeyEvent(kA, true, 0, 1060);  // chatter: 10 ms after the release
    timing.OnKeyEvent(kA, false, 0x80, 1100);
    timing.OnKeyEvent(kEsc, false, 0x80, 1200);  // a phantom release, which tests nothing
    const std::string report = BuildKeyReport(timing, keymap::kLayoutUs, KeyProfile{KeyProfileKind::kMedia}, "",
                                              unit_verdict::LocalTime{}, 2000);
    // The media profile on US has 122 keys and only A was pressed, so 121 are untested. Esc stays
    // among them, as a release without a press is counted as a phantom only.
    const std::string line = KeyVerdict(122 - 1, 1, 1).Line();
    // The line ends on both sides make this a match of a whole line, not of part of a longer one.
    EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << report;
    EXPECT_EQ(KeyVerdict(0, 0, 0).Line(), "Verdict: PASS");
    // Each count picks its own singular or plural, and a count of zero adds no words.
    EXPECT_EQ(KeyVerdict(1, 2, 0).Text(), "FAIL (1 key untested, 2 keys chatter)");
}

// Each reason's code, in the reasons' order; the words of each read back to
// its code, as the station figures read rows written before the codes were.
TEST(KeyVerdict, EveryReasonCarriesItsCode) {
    KeyUnitTally slow;
    slow.rate.kind = KeyRateKind::kFound;
    slow.rate.rateHz = 125;
    const struct {
        const char* what;
        KeyUnitTally tally;
        KeySet profile;
        // Zero means no rate is expected, so the rate is not judged. With 1000, both a found 125
        // Hz and a rate never read give the "rate" code.
        int32_t expectHz;
        const char* codes;
    } cases[] = {
        {"untested, chatter, phantom", [] { KeyUnitTally t; t.chatteringKeys = 2, t.phantomReleases = 1; return t; }(),
         ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutUs), 0, "untested chatter phantom"},
        {"an empty profile", KeyUnitTally{}, KeySet{}, 0, "no-keys"},
        {"rate below the expected", slow, KeySet{}, 1000, "no-keys rate"},
        {"rate not read", KeyUnitTally{}, KeySet{}, 1000, "no-keys rate"},
    };
    for (const auto& c : cases) {
        const unit_verdict::Verdict verdict = JudgeUnit(c.tally, c.profile, c.expectHz).verdict;
        EXPECT_EQ(verdict.CodesText(), c.codes) << c.what;
        // Reasons and codes are parallel lists: the entry at one index in each belongs to the same
        // finding, and this order must be kept when a reason is added.
        for (std::size_t i = 0; i < verdict.reasons().size(); ++i) {
            EXPECT_EQ(unit_verdict::CodeOfReasonText(verdict.reasons()[i]), verdict.codes()[i].text())
                << verdict.reasons()[i];
        }
    }
}

// What a profile changes: the keys counted and listed as untested, the
// verdict (chatter and phantoms count on any key), the keys the picture dims,
// and the ledger row.
TEST(KeyProfile, JudgesOnlyItsKeysButChatterAnywhereFails) {
    KeyProfile tkl{KeyProfileKind::kTenkeyless};
    KeyProfile custom{KeyProfileKind::kCustom};
    custom.customKeys.Set(kEsc);
    custom.customKeys.Set(kA);
    custom.customKeys.Set(kKeypad5);
    // The comma is deliberate: the label has to carry the file name unchanged.
    custom.fileName = "k60, rev B.txt";
    const auto tapAll = [](KeyTiming& t, const KeySet& keys) {
        int64_t at = 0;
        for (int key = 0; key < kTimedKeyCount; ++key) {
            if (!keys.Has(key)) continue;
            // Taps are 100 ms apart and last 50 ms: the first key goes down at 100 and up at 150,
            // the next down at 200. Each key is tapped once, so this adds no chatter. 87 keys end
            // at 8750, well before the extra events at 90000.
            t.OnKeyEvent(key, true, 0, at += 100);
            t.OnKeyEvent(key, false, 0x80, at + 50);
        }
    };
    const struct {
        const char* what;
        const KeyProfile& profile;
        // A plain function pointer, so the lambdas in the table may not capture anything; they
        // work only on the timing passed in.
        void (*extra)(KeyTiming&);
        bool tapProfile;
        int tested, total;
        const char* verdict;
    } cases[] = {
        {"tenkeyless, all of its keys", tkl, [](KeyTiming&) {}, true, 87, 87, "PASS"},
        {"tenkeyless, keypad keys pressed too", tkl,
         [](KeyTiming& t) { t.OnKeyEvent(kNumLock, true, 0, 90000), t.OnKeyEvent(kNumLock, false, 0x80, 90050); },
         true, 87, 87, "PASS"},
        {"tenkeyless, a keypad key chatters", tkl,
         [](KeyTiming& t) {
             // Two taps, 90000 to 90050 and 90060 to 90110: the second press comes 10 ms after the
             // release and counts as chatter. Num Lock is outside the profile, so tested stays 87
             // of 87 while the unit fails.
             for (int64_t at : {90000, 90060}) t.OnKeyEvent(kNumLock, true, 0, at), t.OnKeyEvent(kNumLock, false, 0x80, at + 50);
         },
         true, 87, 87, "FAIL (1 key chatters)"},
        {"tenkeyless, nothing pressed", tkl, [](KeyTiming&) {}, false, 0, 87, "FAIL (87 keys untested)"},
        {"custom, keypad 5 by its second code", custom,
         [](KeyTiming& t) { t.OnKeyEvent(kEsc, true, 0, 1), t.OnKeyEvent(kEsc, false, 0x80, 51),
                            t.OnKeyEvent(kA, true, 0, 200), t.OnKeyEvent(kA, false, 0x80, 250),
                            t.OnKeyEvent(kKeypad5Clear, true, 0, 400), t.OnKeyEvent(kKeypad5Clear, false, 0x80, 450); },
         false, 3, 3, "PASS"},
        {"custom, a phantom release elsewhere", custom, [](KeyTiming& t) { t.OnKeyEvent(kNumLock, false, 0x80, 5); },
         true, 3, 3, "FAIL (1 phantom release)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(1000);
        // The profile's keys are tapped before the extra events, so an extra event acts on a unit
        // that is otherwise complete.
        if (c.tapProfile) tapAll(timing, c.profile.Keys(keymap::kLayoutUs));
        c.extra(timing);
        const ProfileOutcome outcome = JudgeUnit(TallyUnit(timing), c.profile.Keys(keymap::kLayoutUs));
        EXPECT_EQ(outcome.tested, c.tested);
        EXPECT_EQ(outcome.total, c.total);
        EXPECT_EQ(KeyCount(outcome.untested), c.total - c.tested);
        EXPECT_EQ(outcome.verdict.Text(), c.verdict);
        const std::string report = BuildKeyReport(timing, keymap::kLayoutUs, c.profile, "SN 42", unit_verdict::LocalTime{}, 0);
        EXPECT_NE(report.find("\r\nKeys tested: " + std::to_string(c.tested) + " of " + std::to_string(c.total) +
                              "\r\n"),
                  std::string::npos);
        // Searches for several lines as one string, which pins their order and that nothing stands
        // between them. It stops after "Report rate: " because the rest depends on the events of
        // the case.
        EXPECT_NE(report.find("\r\nVerdict: " + std::string(c.verdict) + "\r\nProfile: " + c.profile.Label() +
                              "\r\nUnit: SN 42\r\nJudged layout: US (followed)\r\nReport rate: "),
                  std::string::npos)
            << report;
    }
    EXPECT_EQ(tkl.Label(), "Tenkeyless");
    EXPECT_EQ(custom.Label(), "Custom (k60, rev B.txt)");
}

TEST(KeyProfile, ThePictureDimsKeysShownOutsideTheProfile) {
    KeyProfile full{KeyProfileKind::kFull};
    KeyProfile tkl{KeyProfileKind::kTenkeyless};
    KeyProfile custom{KeyProfileKind::kCustom};
    custom.customKeys.Set(kA);
    custom.customKeys.Set(kKeypad5);
    // Enter has two codes too. The second is judged as the first: not dimmed in tenkeyless, which
    // holds Enter, and dimmed in the custom profile, which lacks it.
    constexpr int kEnter = 53, kEnterSecond = 134;
    const struct {
        const KeyProfile& profile;
        int key;
        int32_t layout;
        bool dimmed;
    } cases[] = {
        {full, kA, keymap::kLayoutUs, false},          {full, kBrowserBack, keymap::kLayoutUs, true},
        {full, kKeypad5Clear, keymap::kLayoutUs, false}, {full, kHanja, keymap::kLayoutUs, false},  // not shown
        {full, kHanja, keymap::kLayoutKr, false},      {tkl, kNumpadEnter, keymap::kLayoutUs, true},
        {tkl, kKeypad5Clear, keymap::kLayoutUs, true}, {tkl, kEnterSecond, keymap::kLayoutUs, false},
        {custom, kEsc, keymap::kLayoutUs, true},       {custom, kKeypad5Clear, keymap::kLayoutUs, false},
        {custom, kEnter, keymap::kLayoutUs, true},     {custom, kEnterSecond, keymap::kLayoutUs, true},
        {custom, kHanja, keymap::kLayoutUs, false},
    };
    for (const auto& c : cases) {
        // A second code follows its key here as well: keypad 5's is dimmed in tenkeyless but not
        // in the custom profile that holds keypad 5. Hanja is never dimmed on US, where the
        // picture does not show it.
        EXPECT_EQ(c.profile.ShownOutside(c.key, c.layout), c.dimmed) << c.profile.Label() << " " << c.key;
    }
}

TEST(KeyProfile, TheLedgerRowOfAUnit) {
    KeyTiming timing(1000);
    timing.OnKeyEvent(kA, true, 0, 1000);
    timing.OnKeyEvent(kA, false, 0x80, 1050);
    timing.OnKeyEvent(kA, true, 0, 1060);
    timing.OnKeyEvent(kA, false, 0x80, 1100);
    const unit_verdict::LocalTime time{2026, 12, 16, 10, 42, 17};
    const unit_verdict::UnitRecord record = KeyUnitRecord(TallyUnit(timing), KeyProfile{KeyProfileKind::kTenkeyless},
                                                          keymap::kLayoutUk, "SN-7", time, "1.4.0.0");
    // The ten columns from "Keys tested" to "Split chords" come from the record's counts; the last
    // three follow them.
    EXPECT_EQ(unit_verdict::LedgerHeader(record),
              "Time,Tool,Tool version,Unit,Layout or device,Profile or buttons,Verdict,Reasons,Keys tested,"
              "Keys in profile,Chattering keys,Phantom releases,Judged layout,Layout set or followed,Report rate Hz,"
              "Rate gaps,Chords,Split chords,Device,Reason codes,Station\r\n");
    // UK tenkeyless has 88 keys and only A was tested, leaving 87. The reasons hold a comma, so
    // that field is quoted. Device and Station are empty but keep their separators, so later
    // fields stay in place.
    EXPECT_EQ(unit_verdict::LedgerRow(record),
              "2026-12-16 10:42:17,Taplore,1.4.0.0,SN-7,UK,Tenkeyless,FAIL,\"87 keys untested, 1 key chatters\",1,88,1,0,"
              "UK,followed,not enough,0,0,,,untested chatter,\r\n");
    EXPECT_TRUE(record.anythingTested);
    // The station figures find Device, Reason codes and Station after this many counts.
    EXPECT_EQ(unit_verdict::kLedgerCountColumns[0].tool, "Taplore");
    // Later columns are located by this number, so adding or removing a count means changing the
    // table's figure with it.
    EXPECT_EQ(record.counts.size(), unit_verdict::kLedgerCountColumns[0].counts);
    // A layout set for the unit: the picture's layout stays in its column,
    // the keys are the set layout's.
    KeyProfile jp{KeyProfileKind::kTenkeyless};
    jp.unitLayout = keymap::kLayoutJp;
    // Same events, but judged on JP: 92 keys in the profile and 91 untested, against 88 and 87
    // above.
    EXPECT_EQ(unit_verdict::LedgerRow(KeyUnitRecord(TallyUnit(timing), jp, keymap::kLayoutUk, "SN-8", time, "1.4.0.0")),
              "2026-12-16 10:42:17,Taplore,1.4.0.0,SN-8,UK,Tenkeyless,FAIL,\"91 keys untested, 1 key chatters\",1,92,1,0,"
              "JP,set,not enough,0,0,,,untested chatter,\r\n");
    // A timing with no events marks the record as having nothing tested, unlike the single tapped
    // key above.
    EXPECT_FALSE(KeyUnitRecord(TallyUnit(KeyTiming(1000)), KeyProfile{}, 0, "", time, "1").anythingTested);
}

}  // namespace
}  // namespace keyboard_tester
