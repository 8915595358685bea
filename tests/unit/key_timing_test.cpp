// Key timing from tables of timed events (a 10 MHz counter, as Windows and
// Wine report it): chatter around the threshold, auto-repeat, injected events,
// phantom releases, rollover, recounting after a threshold change, the
// restart; and the key names the report prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "key_names.h"
#include "key_table.h"
#include "key_profile.h"
#include "key_timing.h"
#include "keyboard_layout.h"
#include "keyboard_tester.h"
#include "recording_keyboard_host.h"

namespace keyboard_tester {
namespace {

constexpr int64_t kFrequency = 10'000'000;
constexpr int64_t kTicksPerMs = kFrequency / 1000;
constexpr int kA = 42, kS = 43, kD = 44, kW = 29, kLeftShift = 54, kSpace = 70;
constexpr int kHanjaKey = 124, kHanYeongKey = 125;
constexpr uint32_t kInjected = 0x10;

struct Ev {
    int key;
    bool down;
    int64_t ticks;
    uint32_t flags = 0;
};

void Feed(KeyTiming& timing, const std::vector<Ev>& events) {
    for (const Ev& e : events) timing.OnKeyEvent(e.key, e.down, e.flags, e.ticks);
}

// A press at `at` ms held for `holdMs`, as two events.
std::vector<Ev> Tap(int key, int64_t atTicks, int64_t holdTicks) {
    return {{key, true, atTicks}, {key, false, atTicks + holdTicks}};
}

TEST(KeyTiming, ChatterIsAGapBelowTheThresholdSinceTheSameKeysRelease) {
    struct Case {
        const char* what;
        int64_t gapTicks;
        uint32_t chatter;
    };
    const Case cases[] = {
        {"8 ms", 8 * kTicksPerMs, 1},
        {"one tick below 30 ms", 30 * kTicksPerMs - 1, 1},
        {"exactly 30 ms", 30 * kTicksPerMs, 0},
        {"one tick above 30 ms", 30 * kTicksPerMs + 1, 0},
        {"150 ms", 150 * kTicksPerMs, 0},
        {"no time at all", 0, 1},
        {"an hour", 3600 * kFrequency, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(kFrequency);
        const int64_t release = 100 * kTicksPerMs;
        Feed(timing, {{kA, true, 0}, {kA, false, release}, {kA, true, release + c.gapTicks},
                      {kA, false, release + c.gapTicks + 50 * kTicksPerMs}});
        const KeyTimingRow row = timing.Row(kA, 0);
        EXPECT_EQ(row.presses, 2u);
        EXPECT_EQ(row.chatter, c.chatter);
        EXPECT_EQ(timing.Chattered(kA), c.chatter != 0);
        EXPECT_EQ(timing.chatteringKeyCount(), static_cast<int>(c.chatter));
        if (c.chatter != 0) {
            EXPECT_DOUBLE_EQ(row.shortestChatterGapMs, static_cast<double>(c.gapTicks) / kTicksPerMs);
        } else {
            EXPECT_LT(row.shortestChatterGapMs, 0);
        }
    }
}

TEST(KeyTiming, ChatterIsJudgedOnTheCounterAndOnTheSystemStamps) {
    // A release, then the press `counterMs` later by the counter and
    // `stampGapMs` later by the system's stamps (steps of up to 16 ms); the
    // threshold is 30 ms.
    struct Case {
        const char* what;
        double counterMs;
        uint32_t releaseStamp;
        int64_t stampGapMs;
        uint32_t chatter;
        double judgedMs;  // the gap the press is judged on, shown as its gap
    };
    const Case cases[] = {
        {"held back and handed over at once: 47 ms by the stamps", 0.05, 5000, 47, 0, 31},
        {"the stamps allow 30 ms: not below the threshold", 0.05, 5000, 46, 0, 30},
        {"the stamps allow 29 ms: chatter", 0.05, 5000, 45, 1, 29},
        {"real chatter, one stamp step apart", 8, 5000, 16, 1, 8},
        {"real chatter, the same stamp", 8, 5000, 0, 1, 8},
        {"the stamps never condemn: the counter's 50 ms stand", 50, 5000, 0, 0, 50},
        {"a press stamped before its release says nothing", 0.05, 5000, -20, 1, 0.05},
        {"stamps across their wrap", 0.05, 0xFFFFFFF0u, 48, 0, 32},
        {"no stamps at all", 8, 0, 0, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(kFrequency);
        const int64_t release = 100 * kTicksPerMs;
        timing.OnKeyEvent(kA, true, 0, 0, c.releaseStamp - 100);
        timing.OnKeyEvent(kA, false, 0x80, release, c.releaseStamp);
        timing.OnKeyEvent(kA, true, 0, release + static_cast<int64_t>(c.counterMs * kTicksPerMs),
                          c.releaseStamp + static_cast<uint32_t>(c.stampGapMs));
        EXPECT_EQ(timing.Row(kA, 0).chatter, c.chatter);
        // The judged gap is what is kept: a new threshold recounts with it.
        timing.SetThresholdMs(kMaxChatterThresholdMs);
        EXPECT_EQ(timing.Row(kA, 0).chatter, 1u);
        EXPECT_NEAR(timing.Row(kA, 0).shortestChatterGapMs, c.judgedMs, 1e-9);
    }
}

TEST(KeyTiming, ChatterTakesTheShortestGapAndCountsEachPressOnce) {
    KeyTiming timing(kFrequency);
    // Releases at 10, 30, 60 ms; presses again 12, 4 and 50 ms later.
    Feed(timing, {{kA, true, 0},
                  {kA, false, 10 * kTicksPerMs},
                  {kA, true, 22 * kTicksPerMs},
                  {kA, false, 30 * kTicksPerMs},
                  {kA, true, 34 * kTicksPerMs},
                  {kA, false, 60 * kTicksPerMs},
                  {kA, true, 110 * kTicksPerMs},
                  {kA, false, 120 * kTicksPerMs}});
    const KeyTimingRow row = timing.Row(kA, 0);
    EXPECT_EQ(row.presses, 4u);
    EXPECT_EQ(row.chatter, 2u);
    EXPECT_DOUBLE_EQ(row.shortestChatterGapMs, 4.0);
    // Another key's release does not count as this key's.
    KeyTiming other(kFrequency);
    Feed(other, {{kS, true, 0}, {kS, false, 10 * kTicksPerMs}, {kA, true, 12 * kTicksPerMs}});
    EXPECT_EQ(other.Row(kA, 0).chatter, 0u);
}

TEST(KeyTiming, EventsThatAreNoPressOrRelease) {
    struct Case {
        const char* what;
        std::vector<Ev> events;
        uint32_t presses, repeats, phantoms;
        uint64_t ignored;
        double longestHoldMs;
        bool tested;  // by a press
    };
    const Case cases[] = {
        {"auto-repeat: downs of a key that is down",
         {{kA, true, 0}, {kA, true, 500 * kTicksPerMs}, {kA, true, 533 * kTicksPerMs},
          {kA, false, 600 * kTicksPerMs}},
         1, 2, 0, 0, 600.0, true},
        {"a release of a key that was not down",
         {{kA, false, 0}, {kA, true, 10 * kTicksPerMs}, {kA, false, 20 * kTicksPerMs},
          {kA, false, 25 * kTicksPerMs}},
         1, 0, 2, 0, 10.0, true},
        {"a release alone tests nothing", {{kA, false, 0}}, 0, 0, 1, 0, -1, false},
        {"injected events count nowhere but in the ignored count",
         {{kA, true, 0, kInjected}, {kA, false, 5 * kTicksPerMs, kInjected},
          {kA, true, 8 * kTicksPerMs, kInjected}, {kA, false, 9 * kTicksPerMs, kInjected | 0x80},
          {135, true, 10 * kTicksPerMs, kInjected}},
         0, 0, 0, 5, -1, false},
        {"an injected release does not end a real hold",
         {{kA, true, 0}, {kA, false, 5 * kTicksPerMs, kInjected}, {kA, false, 40 * kTicksPerMs}},
         1, 0, 0, 1, 40.0, true},
        {"a key in no record is not counted",
         {{135, true, 0}, {135, false, 10 * kTicksPerMs}, {-1, true, 0}},
         0, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(kFrequency);
        Feed(timing, c.events);
        const KeyTimingRow row = timing.Row(kA, 0);
        EXPECT_EQ(row.presses, c.presses);
        EXPECT_EQ(row.repeats, c.repeats);
        EXPECT_EQ(row.phantomReleases, c.phantoms);
        EXPECT_EQ(timing.totalPhantomReleases(), c.phantoms);
        EXPECT_EQ(timing.ignoredEvents(), c.ignored);
        EXPECT_DOUBLE_EQ(row.longestHoldMs, c.longestHoldMs);
        EXPECT_EQ(row.chatter, 0u);
        EXPECT_EQ(timing.Tested(kA), c.tested);
        EXPECT_EQ(timing.heldNow(), 0);
    }
}

TEST(KeyTiming, AKeyDownBeforeTheTimingSawItIsNoPhantom) {
    const int64_t ms = kTicksPerMs;
    struct Case {
        const char* what;
        bool marked;
        std::vector<Ev> events;
        uint32_t presses, phantoms, chatter;
        double longestHoldMs;
        int heldNow;
    };
    const Case cases[] = {
        {"its release: neither a phantom nor a hold", true, {{kA, false, 100 * ms}}, 0, 0, 0, -1, 0},
        {"the release is real: a press 8 ms after it chatters", true,
         {{kA, false, 100 * ms}, {kA, true, 108 * ms}}, 1, 0, 1, -1, 1},
        {"only the first release is spared", true, {{kA, false, 100 * ms}, {kA, false, 200 * ms}}, 0, 1, 0, -1, 0},
        {"a press first spends the mark", true,
         {{kA, true, 100 * ms}, {kA, false, 150 * ms}, {kA, false, 200 * ms}}, 1, 1, 0, 50, 0},
        {"an injected release spends nothing", true,
         {{kA, false, 90 * ms, kInjected}, {kA, false, 100 * ms}}, 0, 0, 0, -1, 0},
        {"unmarked, the release is a phantom", false, {{kA, false, 100 * ms}}, 0, 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(kFrequency);
        KeySet keys;
        if (c.marked) keys.Set(kA);
        timing.MarkDownUnseen(keys);
        Feed(timing, c.events);
        const KeyTimingRow row = timing.Row(kA, 0);
        EXPECT_EQ(row.presses, c.presses);
        EXPECT_EQ(row.phantomReleases, c.phantoms);
        EXPECT_EQ(row.chatter, c.chatter);
        EXPECT_DOUBLE_EQ(row.longestHoldMs, c.longestHoldMs);
        EXPECT_EQ(timing.heldNow(), c.heldNow);
    }
    // A key the timing holds stays held, and its release ends its hold; a
    // restart keeps the mark, a start drops it.
    KeyTiming timing(kFrequency);
    KeySet both;
    both.Set(kA);
    both.Set(kS);
    Feed(timing, {{kS, true, 0}});
    timing.MarkDownUnseen(both);
    Feed(timing, {{kS, false, 40 * ms}});
    EXPECT_DOUBLE_EQ(timing.Row(kS, 0).longestHoldMs, 40);
    timing.Reset(/*keepHeld=*/true);
    Feed(timing, {{kA, false, 50 * ms}});
    EXPECT_EQ(timing.totalPhantomReleases(), 0u);
    EXPECT_EQ(timing.heldNow(), 0);
    timing.MarkDownUnseen(both);
    timing.Reset(/*keepHeld=*/false);
    Feed(timing, {{kA, false, 60 * ms}});
    EXPECT_EQ(timing.totalPhantomReleases(), 1u);
}

TEST(KeyTiming, RolloverKeepsTheMostKeysHeldAtOnceAndWhichTheyWere) {
    KeyTiming timing(kFrequency);
    const int64_t ms = kTicksPerMs;
    // W A S D held together, then A and S let go and Shift and Space added:
    // four at once twice, never five.
    Feed(timing, {{kW, true, 0 * ms}, {kA, true, 1 * ms}, {kS, true, 2 * ms}, {kD, true, 3 * ms}});
    EXPECT_EQ(timing.heldNow(), 4);
    Feed(timing, {{kA, true, 400 * ms}, {kA, false, 4 * ms + 400 * ms}, {kS, false, 405 * ms},
                  {kLeftShift, true, 410 * ms}, {kSpace, true, 411 * ms}});
    EXPECT_EQ(timing.heldNow(), 4);
    EXPECT_EQ(timing.mostHeld(), 4);
    std::set<int> most;
    for (int key = 0; key < kTimedKeyCount; ++key) {
        if (timing.mostHeldKeys().Has(key)) most.insert(key);
    }
    EXPECT_EQ(most, (std::set<int>{kW, kA, kS, kD}));
    // A fifth key held on top sets a new most.
    Feed(timing, {{kA, true, 420 * ms}});
    EXPECT_EQ(timing.mostHeld(), 5);
    EXPECT_TRUE(timing.mostHeldKeys().Has(kLeftShift));
    EXPECT_FALSE(timing.mostHeldKeys().Has(kS));
    Feed(timing, {{kW, false, 500 * ms}, {kD, false, 500 * ms}, {kA, false, 500 * ms},
                  {kLeftShift, false, 500 * ms}, {kSpace, false, 500 * ms}});
    EXPECT_EQ(timing.heldNow(), 0);
    EXPECT_EQ(timing.mostHeld(), 5);
}

TEST(KeyTiming, AThresholdChangeRecountsFromTheRecordedGaps) {
    KeyTiming timing(kFrequency);
    const int64_t ms = kTicksPerMs;
    // Gaps of 8, 25, 45.5 and 150 ms before presses 2 to 5.
    int64_t t = 0;
    for (int64_t gap : {int64_t{-1}, 8 * ms, 25 * ms, 45 * ms + ms / 2, 150 * ms}) {
        if (gap >= 0) t += gap;
        Feed(timing, Tap(kA, t, 20 * ms));
        t += 20 * ms;
    }
    struct Case {
        int set;
        int threshold;
        uint32_t chatter;
        double shortest;
    };
    const Case cases[] = {
        {30, 30, 2, 8.0}, {5, 5, 0, -1}, {8, 8, 0, -1}, {9, 9, 1, 8.0},  {46, 46, 3, 8.0},
        {45, 45, 2, 8.0}, {200, 200, 4, 8.0}, {0, 1, 0, -1}, {-7, 1, 0, -1}, {999, 200, 4, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        timing.SetThresholdMs(c.set);
        EXPECT_EQ(timing.thresholdMs(), c.threshold);
        EXPECT_EQ(timing.Row(kA, 0).chatter, c.chatter);
        EXPECT_DOUBLE_EQ(timing.Row(kA, 0).shortestChatterGapMs, c.shortest);
    }
    // New presses are judged by the threshold set now.
    timing.SetThresholdMs(10);
    Feed(timing, Tap(kA, t + 9 * ms, 20 * ms));
    EXPECT_EQ(timing.Row(kA, 0).chatter, 2u);
}

TEST(KeyTiming, HoldTimes) {
    const int64_t ms = kTicksPerMs;
    struct Case {
        const char* what;
        std::vector<int64_t> holdsMs;
        double median, longest;
    };
    const Case cases[] = {
        {"one hold", {85}, 85, 85},
        {"odd count", {140, 60, 85}, 85, 140},
        {"even count: the middle two averaged", {100, 40, 60, 300}, 80, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(kFrequency);
        int64_t t = 0;
        for (int64_t hold : c.holdsMs) {
            Feed(timing, Tap(kA, t, hold * ms));
            t += hold * ms + 1000 * ms;
        }
        const KeyTimingRow row = timing.Row(kA, t);
        EXPECT_DOUBLE_EQ(row.medianHoldMs, c.median);
        EXPECT_DOUBLE_EQ(row.longestHoldMs, c.longest);
        EXPECT_FALSE(row.heldNow);
    }
    // Past the sample ring the median follows the latest holds; the longest
    // hold is of all of them.
    KeyTiming many(kFrequency);
    int64_t t = 0;
    Feed(many, Tap(kA, t, 900 * ms));
    t += 2000 * ms;
    for (int i = 0; i < kHoldSamples; ++i, t += 100 * ms) Feed(many, Tap(kA, t, 50 * ms));
    EXPECT_DOUBLE_EQ(many.Row(kA, t).medianHoldMs, 50);
    EXPECT_DOUBLE_EQ(many.Row(kA, t).longestHoldMs, 900);
    // A key held now is marked held long after 5 s.
    KeyTiming held(kFrequency);
    Feed(held, {{kA, true, 1000 * ms}});
    EXPECT_TRUE(held.Row(kA, 1000 * ms).heldNow);
    EXPECT_FALSE(held.Row(kA, 6000 * ms).heldLong);
    EXPECT_TRUE(held.Row(kA, 6001 * ms).heldLong);
    EXPECT_LT(held.Row(kA, 6001 * ms).medianHoldMs, 0);
}

TEST(KeyTiming, ResetClearsEverythingAndMayKeepTheKeysHeldNow) {
    const int64_t ms = kTicksPerMs;
    for (bool keepHeld : {false, true}) {
        SCOPED_TRACE(keepHeld ? "restart with keys held" : "start");
        KeyTiming timing(kFrequency);
        timing.SetThresholdMs(50);
        Feed(timing, Tap(kA, 0, 30 * ms));
        Feed(timing, Tap(kA, 40 * ms, 30 * ms));
        Feed(timing, {{kS, false, 80 * ms}, {kD, true, 90 * ms, kInjected}, {kW, true, 100 * ms},
                      {kSpace, true, 110 * ms}});
        ASSERT_TRUE(timing.Chattered(kA));
        timing.Reset(keepHeld);
        for (int key = 0; key < kTimedKeyCount; ++key) {
            const KeyTimingRow row = timing.Row(key, 0);
            EXPECT_EQ(row.presses + row.chatter + row.phantomReleases + row.repeats, 0u) << key;
            EXPECT_LT(row.longestHoldMs, 0) << key;
            EXPECT_FALSE(timing.Tested(key)) << key;
        }
        EXPECT_FALSE(timing.Chattered(kA));
        EXPECT_EQ(timing.ignoredEvents(), 0u);
        EXPECT_EQ(timing.thresholdMs(), 50);  // a setting, not a statistic
        EXPECT_EQ(timing.heldNow(), keepHeld ? 2 : 0);
        EXPECT_EQ(timing.mostHeld(), keepHeld ? 2 : 0);
        // The held keys' releases: no phantom after a restart, and no hold
        // that began before it; a phantom after a start that forgot them.
        Feed(timing, {{kW, false, 5000 * ms}, {kSpace, false, 5000 * ms}});
        EXPECT_EQ(timing.totalPhantomReleases(), keepHeld ? 0u : 2u);
        EXPECT_LT(timing.Row(kW, 0).longestHoldMs, 0);
        // A press right after a reset has no release to chatter against.
        Feed(timing, Tap(kA, 5001 * ms, 10 * ms));
        EXPECT_EQ(timing.Row(kA, 0).chatter, 0u);
    }
}

// The keyboard tester with key timing attached: what each key's blit is
// followed by, as (left, top, band or "frame").
class FramingHost : public fakes::RecordingKeyboardHost {
public:
    std::vector<std::string> drawn;
    void BlitFromSheet(int left, int top, int width, int height, Band band) override {
        RecordingKeyboardHost::BlitFromSheet(left, top, width, height, band);
        drawn.push_back(std::to_string(left) + "," + std::to_string(top) + " band " +
                        std::to_string(static_cast<int>(band)));
    }
    void FrameKey(int left, int top, int, int) override {
        drawn.push_back(std::to_string(left) + "," + std::to_string(top) + " frame");
    }
};

class TimedTesterTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.Bind(&tester.fields());
        tester.AttachTiming(&timing);
        tester.Initialize(0);
        host.drawn.clear();
    }
    // A key event through the hook, `ms` after the start of the counter.
    Verdict Key(uint32_t vk, uint32_t scan, bool down, double ms, uint32_t flags = 0) {
        return tester.OnKeyboardHook(0, down ? 256 : 257, vk, scan, flags | (down ? 0 : 0x80),
                                     static_cast<int64_t>(ms * kTicksPerMs));
    }
    FramingHost host;
    KeyboardTester tester{host};
    KeyTiming timing{kFrequency};
};

TEST_F(TimedTesterTest, AChatteringKeyIsFramedAfterEveryBlitUntilTheRestart) {
    Key(0x41, 0x1E, true, 0);
    Key(0x41, 0x1E, false, 80);
    EXPECT_EQ(host.drawn, (std::vector<std::string>{"84,180 band 325", "84,180 band 585"}));
    host.drawn.clear();
    Key(0x41, 0x1E, true, 88);  // 8 ms after the release
    Key(0x41, 0x1E, false, 150);
    EXPECT_EQ(host.drawn, (std::vector<std::string>{"84,180 band 325", "84,180 frame", "84,180 band 585",
                                                    "84,180 frame"}));
    EXPECT_EQ(timing.Row(kA, 0).chatter, 1u);
    // A repaint frames it over the tested band; S, pressed once, gets none.
    Key(0x53, 0x1F, true, 400);
    Key(0x53, 0x1F, false, 500);
    host.drawn.clear();
    tester.OnPaint();
    EXPECT_EQ(host.drawn, (std::vector<std::string>{"0,0 band 0", "84,180 band 585", "84,180 frame",
                                                    "119,180 band 585", "690,77 band 0", "732,77 band 0",
                                                    "775,77 band 0"}));
    // Left Ctrl + Space restarts: the statistics and the frame go, and the
    // releases that ended the gesture are no phantoms.
    Key(0xA2, 0x1D, true, 1000);
    Key(0x20, 0x39, true, 1010);
    Key(0x20, 0x39, false, 1100);
    Key(0xA2, 0x1D, false, 1110);
    EXPECT_EQ(tester.testedCount(), 0);
    EXPECT_FALSE(timing.Chattered(kA));
    EXPECT_EQ(timing.Row(kA, 0).presses, 0u);
    EXPECT_EQ(timing.totalPhantomReleases(), 0u);
    host.drawn.clear();
    Key(0x41, 0x1E, true, 1200);
    EXPECT_EQ(host.drawn, (std::vector<std::string>{"84,180 band 325"}));
    EXPECT_TRUE(host.FramesBalanced());
}

// With a key profile attached: keys of the picture outside it are dimmed
// after their blits while a test runs, and each start or restart first ends
// the unit with the statistics still in place.
class ProfileHost : public FramingHost {
public:
    KeyTiming* timing = nullptr;
    std::vector<int> endedWithPresses;  // Numpad 1's presses at each unit's end
    void DimKey(int left, int top, int, int) override {
        drawn.push_back(std::to_string(left) + "," + std::to_string(top) + " dim");
    }
    void UnitEnding() override { endedWithPresses.push_back(static_cast<int>(timing->Row(Numpad1(), 0).presses)); }
    static int Numpad1() { return FindKeyIndex(0x61, 0x4F); }
};

TEST(ProfileTester, KeysOutsideTheProfileAreDimmedOverTheirBlitsWhileATestRuns) {
    ProfileHost host;
    KeyboardTester tester{host};
    KeyTiming timing{kFrequency};
    KeyProfile tenkeyless(KeyProfileKind::kTenkeyless);
    host.timing = &timing;
    host.Bind(&tester.fields());
    tester.AttachTiming(&timing);
    tester.AttachProfile(&tenkeyless);
    tester.Initialize(0);
    const auto dims = [&] {
        return std::count_if(host.drawn.begin(), host.drawn.end(),
                             [](const std::string& d) { return d.ends_with(" dim"); });
    };
    // 18 media keys and the 17 keypad keys of the US picture.
    EXPECT_EQ(dims(), 35);
    EXPECT_EQ(host.drawn.front(), "0,0 band 0");
    host.drawn.clear();
    // Numpad 1 (outside) and A (inside), through the hook.
    const auto key = [&](uint32_t vk, uint32_t scan, bool down, double ms) {
        tester.OnKeyboardHook(0, down ? 256 : 257, vk, scan, down ? 0 : 0x80, static_cast<int64_t>(ms * kTicksPerMs));
    };
    key(0x61, 0x4F, true, 0);
    key(0x61, 0x4F, false, 50);
    key(0x41, 0x1E, true, 100);
    ASSERT_EQ(host.drawn.size(), 5u);
    EXPECT_EQ(host.drawn[0].substr(host.drawn[0].find(' ')), " band 325");
    EXPECT_EQ(host.drawn[1].substr(host.drawn[1].find(' ')), " dim");
    EXPECT_EQ(host.drawn[2].substr(host.drawn[2].find(' ')), " band 585");
    EXPECT_EQ(host.drawn[3].substr(host.drawn[3].find(' ')), " dim");
    EXPECT_EQ(host.drawn[4], "84,180 band 325");
    host.drawn.clear();
    tester.OnPaint();
    EXPECT_EQ(dims(), 35 + 1);  // the tested Numpad 1 once more over its tested band
    // Start after Stop ends the unit before the statistics are cleared.
    tester.StopTest();
    host.drawn.clear();
    tester.OnPaint();
    EXPECT_EQ(dims(), 0);
    tester.StartTest();
    EXPECT_EQ(host.endedWithPresses, (std::vector<int>{0, 1}));  // Initialize's start, then this one
    EXPECT_EQ(timing.Row(ProfileHost::Numpad1(), 0).presses, 0u);
    EXPECT_TRUE(host.FramesBalanced());
}

TEST_F(TimedTesterTest, InjectedKeysAreDrawnAndCountedButNeverChatter) {
    for (double at : {0.0, 10.0, 12.0, 14.0}) {
        Key(0x41, 0x1E, true, at, kInjected);
        Key(0x41, 0x1E, false, at + 1, kInjected);
    }
    EXPECT_EQ(tester.testedCount(), 1);
    EXPECT_FALSE(timing.Chattered(kA));
    EXPECT_EQ(timing.ignoredEvents(), 8u);
    EXPECT_FALSE(timing.Tested(kA));
    // Nor does a call that is no key event reach the timing.
    tester.OnKeyboardHook(0, 0x0200, 0x41, 0x1E, 0, 0);
    tester.OnKeyboardHook(-1, 256, 0x41, 0x1E, 0, 0);
    EXPECT_EQ(timing.Row(kA, 0).presses, 0u);
}

TEST_F(TimedTesterTest, KeysTypedIntoAnotherWindowOfOursAreLeftAlone) {
    constexpr uint32_t kVk4 = 0x34, kSc4 = 0x05, kVkTab = 0x09, kScTab = 0x0F;
    const int key4 = FindKeyIndex(kVk4, kSc4);
    Key(0x41, 0x1E, true, 0);  // A goes down in the test
    host.ClearCalls();
    host.drawn.clear();
    tester.SetOtherOwnWindowInFront(true);
    // "4" typed into the threshold box, Tab held: all of it goes on, nothing
    // is drawn, written or counted.
    for (bool down : {true, false, true}) EXPECT_EQ(Key(kVk4, kSc4, down, 10), Verdict::Chain);
    EXPECT_EQ(Key(kVkTab, kScTab, true, 20), Verdict::Chain);
    EXPECT_EQ(Key(0x41, 0x1E, true, 30, kInjected), Verdict::Chain);
    EXPECT_TRUE(host.drawn.empty());
    EXPECT_EQ(host.CountOf(fakes::HostOp::SetStatusText), 0u);
    EXPECT_EQ(tester.testedCount(), 1);
    EXPECT_FALSE(timing.Tested(key4));
    EXPECT_EQ(timing.ignoredEvents(), 0u);
    // A, which went down in the test, is released there too.
    EXPECT_EQ(Key(0x41, 0x1E, false, 90), Verdict::Chain);
    EXPECT_EQ(host.drawn, (std::vector<std::string>{"84,180 band 585"}));
    EXPECT_DOUBLE_EQ(timing.Row(kA, 0).longestHoldMs, 90);
    // Back in the keyboard window: the lamps are read again, and Tab, down
    // in the other window, is released here without a phantom.
    host.keysDown = {static_cast<int>(kVkTab)};
    host.ClearCalls();
    tester.SetOtherOwnWindowInFront(false);
    EXPECT_EQ(host.CountOf(fakes::HostOp::IsToggled), 3u);
    EXPECT_EQ(Key(kVkTab, kScTab, false, 100), Verdict::Swallow);
    EXPECT_EQ(Key(kVk4, kSc4, true, 110), Verdict::Swallow);
    EXPECT_EQ(timing.totalPhantomReleases(), 0u);
    EXPECT_EQ(timing.Row(key4, 0).presses, 1u);
    EXPECT_EQ(tester.testedCount(), 3);
}

// Keys the system has down when the hook is installed (at the program's
// start, or at Start after Stop), and keys held in the test across Stop and
// Start: their releases are no phantoms.
TEST(TimedTester, KeysDownWhenTheHookIsInstalledAreNoPhantoms) {
    struct HookKey {
        uint32_t vk, scan, flags;
        bool down;
    };
    const HookKey enterUp{0x0D, 0x1C, 0, false}, keypadEnterUp{0x0D, 0x1C, 0x01, false};
    const HookKey aDown{0x41, 0x1E, 0, true}, aUp{0x41, 0x1E, 0, false}, sUp{0x53, 0x1F, 0, false};
    struct Case {
        const char* what;
        std::set<int> downAtStart;      // as the system answers at the start
        std::vector<HookKey> beforeStop;  // when given: then Stop, then Start
        std::vector<HookKey> afterStart;
        uint32_t phantoms;
    };
    const Case cases[] = {
        {"the Enter that started the program", {0x0D}, {}, {enterUp}, 0},
        {"keypad Enter shares the code: both are spared", {0x0D}, {}, {keypadEnterUp, enterUp}, 0},
        {"keypad 7 with Num Lock off is down as Home", {0x24}, {}, {{0x24, 0x47, 0, false}}, 0},
        {"a key the system has down at Start", {0x41}, {{0x53, 0x1F, 0, true}, sUp}, {aUp}, 0},
        {"a key held in the test across Stop and Start", {}, {aDown}, {aUp}, 0},
        {"only its first release is spared", {}, {aDown}, {aUp, aUp}, 1},
        {"a key that was not down", {0x0D}, {}, {sUp}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramingHost host;
        KeyboardTester tester{host};
        KeyTiming timing{kFrequency};
        host.Bind(&tester.fields());
        tester.AttachTiming(&timing);
        auto feed = [&](const std::vector<HookKey>& keys) {
            for (const HookKey& k : keys) tester.OnKeyboardHook(0, k.down ? 256 : 257, k.vk, k.scan, k.flags);
        };
        if (c.beforeStop.empty()) host.keysDown = c.downAtStart;
        tester.Initialize(0);
        if (!c.beforeStop.empty()) {
            feed(c.beforeStop);
            tester.StopTest();
            host.keysDown = c.downAtStart;
            tester.StartTest();
        }
        feed(c.afterStart);
        EXPECT_EQ(timing.totalPhantomReleases(), c.phantoms);
        EXPECT_EQ(timing.heldNow(), 0);
        // A release alone tests no key: the Enter that started the program
        // leaves Enter untested on the unit.
        EXPECT_EQ(KeyCount(TallyUnit(timing).tested), 0);
    }
}

// The KR keys send only a release: that release is their keystroke, a press
// that tests the key, and no phantom. Pressed and released as other keys
// are (as Wine sends them), they are counted as any key.
TEST(KeyTiming, TheKrKeysReleaseAloneIsTheirKeystroke) {
    const int64_t ms = kTicksPerMs;
    struct Case {
        const char* what;
        std::vector<Ev> events;
        uint32_t presses, phantoms;
    };
    const Case cases[] = {
        {"Hanja released twice", {{kHanjaKey, false, 0}, {kHanjaKey, false, 300 * ms}}, 2, 0},
        {"Han/Yeong released once", {{kHanYeongKey, false, 0}}, 1, 0},
        {"Hanja pressed and released", {{kHanjaKey, true, 0}, {kHanjaKey, false, 80 * ms}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(kFrequency);
        Feed(timing, c.events);
        const int key = c.events.front().key;
        EXPECT_EQ(timing.Row(key, 0).presses, c.presses);
        EXPECT_EQ(timing.totalPhantomReleases(), c.phantoms);
        EXPECT_TRUE(timing.Tested(key));
        EXPECT_EQ(timing.heldNow(), 0);
        EXPECT_EQ(timing.chatteringKeyCount(), 0);
    }
}

TEST(KeyNames, EveryKeyRecordHasOneUniqueNameWithoutComma) {
    std::set<std::string> names;
    for (int key = 0; key < keymap::kNamedKeyCount; ++key) {
        const std::string name = keymap::KeyName(key);
        EXPECT_FALSE(name.empty()) << key;
        EXPECT_EQ(name.find(','), std::string::npos) << name;
        EXPECT_EQ(name.find_first_of("\r\n\t"), std::string::npos) << name;
        EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
    }
    struct Known {
        int key;
        const char* name;
    };
    for (const Known& k : {Known{0, "Esc"}, Known{42, "A"}, Known{53, "Enter"}, Known{67, "Left Ctrl"},
                           Known{100, "Numpad Enter"}, Known{101, "Browser Back"}, Known{124, "Hanja"},
                           Known{130, "Katakana/Hiragana"}}) {
        EXPECT_STREQ(keymap::KeyName(k.key), k.name);
    }
    for (int outside : {-1, 131, 134, 135}) EXPECT_STREQ(keymap::KeyName(outside), "") << outside;
}

// The legends of each layout's keyboard: within a layout every key has one
// name of its own.
TEST(KeyNames, FollowTheLegendsOfEachLayout) {
    for (int32_t layout = 0; layout < keymap::kLayoutCount; ++layout) {
        std::set<std::string> names;
        for (int key = 0; key < keymap::kNamedKeyCount; ++key) {
            EXPECT_TRUE(names.insert(keymap::KeyName(key, layout)).second) << layout << " " << key;
        }
    }
    struct Known {
        int32_t layout;
        int key;
        const char* name;
    };
    for (const Known& k : {Known{1, 40, "Hash"}, Known{1, 55, "Backslash"}, Known{0, 40, "Backslash"},
                           Known{2, 40, "Backslash"}, Known{3, 25, "Caret"}, Known{3, 52, "Colon"},
                           Known{3, 38, "At"}, Known{3, 39, "Left Bracket"}, Known{3, 40, "Right Bracket"},
                           Known{3, 13, "Hankaku/Zenkaku"}, Known{1, 42, "A"}, Known{-1, 40, "Backslash"}}) {
        EXPECT_STREQ(keymap::KeyName(k.key, k.layout), k.name) << k.layout << " " << k.key;
    }
}

}  // namespace
}  // namespace keyboard_tester
