// The key report's text: the whole of one report, the keys each layout's
// picture counts, the verdict and its reasons, and the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "key_report.h"
#include "keyboard_layout.h"
#include "key_timing.h"

namespace keyboard_tester {
namespace {

// Feeds made-up key events to a KeyTiming, has BuildKeyReport turn it into text, and compares that
// text line by line. Most tests go the same way: a fresh KeyTiming, events through OnKeyEvent
// (often by way of Tap or TapEveryShownKey), one report, then LineStarting to pick out the line of
// interest. The first test pins the full layout by line number instead. The last one leaves timing
// alone and drives FinishReportAtClose with callbacks that record what was called. Event times are
// ticks of kFrequency, so tests count in milliseconds and multiply by kMs.
constexpr int64_t kFrequency = 10'000'000;
constexpr int64_t kMs = kFrequency / 1000;
// A fixed time keeps the Date line predictable; the single-digit second also shows zero padding, 7
// becoming "07".
constexpr unit_verdict::LocalTime kDate{2026, 12, 16, 10, 42, 7};
// Every key of the picture: the count the report had before profiles.
const KeyProfile kMedia{KeyProfileKind::kMedia};
// Key indices, not characters. Their order matters: the rollover list and each group of table rows
// are expected by rising index, so W (29) comes before A (42).
constexpr int kA = 42, kS = 43, kD = 44, kE = 30, kW = 29, kLeftShift = 54, kSpace = 70, kLeftCtrl = 67;
constexpr int kKeypad5 = 93, kKeypad5Clear = 120, kHanja = 124;

// One press and its release. The bool argument decides which is which: other releases in these
// tests pass flags 0 and still count as releases.
void Tap(KeyTiming& timing, int key, int64_t atMs, int64_t holdMs) {
    timing.OnKeyEvent(key, true, 0, atMs * kMs);
    timing.OnKeyEvent(key, false, 0x80, (atMs + holdMs) * kMs);
}

// Every key of layout L's picture pressed once, 100 ms apart.
void TapEveryShownKey(KeyTiming& timing, int32_t layout) {
    // The first press lands at 100 ms, since t is raised before it is passed on. Each key goes
    // down only once, so no key can chatter against itself.
    int64_t t = 0;
    for (int key : ShownKeys(layout)) Tap(timing, key, t += 100, 50);
}

// Splits on CRLF only. Text that ends in CRLF gives no extra empty line at the end, while a last
// line without one is marked, so that it fails any exact comparison.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no CRLF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Searching backwards from position 0 can match only at the start of the line, so this is a prefix
// test. When no line matches, the returned text names the prefix, and the failed expectation shows
// what was looked for.
std::string LineStarting(const std::string& report, const std::string& start) {
    for (const std::string& line : Lines(report)) {
        if (line.rfind(start, 0) == 0) return line;
    }
    return "<no line " + start + ">";
}

TEST(KeyReport, TheWholeTextOfOneTest) {
    KeyTiming timing(kFrequency);
    // W A S D held together with Left Shift, Space and Left Ctrl; A chatters
    // once (9.8 ms), S twice; D is let go of twice without being pressed
    // again, E once without ever being pressed: E is untested, and listed.
    const int rollover[] = {kLeftShift, kW, kA, kS, kD, kSpace, kLeftCtrl};
    // All seven go down at the same tick and come up together 140 ms later, which gives every one
    // of them a first hold of 140.0 ms.
    for (int key : rollover) timing.OnKeyEvent(key, true, 0, 1000 * kMs);
    for (int key : rollover) timing.OnKeyEvent(key, false, 0, 1140 * kMs);
    // A was released at 1140 ms and goes down again at 1149.8, a 9.8 ms gap under the 30 ms
    // threshold. It is held for 85.2 ms. Its release is stamped 1235 ms but is fed before S's
    // press at 1150, so by call order A is already up by then.
    timing.OnKeyEvent(kA, true, 0, 1140 * kMs + 98 * kMs / 10);
    timing.OnKeyEvent(kA, false, 0, 1140 * kMs + 98 * kMs / 10 + 852 * kMs / 10);
    // S came up at 1140, so this press follows a 10 ms gap and the next one, at 1165 after a
    // release at 1160, a 5 ms gap: two chatters, the shortest 5.0 ms.
    Tap(timing, kS, 1150, 10);
    Tap(timing, kS, 1165, 10);
    timing.OnKeyEvent(kD, false, 0, 2000 * kMs);
    timing.OnKeyEvent(kD, false, 0, 2001 * kMs);
    timing.OnKeyEvent(kE, false, 0, 2002 * kMs);
    // Flag 0x10 marks the press as injected. It is counted on its own line and leaves A at two
    // presses in the table.
    timing.OnKeyEvent(kA, true, 0x10, 3000 * kMs);
    // The hook went missing once and three key events went past it.
    timing.CountHookReinstall();
    timing.CountEventsMissedByHook(3);
    const std::string report = BuildKeyReport(timing, 0, kMedia, "A-1", kDate, 4000 * kMs);
    const std::vector<std::string> lines = Lines(report);
    // Fatal on purpose: the checks below index up to lines[28], which must exist.
    ASSERT_EQ(lines.size(), 29u) << report;
    EXPECT_EQ(lines[0], "Taplore key report");
    EXPECT_EQ(lines[1], "Date: 2026-12-16 10:42:07");
    EXPECT_EQ(lines[2], "Layout: US");
    EXPECT_EQ(lines[3], "Chatter threshold: 30 ms");
    EXPECT_EQ(lines[4], "Keys tested: 7 of 122");
    EXPECT_EQ(lines[5].substr(0, 35), "Untested keys: Esc, F1, F2, F3, F4,");
    EXPECT_EQ(lines[5].find(", W,"), std::string::npos);
    EXPECT_NE(lines[5].find(", E,"), std::string::npos);
    EXPECT_NE(lines[5].find(", Numpad 5, "), std::string::npos);
    EXPECT_EQ(lines[5].find("Numpad Clear"), std::string::npos);
    EXPECT_EQ(lines[6], "Chattering keys: 2");
    // Listed by key index, not in the order pressed, which began with Left Shift.
    EXPECT_EQ(lines[7], "Most keys held at once: 7 (W, A, S, D, Left Shift, Left Ctrl, Space)");
    EXPECT_EQ(lines[8], "Phantom releases: 3");
    EXPECT_EQ(lines[9], "Injected events ignored: 1");
    // 122 keys less the 7 pressed leaves 115. The phantom releases are two of D and one of E.
    EXPECT_EQ(lines[10], "Verdict: FAIL (115 keys untested, 2 keys chatter, 3 phantom releases)");
    EXPECT_EQ(lines[11], "Profile: Full size with media keys");
    EXPECT_EQ(lines[12], "Unit: A-1");
    EXPECT_EQ(lines[13], "Judged layout: US (followed)");
    // One gap between presses of different keys; the seven keys held
    // together are a chord, with no rate to judge it by (A was let go of
    // before S went down 0.2 ms after it: one key after another, no chord).
    EXPECT_EQ(lines[14], "Report rate: not enough key events (1 of 200 gaps)");
    EXPECT_EQ(lines[15], "Chord split: not judged (1 chord, no report rate)");
    EXPECT_EQ(lines[16], "Expected rate: none");
    EXPECT_EQ(lines[17], "Hook reinstalled: 1 times");
    EXPECT_EQ(lines[18], "Key events missed by the hook: 3");
    EXPECT_EQ(lines[19], "");
    EXPECT_EQ(lines[20], "Key,Presses,Chatter,Shortest gap ms,Median hold ms,Longest hold ms,Phantom releases");
    // Chattering keys first; then the others, each group by key index; a
    // key with phantom releases only is among them.
    EXPECT_EQ(lines[21], "A,2,1,9.8,112.6,140.0,0");
    EXPECT_EQ(lines[22], "S,3,2,5.0,10.0,140.0,0");
    EXPECT_EQ(lines[23], "W,1,0,,140.0,140.0,0");
    EXPECT_EQ(lines[24], "E,0,0,,,,1");
    EXPECT_EQ(lines[25], "D,1,0,,140.0,140.0,2");
    EXPECT_EQ(lines[26], "Left Shift,1,0,,140.0,140.0,0");
    EXPECT_EQ(lines[27], "Left Ctrl,1,0,,140.0,140.0,0");
    EXPECT_EQ(lines[28], "Space,1,0,,140.0,140.0,0");
}

TEST(KeyReport, KeysCountedPerLayout) {
    struct Case {
        int32_t layout;
        const char* name;
        std::size_t shown;
        int onlyHere, absentHere;
    };
    // 123, 124, 125 and 128 records with a rectangle, less the second record
    // of keypad 5.
    const Case cases[] = {
        {0, "US", 122, kA, kHanja},
        {1, "UK", 123, 55, kHanja},
        {2, "KR", 124, kHanja, 55},
        {3, "JP", 127, 126, kHanja},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> shown = ShownKeys(c.layout);
        EXPECT_EQ(shown.size(), c.shown);
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.onlyHere), shown.end());
        EXPECT_EQ(std::find(shown.begin(), shown.end(), c.absentHere), shown.end());
        KeyTiming timing(kFrequency);
        TapEveryShownKey(timing, c.layout);
        const std::string report = BuildKeyReport(timing, c.layout, kMedia, "", kDate, 0);
        EXPECT_EQ(LineStarting(report, "Layout: "), std::string("Layout: ") + c.name);
        EXPECT_EQ(LineStarting(report, "Keys tested: "),
                  "Keys tested: " + std::to_string(c.shown) + " of " + std::to_string(c.shown));
        // With nothing untested the line stays, ending in the space after the colon.
        EXPECT_EQ(LineStarting(report, "Untested keys:"), "Untested keys: ");
        EXPECT_EQ(LineStarting(report, "Verdict: "), "Verdict: PASS");
    }
}

// Keys are named by the legends of the layout the picture shows: the
// untested keys, the rollover and the table.
TEST(KeyReport, KeyNamesFollowTheLegendsOfTheLayoutShown) {
    struct Case {
        int32_t layout;
        std::vector<int> untested;
        const char* names;
        const char* row;
    };
    // One index can carry different legends: 40 is Hash on UK but Backslash on US, 38 is At on JP
    // but Left Bracket on US. The US case lists 40 before 38, yet the report names 38 first, so
    // the order comes from the report and not from this list. The last index of each case is the
    // one whose table row is checked.
    const Case cases[] = {
        {keymap::kLayoutUk, {40, 55}, "Untested keys: Hash, Backslash", "Backslash,"},
        {keymap::kLayoutJp, {25, 38, 52}, "Untested keys: Caret, At, Colon", "Colon,"},
        {keymap::kLayoutUs, {40, 38}, "Untested keys: Left Bracket, Backslash", "Left Bracket,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        KeyTiming timing(kFrequency);
        int64_t at = 0;
        for (int key : ShownKeys(c.layout)) {
            if (std::find(c.untested.begin(), c.untested.end(), key) == c.untested.end()) Tap(timing, key, at += 100, 50);
        }
        // An untouched key gets no table row, so a release without a press brings it into the
        // table while leaving it untested: no presses, blank times, one phantom release.
        timing.OnKeyEvent(c.untested.back(), false, 0x80, (at += 100) * kMs);  // a phantom release, listed
        const std::string report = BuildKeyReport(timing, c.layout, KeyProfile{}, "", kDate, 0);
        EXPECT_EQ(LineStarting(report, "Untested keys:"), c.names);
        EXPECT_EQ(LineStarting(report, c.row), std::string(c.row) + "0,0,,,,1");
    }
}

TEST(KeyReport, VerdictReasonsInOrder) {
    struct Case {
        const char* what;
        void (*act)(KeyTiming&);
        const char* verdict;
    };
    const Case cases[] = {
        {"nothing pressed", [](KeyTiming&) {}, "Verdict: FAIL (122 keys untested)"},
        {"all but one",
         [](KeyTiming& t) {
             int64_t at = 0;
             for (int key : ShownKeys(0)) {
                 if (key != kKeypad5) Tap(t, key, at += 100, 50);
             }
         },
         "Verdict: FAIL (1 key untested)"},
        {"keypad 5 under its second code counts as keypad 5",
         [](KeyTiming& t) {
             int64_t at = 0;
             for (int key : ShownKeys(0)) Tap(t, key == kKeypad5 ? kKeypad5Clear : key, at += 100, 50);
         },
         "Verdict: PASS"},
        {"all, one chatters",
         [](KeyTiming& t) {
             TapEveryShownKey(t, 0);
             // The earlier taps end by 12,250 ms, so the press at 100,000 is clear of them. That
             // tap is released at 100,050 and the next press comes 8 ms later: exactly one
             // chatter.
             Tap(t, kA, 100000, 50);
             Tap(t, kA, 100058, 50);
         },
         "Verdict: FAIL (1 key chatters)"},
        {"all, one phantom release",
         [](KeyTiming& t) {
             TapEveryShownKey(t, 0);
             // A is already up after its tap, so this release has no press to match, whatever its
             // time stamp.
             t.OnKeyEvent(kA, false, 0, 0);
         },
         "Verdict: FAIL (1 phantom release)"},
        {"all, injected keys say nothing",
         [](KeyTiming& t) {
             TapEveryShownKey(t, 0);
             // Down, up, down, up at a single tick: if injected events counted, the second press
             // would follow a 0 ms gap and chatter.
             for (int i = 0; i < 4; ++i) t.OnKeyEvent(kA, i % 2 == 0, 0x10, 0);
         },
         "Verdict: PASS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(kFrequency);
        c.act(timing);
        EXPECT_EQ(LineStarting(BuildKeyReport(timing, 0, kMedia, "", kDate, 0), "Verdict: "), c.verdict);
    }
}

TEST(KeyReport, AnEmptyTestAndTheNumbers) {
    KeyTiming timing(kFrequency);
    const std::string report = BuildKeyReport(timing, 0, kMedia, "", kDate, 0);
    EXPECT_EQ(LineStarting(report, "Most keys"), "Most keys held at once: 0");
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
    // With no key touched, the column headings are the last line.
    EXPECT_EQ(Lines(report).back(),
              "Key,Presses,Chatter,Shortest gap ms,Median hold ms,Longest hold ms,Phantom releases");
    struct Case {
        double ms;
        const char* text;
    };
    // Rounded to one decimal: 9.84 goes down and 9.86 up. Zero is a real value and prints as 0.0,
    // while a negative one gives empty text.
    for (const Case& c : {Case{9.84, "9.8"}, Case{9.86, "9.9"}, Case{0, "0.0"}, Case{140, "140.0"},
                          Case{-1, ""}, Case{123456.7, "123456.7"}}) {
        EXPECT_EQ(FormatMs(c.ms), c.text) << c.ms;
    }
}

TEST(KeyReport, AReportThatCannotBeWrittenAtCloseIsToldAndEndsTheProgramWithCode2) {
    struct Case {
        const char* what;
        std::wstring path;
        std::wstring failure;  // what the write returns
        int exitCode;
        bool writes;
        std::wstring told;
    };
    const std::wstring path = L"C:\\bench\\r.txt";
    const Case cases[] = {
        {"no /report", L"", L"", 0, false, L""},
        {"written", path, L"", 0, true, L""},
        {"the folder has gone", path, L"The system cannot find the path specified.", 2, true,
         L"Could not write the report to C:\\bench\\r.txt: The system cannot find the path specified."},
        {"the file is locked", path, L"Access denied.", 2, true,
         L"Could not write the report to C:\\bench\\r.txt: Access denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tells a write that succeeded from one that was never tried: both end with code 0 and no
        // message.
        bool wrote = false;
        std::vector<std::wstring> told;
        const int exitCode = FinishReportAtClose(
            c.path,
            [&] {
                wrote = true;
                return c.failure;
            },
            [&](const std::wstring& text) { told.push_back(text); });
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(wrote, c.writes);
        // Comparing the whole list also catches a message told twice, or one told when nothing
        // failed.
        EXPECT_EQ(told, c.told.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.told});
    }
}

}  // namespace
}  // namespace keyboard_tester
