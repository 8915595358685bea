// The keyboard's report rate and chord splits, read from a model of a board
// typed on by a hand (support/keyboard_model.h): each polling rate at a
// host's jitter, jitter that hides the rate, too short a test, chords in one
// report and over several; and what the hook keeps of the events.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ended_units.h"
#include "key_profile.h"
#include "key_rate.h"
#include "key_rate_view.h"
#include "key_report.h"
#include "key_timing.h"
#include "key_log.h"
#include "keyboard_model.h"

namespace keyboard_tester {
namespace {

using testing::Type;
using testing::TypingModel;

// The hook's calls: each event at its entry, then the call's end.
std::unique_ptr<KeyTiming> Typed(const TypingModel& model) {
    auto timing = std::make_unique<KeyTiming>(testing::kModelTicksPerSecond);
    for (const auto& e : Type(model)) {
        timing->OnKeyEvent(e.key, e.down, e.down ? 0 : 0x80, e.ticks, e.systemMs);
        timing->OnHookExit(e.exitTicks);
    }
    return timing;
}

std::string Described(const TypingModel& m) {
    return std::to_string(m.pollHz) + " Hz, interval " + std::to_string(m.intervalUs) + " us, jitter " +
           std::to_string(m.jitterUs) + " us, hook " + std::to_string(m.hookUs) + " us, busy " +
           std::to_string(m.busyShare) + ", seed " + std::to_string(m.seed);
}

TEST(KeyRate, EachPollingRateAtTheHostsJitter) {
    struct Case {
        int pollHz;
        double jitterUs;
    };
    // Tens of microseconds on Windows; more under Wine (tests/e2e/README.md).
    const Case cases[] = {
        {125, 20}, {250, 20}, {500, 20}, {1000, 20}, {2000, 20}, {4000, 20}, {8000, 20},
        {125, 300}, {250, 300}, {500, 150}, {1000, 150}, {8000, 10},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TypingModel model;
            model.pollHz = c.pollHz;
            model.jitterUs = c.jitterUs;
            model.seed = seed;
            const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
            SCOPED_TRACE(std::to_string(c.pollHz) + " Hz, jitter " + std::to_string(c.jitterUs) + " us, seed " +
                         std::to_string(seed));
            EXPECT_EQ(r.kind, KeyRateKind::kFound);
            EXPECT_EQ(r.rateHz, c.pollHz);
            EXPECT_GE(r.confidence, 0.99);
            EXPECT_EQ(KeyRateLine(r), "Report rate: " + std::to_string(c.pollHz) + " Hz (from " +
                                          std::to_string(r.gaps) + " gaps)");
        }
    }
}

TEST(KeyRate, ABusyHostNeverMakesTheRateFaster) {
    // A host whose thread is busy now and then hands a report over late:
    // by about half a poll (those gaps land on the polls a keyboard twice as
    // fast would have), or by anything up to a few milliseconds. The
    // keyboard's own rate is read, or none; never a faster one.
    struct Case {
        int pollHz;
        double busyShare;
        double busyUs;  // 0: half a poll, give or take a fifth
    };
    // Up to 40 % of the reports late by up to 0.5 to 3 ms: the share is not
    // assumed, so no count of them makes another period fit.
    const Case cases[] = {{125, 0.03, 0},    {125, 0.08, 0},    {1000, 0.08, 0},   {4000, 0.08, 0},
                          {125, 0.4, 3000},  {1000, 0.3, 3000}, {1000, 0.4, 3000}, {1000, 0.4, 500},
                          {4000, 0.3, 1000}, {4000, 0.4, 3000}, {8000, 0.4, 500}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            TypingModel model;
            model.pollHz = c.pollHz;
            model.jitterUs = c.pollHz >= 4000 ? 10 : 60;
            model.busyShare = c.busyShare;
            model.busyUs = c.busyUs > 0 ? c.busyUs : 0.5e6 / c.pollHz;
            model.busyEvenly = c.busyUs > 0;
            model.seed = seed;
            const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
            SCOPED_TRACE(Described(model));
            EXPECT_NE(r.kind, KeyRateKind::kNotEnough);
            if (r.kind == KeyRateKind::kFound) {
                EXPECT_EQ(r.rateHz, c.pollHz);
            }
            if (c.busyShare <= 0.08) {
                EXPECT_EQ(r.rateHz, c.pollHz);
            }
        }
    }
}

TEST(KeyRate, JitterLargerThanThePollIsUnclear) {
    struct Case {
        int pollHz;
        double jitterUs;
    };
    const Case cases[] = {{8000, 250}, {4000, 500}, {2000, 1000}, {1000, 2000}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TypingModel model;
            model.pollHz = c.pollHz;
            model.jitterUs = c.jitterUs;
            model.presses = 1000;
            model.seed = seed;
            const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
            SCOPED_TRACE(std::to_string(c.pollHz) + " Hz, seed " + std::to_string(seed));
            EXPECT_EQ(r.kind, KeyRateKind::kUnclear);
            EXPECT_EQ(KeyRateLine(r), "Report rate: unclear (from " + std::to_string(r.gaps) + " gaps)");
        }
    }
}

TEST(KeyRate, TooShortATestNamesNoRate) {
    TypingModel model;
    model.presses = 40;
    const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
    EXPECT_EQ(r.kind, KeyRateKind::kNotEnough);
    EXPECT_LT(r.gaps, kMinRateGaps);
    EXPECT_EQ(KeyRateLine(r), "Report rate: not enough key events (" + std::to_string(r.gaps) + " of 200 gaps)");
    EXPECT_EQ(KeyRateLine(ReadKeyRate(KeyTiming(1000).gaps())), "Report rate: not enough key events (0 of 200 gaps)");
}

// A wireless link reports at its connection interval, a multiple of 1.25 ms:
// its gaps sit on multiples of some poll too (15 ms on every 15th of 1 ms),
// but never fill consecutive ones. It is never named a polling rate, and the
// interval it reports on is found.
TEST(KeyRate, AWirelessLinksIntervalIsNoPollingRate) {
    const double intervalsUs[] = {7500, 11250, 15000, 20000, 30000};
    for (double interval : intervalsUs) {
        for (double jitter : {20.0, 60.0}) {
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                TypingModel model;
                model.intervalUs = interval;
                model.jitterUs = jitter;
                model.chordShare = 0.1;
                model.seed = seed;
                const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
                SCOPED_TRACE(Described(model));
                EXPECT_EQ(r.kind, KeyRateKind::kUnclear);
                EXPECT_NEAR(r.intervalUs, interval, interval * 0.01);
                EXPECT_EQ(KeyRateLine(r), "Report rate: unclear (from " + std::to_string(r.gaps) +
                                              " gaps; reports every " + IntervalText(r.intervalUs) + ")");
                EXPECT_EQ(RateTexts(r, {}).gaps.rfind("Reports every " + IntervalText(r.intervalUs) +
                                                          ", as a wireless link sends them",
                                                      0),
                          0u);
            }
        }
    }
}

// The hook's own work (drawing the key, the status line, the sound) delays
// the next event of the same report: the reading does not move with it.
TEST(KeyRate, TheHooksOwnTimeDoesNotMoveTheReading) {
    struct Case {
        int pollHz;
        double hookUs;
    };
    const Case cases[] = {{8000, 40}, {4000, 100}, {2000, 100}, {1000, 300}, {8000, 300}, {125, 300}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            TypingModel model;
            model.pollHz = c.pollHz;
            model.hookUs = c.hookUs;
            model.jitterUs = 10;
            model.chordShare = 1;  // every stroke a chord pressed at one instant: one report each
            model.presses = 600;
            model.seed = seed;
            const auto timing = Typed(model);
            const KeyRateReading r = ReadKeyRate(timing->gaps());
            SCOPED_TRACE(Described(model));
            EXPECT_EQ(r.rateHz, c.pollHz);
            EXPECT_EQ(ChordLine(ReadChords(timing->gaps(), r.rateHz)).rfind("Chord split: no (", 0), 0u);
        }
    }
}

// A chord is keys held down together. "yes" needs the session's proof: chord
// presses one poll apart and none in one report.
TEST(KeyRate, ChordsAreKeysHeldTogetherAndASplitIsProved) {
    struct Case {
        const char* what;
        int pollHz;
        bool splits;
        double spreadUs;  // a chord's keys land within this of each other
        double chordShare;
        double minGapMs, meanGapMs, holdMs, holdSpreadMs;
        const char* line;  // the line's start
    };
    const Case cases[] = {
        {"a ruler on a whole board, 1 kHz", 1000, false, 0, 0.2, 40, 150, 90, 60, "Chord split: no ("},
        {"a ruler on a whole board, 125 Hz", 125, false, 300, 0.2, 40, 150, 90, 60, "Chord split: no ("},
        {"fingers on a whole board, 1 kHz", 1000, false, 4000, 0.2, 40, 150, 90, 60, "Chord split: no ("},
        {"fingers on a whole board, 125 Hz", 125, false, 6000, 0.2, 40, 150, 90, 60, "Chord split: no ("},
        {"a splitting board, 1 kHz", 1000, true, 0, 0.2, 40, 150, 90, 60, "Chord split: yes ("},
        {"a splitting board, 125 Hz", 125, true, 0, 0.2, 40, 150, 90, 60, "Chord split: yes ("},
        {"a splitting board, 8 kHz", 8000, true, 0, 0.2, 40, 150, 90, 60, "Chord split: yes ("},
        // Fast typing, each key up before the next goes down, presses 8 to
        // 30 ms apart: close in time, but no chord.
        {"one key after another", 1000, false, 0, 0, 8, 8, 4, 2, "Chord split: no chords"},
        {"one key after another, 125 Hz", 125, false, 0, 0, 8, 8, 4, 2, "Chord split: no chords"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypingModel model;
        model.pollHz = c.pollHz;
        model.splitsChords = c.splits;
        model.chordShare = c.chordShare;
        model.chordSpreadUs = c.spreadUs;
        model.minGapMs = c.minGapMs;
        model.meanGapMs = c.meanGapMs;
        model.holdMs = c.holdMs;
        model.holdSpreadMs = c.holdSpreadMs;
        model.jitterUs = 10;
        model.presses = 800;
        const auto timing = Typed(model);
        const KeyRateReading rate = ReadKeyRate(timing->gaps());
        ASSERT_EQ(rate.rateHz, c.pollHz);
        const ChordReading chords = ReadChords(timing->gaps(), rate.rateHz);
        const std::string line = ChordLine(chords);
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
        if (c.chordShare > 0) {
            EXPECT_GT(chords.chords, 40);
            EXPECT_EQ(ChordLine(ReadChords(timing->gaps(), 0)).rfind("Chord split: not judged (", 0), 0u);
        }
    }
    EXPECT_EQ(ChordLine(ReadChords(KeyTiming(1000).gaps(), 1000)), "Chord split: no chords");
    ChordReading one;
    one.chords = 1;
    one.judged = true;
    EXPECT_EQ(ChordLine(one), "Chord split: no (1 chord, none split by the board)");
    one.splits = true;
    one.split = 1;
    EXPECT_EQ(ChordLine(one), "Chord split: yes (1 of 1 chord over two reports or more)");
}

// What the hook keeps of each press (a 10 MHz counter, stamps in ms).
TEST(KeyGaps, WhichPressesMakeGaps) {
    constexpr int64_t kUs = 10;
    constexpr int kA = 42, kS = 43, kD = 44;
    struct Ev {
        int key;
        bool down;
        int64_t us;
        uint32_t flags = 0;
        uint32_t systemMs = 0;
        int64_t exitUs = -1;  // the call's end (-1: at its entry)
    };
    struct Case {
        const char* what;
        std::vector<Ev> events;
        size_t rateGaps;
        uint32_t heldBack, overMax, sameKey;
        int chords;
    };
    const Case cases[] = {
        {"two keys 8 ms apart, the first held", {{kA, true, 0}, {kS, true, 8000}}, 1, 0, 0, 0, 1},
        {"two keys 8 ms apart, the first let go", {{kA, true, 0}, {kA, false, 4000}, {kS, true, 8000}}, 1, 0, 0, 0, 0},
        {"a press 40 ms after another key's", {{kA, true, 0}, {kS, true, 40000}}, 1, 0, 0, 0, 0},
        {"one report: too close for the rate, a chord", {{kA, true, 0}, {kS, true, 5}, {kD, true, 9}}, 0, 0, 0, 0, 1},
        {"the same key again", {{kA, true, 0}, {kA, false, 3000}, {kA, true, 40000}}, 0, 0, 0, 1, 0},
        {"auto-repeat", {{kA, true, 0}, {kA, true, 30000}, {kS, true, 60000}}, 1, 0, 0, 0, 1 - 1},
        {"injected", {{kA, true, 0}, {kS, true, 40000, 0x10}, {kD, true, 80000, 0x10}}, 0, 0, 0, 0, 0},
        {"releases", {{kA, true, 0}, {kA, false, 40000}, {kS, true, 80000}, {kS, false, 90000}}, 1, 0, 0, 0, 0},
        {"a pause of a second", {{kA, true, 0}, {kS, true, 1000000}}, 0, 0, 1, 0, 0},
        {"held back by the system", {{kA, true, 0, 0, 1000}, {kS, true, 50, 0, 1060}}, 0, 1, 0, 0, 1},
        {"stamps that agree", {{kA, true, 0, 0, 1000}, {kS, true, 40000, 0, 1047}}, 1, 0, 0, 0, 0},
        // A press that waited 1 ms for the hook is kept at the call it
        // waited for: the gap after it is the report's, not the hook's.
        {"a press that waited for the hook",
         {{kA, true, 0, 0, 0, 1000}, {kS, true, 1003, 0, 0, 1010}, {kD, true, 8000}},
         1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(10'000'000);
        for (const Ev& e : c.events) {
            timing.OnKeyEvent(e.key, e.down, e.flags, e.us * kUs, e.systemMs);
            timing.OnHookExit((e.exitUs < 0 ? e.us : e.exitUs) * kUs);
        }
        const std::vector<double> gaps = RateGapsUs(timing.gaps());
        EXPECT_EQ(gaps.size(), c.rateGaps);
        if (std::string(c.what) == "a press that waited for the hook") {
            EXPECT_DOUBLE_EQ(gaps.at(0), 8000);
        }
        const KeyRateReading r = ReadKeyRate(timing.gaps());
        EXPECT_EQ(r.heldBack, c.heldBack);
        EXPECT_EQ(r.overMax, c.overMax);
        EXPECT_EQ(r.sameKey, c.sameKey);
        EXPECT_EQ(ReadChords(timing.gaps(), 0).chords, c.chords);
        timing.Reset(false);
        EXPECT_EQ(timing.gaps().stampCount(), 0);
    }
}

// What the window says of the gaps it left out, and why; the line counts gaps.
TEST(KeyRateView, TheGapsLeftOutAndWhy) {
    KeyGaps gaps(1'000'000);
    int64_t t = 0;
    gaps.OnPress(1, t, 0);
    gaps.OnPress(2, t += 20000, 0);
    gaps.OnPress(2, t += 30000, 0);    // the same key again
    gaps.OnPress(1, t += 900000, 0);   // after a pause
    gaps.OnPress(2, t += 16000, 0);
    const KeyRateReading r = ReadKeyRate(gaps);
    EXPECT_EQ(r.gaps, 2u);
    EXPECT_EQ(KeyRateLine(r), "Report rate: not enough key events (2 of 200 gaps)");
    EXPECT_EQ(RateTexts(r, {}).gaps,
              "From 2 gaps between presses of different keys; left out: 1 over 0.5 s (a pause), 1 of the same key "
              "again");
}

// `/expect-rate 1000`: a rate found below it fails the unit, and so does a
// rate not read: too few key events, or unclear. The report's expected-rate
// line says why the rate was not judged.
TEST(KeyRate, TheExpectedRateJudgesTheUnit) {
    struct Case {
        const char* what;
        int pollHz;
        double intervalUs;
        double jitterUs;
        int presses;
        const char* reason;  // "" when the rate adds none
        const char* expectedLine;
        const char* ledgerRate;
    };
    const Case cases[] = {
        {"125 Hz", 125, 0, 20, 400, "report rate 125 Hz below 1000 Hz", "Expected rate: 1000 Hz", "125"},
        {"1000 Hz", 1000, 0, 20, 400, "", "Expected rate: 1000 Hz", "1000"},
        {"8000 Hz", 8000, 0, 10, 400, "", "Expected rate: 1000 Hz", "8000"},
        {"unclear", 1000, 0, 3000, 1000, "report rate unclear", "Expected rate: 1000 Hz (not judged: rate unclear)",
         "unclear"},
        {"a 15 ms link", 1000, 15000, 20, 400, "report rate unclear",
         "Expected rate: 1000 Hz (not judged: rate unclear)", "unclear"},
        {"too few", 125, 0, 20, 30, "report rate not read (", "Expected rate: 1000 Hz (not judged: not enough key events)",
         "not enough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypingModel model;
        model.pollHz = c.pollHz;
        model.intervalUs = c.intervalUs;
        model.jitterUs = c.jitterUs;
        model.presses = c.presses;
        const auto timing = Typed(model);
        KeyProfile profile{KeyProfileKind::kCustom};
        for (int key = 0; key <= keymap::kKeyLastKey; ++key) {
            if (timing->Tested(key)) profile.customKeys.Set(key);
        }
        profile.expectRateHz = 1000;
        const KeyUnitTally tally = TallyUnit(*timing);
        const ProfileOutcome outcome = JudgeUnit(tally, profile.Keys(0), profile.expectRateHz);
        const std::string reasons = outcome.verdict.ReasonsText();
        EXPECT_EQ(reasons.rfind(c.reason, 0), 0u) << reasons;
        EXPECT_EQ(outcome.verdict.passed(), *c.reason == '\0');
        if (tally.rate.kind == KeyRateKind::kNotEnough) {
            EXPECT_EQ(reasons, "report rate not read (" + std::to_string(tally.rate.gaps) + " of 200 gaps)");
            EXPECT_EQ(RateHint(tally.rate, 1000), "Report rate: type on any keys a few seconds more (" +
                                                      std::to_string(tally.rate.gaps) + " of up to 200 gaps)");
        }
        EXPECT_EQ(RateHint(tally.rate, 0), "");
        const std::string report = BuildKeyReport(*timing, 0, profile, "", {}, 0);
        EXPECT_NE(report.find("\r\n" + std::string(c.expectedLine) + "\r\n"), std::string::npos) << report;
        const unit_verdict::UnitRecord record = KeyUnitRecord(tally, profile, 0, "", {}, "1");
        ASSERT_GE(record.counts.size(), 4u);
        const auto& rate = record.counts[record.counts.size() - 4];
        EXPECT_EQ(rate.name, "Report rate Hz");
        EXPECT_EQ(rate.value, c.ledgerRate);
        EXPECT_EQ(record.counts[record.counts.size() - 3].value, std::to_string(tally.rate.gaps));
    }
}

// What the Keyboard timing window shows of each reading.
TEST(KeyRateView, TheTextsOfEachReading) {
    KeyRateReading found;
    found.kind = KeyRateKind::kFound;
    found.rateHz = found.bestHz = 1000;
    found.confidence = 0.99999;
    found.jitterUs = 18;
    found.gaps = 412;
    KeyRateReading link = found;
    link.kind = KeyRateKind::kUnclear;
    link.rateHz = 0;
    link.intervalUs = 15000;
    link.heldBack = 3;
    KeyRateReading paced = link;
    paced.intervalUs = 5300;
    KeyRateReading none = link;
    none.intervalUs = 0;
    KeyRateReading few;
    few.gaps = 57;
    struct Case {
        KeyRateReading rate;
        const char *big, *sure, *gaps, *line;
    };
    const Case cases[] = {
        {found, "1000 Hz", "99.9 % sure", "From 412 gaps between presses of different keys; jitter about 18 us",
         "Report rate: 1000 Hz (from 412 gaps)"},
        {link, "unclear", "every 15.0 ms",
         "Reports every 15.0 ms, as a wireless link sends them: no USB polling rate. From 412 gaps between presses "
         "of different keys; left out: 3 held back by the system",
         "Report rate: unclear (from 412 gaps; reports every 15.0 ms)"},
        {paced, "unclear", "every 5.3 ms",
         "Reports every 5.3 ms, at the board's own pace: no USB polling rate. From 412 gaps between presses of "
         "different keys; left out: 3 held back by the system",
         "Report rate: unclear (from 412 gaps; reports every 5.3 ms)"},
        {none, "unclear", "no rate fits",
         "From 412 gaps between presses of different keys; left out: 3 held back by the system",
         "Report rate: unclear (from 412 gaps)"},
        {few, "not enough key events", "57 of 200 gaps", "From 57 gaps between presses of different keys",
         "Report rate: not enough key events (57 of 200 gaps)"},
    };
    for (const Case& c : cases) {
        const KeyRateTexts t = RateTexts(c.rate, ChordReading{});
        EXPECT_EQ(t.rate, c.big);
        EXPECT_EQ(t.confidence, c.sure);
        EXPECT_EQ(t.gaps, c.gaps);
        EXPECT_EQ(t.chords, "Chord split: no chords");
        EXPECT_EQ(KeyRateLine(c.rate), c.line);
    }
}

// The fit plot: gaps on whole polls land in the middle bin, half a poll off
// at the edges.
TEST(KeyRateView, TheFoldIsCentredOnAPoll) {
    KeyGaps gaps(10'000'000);
    int64_t ticks = 0;
    const int64_t gapsUs[] = {4000, 12000, 20500, 36000, 3500};  // the first is no gap
    int key = 0;
    for (int64_t us : gapsUs) gaps.OnPress(key++, ticks += us * 10, 0);
    const std::vector<uint32_t> fold = CentredFold(gaps, 1000);
    ASSERT_EQ(fold.size(), 1000u);
    EXPECT_EQ(fold[500], 2u);  // gaps of 12 and 36 ms
    EXPECT_EQ(fold[0], 2u);    // 20.5 and 3.5 ms: half a poll off
    const uint32_t bins[] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(BinsToColumns(bins, 7, 3), (std::vector<uint64_t>{6, 9, 13}));
}

// A unit that ends from the hook (a restart) copies its gaps; its rate is
// read later, from the copy, after the timing has started over.
TEST(KeyRate, AnEndedUnitKeepsItsRate) {
    TypingModel model;
    model.pollHz = 250;
    const auto timing = Typed(model);
    EndedUnits ended;
    ended.UnitEnding(*timing, 0);
    timing->Reset(false);
    const EndedUnit& unit = ended.Pending(0);
    EXPECT_EQ(unit.tally.rate.rateHz, 250);
    EXPECT_EQ(KeyUnitRecord(unit.tally, KeyProfile{}, 0, "", {}, "1").counts.at(6).value, "250");
}


// A timing log keeps what the reading needs and no key: saved and opened
// again, it reads the same; its key column only says "the key before" or
// "another".
TEST(KeyLog, ASavedLogReadsTheSame) {
    struct Case {
        int pollHz;
        double intervalUs;
        bool splits;
    };
    const Case cases[] = {{1000, 0, false}, {125, 0, true}, {1000, 15000, false}};
    for (const Case& c : cases) {
        TypingModel model;
        model.pollHz = c.pollHz;
        model.intervalUs = c.intervalUs;
        model.splitsChords = c.splits;
        model.chordShare = 0.2;
        model.jitterUs = 10;
        const auto timing = Typed(model);
        const std::string text = TimingLogText(timing->gaps());
        SCOPED_TRACE(Described(model));
        ASSERT_EQ(text.rfind("press_us,key,held\r\n0,1,0\r\n", 0), 0u);
        // Every key is 1 or 2: the model's 26 keys are not in the log.
        EXPECT_EQ(text.find(",3,"), std::string::npos);
        EXPECT_NE(text.find(",2,"), std::string::npos);
        KeyGaps again(1'000'000);
        std::string error;
        ASSERT_TRUE(LoadTimingLog(text, again, &error)) << error;
        const KeyRateReading before = ReadKeyRate(timing->gaps()), after = ReadKeyRate(again);
        EXPECT_EQ(KeyRateLine(after), KeyRateLine(before));
        EXPECT_EQ(ChordLine(ReadChords(again, after.rateHz)), ChordLine(ReadChords(timing->gaps(), before.rateHz)));
        EXPECT_EQ(TimingLogText(again), text);
    }
    EXPECT_EQ(TimingLogText(KeyGaps(1000)), "press_us,key,held\r\n");
}

TEST(KeyLog, WhatIsNoTimingLog) {
    const struct {
        const char* text;
        const char* error;  // "" when it is one
        int presses;
    } cases[] = {
        {"press_us,key,held\n0,1,0\n8000,2,1\n", "", 2},
        {"\xEF\xBB\xBFpress_us,key,held\r\n0,7,0\r\n\r\n", "", 1},
        {"", "line 1: empty", 0},
        {"time,key\n0,1\n", "line 1: not \"press_us,key,held\"", 0},
        {"press_us,key,held\n0,1\n", "line 2: not three fields", 0},
        {"press_us,key,held\n0,1,0,0\n", "line 2: not three fields", 0},
        {"press_us,key,held\n-5,1,0\n", "line 2: press_us is no time", 0},
        {"press_us,key,held\n0,0,0\n", "line 2: key is no key", 0},
        {"press_us,key,held\n0,1,256\n", "line 2: held is no count", 0},
        {"press_us,key,held\n100,1,0\n50,2,0\n", "line 3: press_us goes back in time", 0},
    };
    for (const auto& c : cases) {
        KeyGaps gaps(10'000'000);
        gaps.OnPress(1, 5, 0);  // replaced, or cleared on an error
        std::string error;
        EXPECT_EQ(LoadTimingLog(c.text, gaps, &error), *c.error == '\0') << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(gaps.stampCount(), c.presses) << c.text;
    }
}

// The fewest gaps from which a rate is named (kFirstRateGaps): typings of
// every rate and of every Bluetooth interval at a host's jitter of 30 us,
// 200 each, stopped at each count of presses; a rate named is counted wrong
// when it is not the board's (a link is never right). Prints the table.
TEST(KeyRate, DISABLED_TheFewestGaps) {
    for (int presses : {30, 40, 50, 60, 70, 80, 100, 125, 150, 200, 250}) {
        int wrong = 0, trials = 0, named = 0;
        uint64_t gaps = 0;
        auto run = [&](TypingModel model) {
            const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
            ++trials;
            gaps += r.gaps;
            if (!r.found()) return;
            ++named;
            if (model.intervalUs > 0 || r.rateHz != model.pollHz) ++wrong;
        };
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            TypingModel model;
            model.jitterUs = 30;
            model.presses = presses;
            model.chordShare = 0.1;
            model.seed = seed * 7919u;
            for (int hz : kKeyRatesHz) {
                model.pollHz = hz;
                run(model);
            }
            model.pollHz = 1000;
            for (double interval : {7500.0, 11250.0, 15000.0, 20000.0, 30000.0, 40000.0}) {
                model.intervalUs = interval;
                run(model);
            }
        }
        std::printf("%d presses, %.0f gaps on average: %d named, %d wrong, of %d\n", presses,
                    static_cast<double>(gaps) / trials, named, wrong, trials);
    }
}

// Up to 40 % of the reports handed over late, by half a poll (where the
// faster rate's polls are) or by up to 3 ms: rates named wrong in 200
// typings of each board. Prints the table.
TEST(KeyRate, DISABLED_LateEventsInTheModel) {
    for (double share : {0.1, 0.2, 0.3, 0.4}) {
        for (int hz : {125, 1000, 4000}) {
            int wrong = 0, right = 0;
            for (uint32_t seed = 1; seed <= 200; ++seed) {
                TypingModel model;
                model.pollHz = hz;
                model.jitterUs = hz >= 4000 ? 10 : 60;
                model.busyShare = share;
                model.busyUs = seed % 2 ? 500 : 3000;
                model.busyEvenly = true;
                model.seed = seed;
                const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
                if (r.found()) ++(r.rateHz == hz ? right : wrong);
            }
            std::printf("%.0f %% late, %d Hz: %d right, %d wrong of 200\n", share * 100, hz, right, wrong);
        }
    }
}

}  // namespace
}  // namespace keyboard_tester
