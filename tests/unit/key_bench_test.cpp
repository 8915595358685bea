// Taplore on a bench, the parts around the verdict: no PASS without keys to
// judge, the unit the report at close describes after "Next unit", and
// where keys go while the Key timing window is in front.
#include <gtest/gtest.h>

#include <string>

#include "ended_units.h"
#include "key_profile.h"
#include "key_report.h"
#include "key_routing.h"
#include "keyboard_layout.h"

namespace keyboard_tester {
namespace {

constexpr int kA = 42, kS = 43;

void Tap(KeyTiming& timing, int key, int64_t atMs) {
    timing.OnKeyEvent(key, true, 0, atMs);
    timing.OnKeyEvent(key, false, 0x80, atMs + 50);
}

std::string Field(const std::string& report, const std::string& name) {
    const std::size_t at = report.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "(none)";
    const std::size_t from = at + name.size() + 4;
    return report.substr(from, report.find("\r\n", from) - from);
}

// An empty custom profile, or a layout that is none of the four, leaves
// nothing to judge: that is no PASS, in the window, the report and the ledger.
TEST(KeyBench, NoPassWithoutKeysToJudge) {
    KeyTiming timing;
    Tap(timing, kA, 100);
    KeyProfile empty(KeyProfileKind::kCustom);
    const struct {
        const char* what;
        KeyProfile profile;
        int32_t layout;
    } cases[] = {
        {"empty custom profile", empty, keymap::kLayoutUs},
        {"no layout", KeyProfile{KeyProfileKind::kFull}, -1},
        {"layout past BR", KeyProfile{KeyProfileKind::kTenkeyless}, keymap::kJudgedLayoutCount},
    };
    for (const auto& c : cases) {
        const ProfileOutcome outcome = JudgeUnit(TallyUnit(timing), c.profile.Keys(c.layout));
        EXPECT_EQ(outcome.total, 0) << c.what;
        EXPECT_EQ(outcome.verdict.Text(), "FAIL (no keys to judge)") << c.what;
        const unit_verdict::UnitRecord row = KeyUnitRecord(TallyUnit(timing), c.profile, c.layout, "U1", {}, "1.4");
        EXPECT_EQ(row.verdict.Word(), "FAIL") << c.what;
        const std::string report = BuildKeyReport(timing, c.layout, c.profile, "U1", {}, 0);
        EXPECT_EQ(Field(report, "Verdict"), "FAIL (no keys to judge)") << c.what;
    }
    // A profile with keys judges as before.
    const ProfileOutcome full = JudgeUnit(TallyUnit(timing), KeyProfile{}.Keys(keymap::kLayoutUs));
    EXPECT_EQ(full.verdict.Text(), "FAIL (103 keys untested)");
}

// Unit 1 is tested, "Next unit" ends it and clears the statistics, and the
// program closes with nothing tested on unit 2: the exit code judges unit 1,
// and so does the report.
TEST(KeyBench, TheReportAtCloseDescribesTheLastUnitTested) {
    KeyTiming timing;
    EndedUnits ended;
    const struct {
        const char* what;
        int keysOfUnit2;
        const char* tested;
        bool unitUnderTest;
    } cases[] = {
        {"nothing tested yet", -1, "0 of 104", true},
        {"Next unit, then nothing", 0, "1 of 105", false},
        {"Next unit, then two keys", 2, "2 of 104", true},
    };
    for (const auto& c : cases) {
        timing.Reset(false);
        EndedUnits units;
        if (c.keysOfUnit2 >= 0) {
            Tap(timing, kA, 100);  // unit 1, on the UK picture
            units.UnitEnding(timing, keymap::kLayoutUk);
            timing.Reset(true);
            units.ClearPending();
            if (c.keysOfUnit2 > 0) Tap(timing, kA, 1000);
            if (c.keysOfUnit2 > 1) Tap(timing, kS, 2000);
            units.UnitEnding(timing, keymap::kLayoutUs);  // the close, or a Start on an empty unit
        }
        const EndedUnits::Reported reported = units.ReportAtClose(timing, keymap::kLayoutUs);
        EXPECT_EQ(reported.unitUnderTest, c.unitUnderTest) << c.what;
        const std::string report = BuildKeyReport(reported.timing, reported.layout, KeyProfile{}, "", {}, 0);
        EXPECT_EQ(Field(report, "Keys tested"), c.tested) << c.what;
    }
    // Units wait for their record in order; a tally of each.
    Tap(timing, kA, 5000);
    ended.UnitEnding(timing, keymap::kLayoutUs);
    timing.Reset(true);
    ended.UnitEnding(timing, keymap::kLayoutJp);
    ASSERT_EQ(ended.pending(), 2);
    EXPECT_TRUE(ended.Pending(0).tally.anythingTested());
    EXPECT_FALSE(ended.Pending(1).tally.anythingTested());
    EXPECT_EQ(ended.Pending(1).layout, keymap::kLayoutJp);
}

// Keys go to a window of the program only while a box that takes text has
// the focus in the Key timing window, or while a modal box is up.
TEST(KeyBench, KeysGoToTheTestUnlessABoxTakesThem) {
    const struct {
        WindowInFront front;
        bool textFocus;
        bool toWindow;
    } cases[] = {
        {WindowInFront::kKeyboard, false, false}, {WindowInFront::kKeyboard, true, false},
        {WindowInFront::kTool, false, false},     {WindowInFront::kTool, true, true},
        {WindowInFront::kModal, false, true},     {WindowInFront::kOther, true, false},
    };
    for (const auto& c : cases) {
        KeyRouting routing;
        routing.SetTextFocus(c.textFocus);
        routing.SetFront(c.front);
        EXPECT_EQ(routing.KeysToWindow(), c.toWindow) << static_cast<int>(c.front) << c.textFocus;
    }
}

}  // namespace
}  // namespace keyboard_tester
