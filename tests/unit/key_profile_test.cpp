// Key profiles: the keys each built-in profile asks of each layout, the
// custom profile file (names, comments, errors with their line) and the file
// "learn" writes, `/keys`, and the verdict over a profile in the report's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_names.h"
#include "key_profile.h"
#include "key_report.h"
#include "keyboard_layout.h"

namespace keyboard_tester {
namespace {

constexpr int kNumLock = 84, kNumpadEnter = 100, kKeypad5 = 93, kKeypad5Clear = 120, kBrowserBack = 101;
constexpr int kVolumeUp = 118, kHanja = 124, kYen = 126, kEsc = 0, kA = 42;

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
        for (int key : ShownKeys(c.layout)) shown.Set(key);
        const KeySet media = ProfileKeys(KeyProfileKind::kMedia, c.layout);
        for (int key = 0; key < kTimedKeyCount; ++key) EXPECT_EQ(media.Has(key), shown.Has(key)) << key;
    }
    EXPECT_EQ(KeyCount(ProfileKeys(KeyProfileKind::kFull, 4)), 0);  // no such layout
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
    EXPECT_FALSE(ProfileKeys(KeyProfileKind::kFull, keymap::kLayoutUs).Has(kHanja));
    EXPECT_TRUE(ProfileKeys(KeyProfileKind::kFull, keymap::kLayoutKr).Has(kHanja));
    EXPECT_TRUE(ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutJp).Has(kYen));
}

TEST(CustomProfile, ReadsNamesAndCommentsAndNamesTheBadLine) {
    const struct {
        const char* what;
        std::string text;
        std::vector<int> keys;  // when it parses
        const char* error;
        int errorLine;
    } cases[] = {
        {"names and comments", "# a 60 % board\nEsc\r\n\n  A  \n  # indented comment\nNumpad 5 # the middle\n",
         {kEsc, kA, kKeypad5}, "", 0},
        {"letter case, twice", "esc\nESC\nnumpad enter\n", {kEsc, kNumpadEnter}, "", 0},
        {"keypad 5's second name", "Numpad Clear\n", {kKeypad5}, "", 0},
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
        if (!profile.ok()) continue;
        EXPECT_EQ(profile.count, static_cast<int>(c.keys.size())) << c.what;
        for (int key : c.keys) EXPECT_TRUE(profile.keys.Has(key)) << c.what << ": " << key;
    }
    const std::string longName(200, 'x');
    EXPECT_EQ(ParseCustomProfile(longName).error, "line 1: unknown key name \"" + std::string(40, 'x') + "...\"");
}

TEST(CustomProfile, EveryKeyNameReadsBackAndALearnedProfileIsTheSameSet) {
    // Every name of the key table is one key, whatever its letter case.
    for (int key = 0; key < keymap::kNamedKeyCount; ++key) {
        const CustomProfile profile = ParseCustomProfile(keymap::KeyName(key));
        ASSERT_TRUE(profile.ok()) << keymap::KeyName(key);
        EXPECT_TRUE(profile.keys.Has(key == kKeypad5Clear ? kKeypad5 : key)) << keymap::KeyName(key);
        EXPECT_EQ(profile.count, 1) << keymap::KeyName(key) << " is ambiguous";
    }
    // Learned from a unit: its tested keys (keypad 5 by its second code), one a line.
    KeySet tested = ProfileKeys(KeyProfileKind::kTenkeyless, keymap::kLayoutJp);
    tested.Set(kKeypad5Clear);
    tested.Set(kVolumeUp);
    const std::string text = LearnedProfileText(tested);
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const CustomProfile learned = ParseCustomProfile(text);
    ASSERT_TRUE(learned.ok()) << learned.error;
    EXPECT_EQ(learned.count, 92 + 2);
    for (int key = 0; key < kTimedKeyCount; ++key) {
        EXPECT_EQ(learned.keys.Has(key), key == kKeypad5 || (key != kKeypad5Clear && tested.Has(key))) << key;
    }
}

TEST(KeysOption, WordsOrAFile) {
    const struct {
        std::vector<std::wstring> args;
        bool given;
        KeyProfileKind kind;
        const wchar_t* path;
        const wchar_t* error;
    } cases[] = {
        {{}, false, KeyProfileKind::kFull, L"", L""},
        {{L"/keys", L"full"}, true, KeyProfileKind::kFull, L"", L""},
        {{L"-KEYS", L"Media"}, true, KeyProfileKind::kMedia, L"", L""},
        {{L"/report", L"r.txt", L"/keys", L"TKL"}, true, KeyProfileKind::kTenkeyless, L"", L""},
        {{L"/keys", L"C:\\profiles\\k60.txt"}, true, KeyProfileKind::kCustom, L"C:\\profiles\\k60.txt", L""},
        {{L"/keys", L".\\full"}, true, KeyProfileKind::kCustom, L".\\full", L""},
        {{L"/keys"}, true, KeyProfileKind::kFull, L"", L"/keys needs full, media, tkl or a profile file."},
    };
    for (const auto& c : cases) {
        const KeysOption option = ParseKeysOption(c.args);
        const std::wstring what = c.args.empty() ? L"" : c.args.back();
        EXPECT_EQ(option.given, c.given);
        EXPECT_EQ(option.kind, c.kind) << what.size();
        EXPECT_EQ(option.path, c.path);
        EXPECT_EQ(option.error, c.error);
    }
}

// The shared wording gives the key report's verdict line unchanged.
TEST(KeyVerdict, SameWordsAsTheKeyReport) {
    KeyTiming timing(1000);
    timing.OnKeyEvent(kA, true, 0, 1000);
    timing.OnKeyEvent(kA, false, 0x80, 1050);
    timing.OnKeyEvent(kA, true, 0, 1060);  // chatter: 10 ms after the release
    timing.OnKeyEvent(kA, false, 0x80, 1100);
    timing.OnKeyEvent(kEsc, false, 0x80, 1200);  // a phantom release, which tests Esc too
    const std::string report = BuildKeyReport(timing, keymap::kLayoutUs, ReportDate{}, 2000);
    const std::string line = KeyVerdict(122 - 2, 1, 1).Line();
    EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << report;
    EXPECT_EQ(KeyVerdict(0, 0, 0).Line(), "Verdict: PASS");
    EXPECT_EQ(KeyVerdict(1, 2, 0).Text(), "FAIL (1 key untested, 2 keys chatter)");
}

}  // namespace
}  // namespace keyboard_tester
