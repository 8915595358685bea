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
#include "keyboard_model.h"

namespace keyboard_tester {
namespace {

using testing::Type;
using testing::TypingModel;

std::unique_ptr<KeyTiming> Typed(const TypingModel& model) {
    auto timing = std::make_unique<KeyTiming>(testing::kModelTicksPerSecond);
    for (const auto& e : Type(model)) timing->OnKeyEvent(e.key, e.down, e.down ? 0 : 0x80, e.ticks, e.systemMs);
    return timing;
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
            EXPECT_GE(r.confidence, kRateSureEnough);
            EXPECT_EQ(KeyRateLine(r), "Report rate: " + std::to_string(c.pollHz) + " Hz (from " +
                                          std::to_string(r.gaps) + " gaps)");
        }
    }
}

TEST(KeyRate, ABusyHostNeverMakesTheRateFaster) {
    // A host whose thread is busy now and then hands a report over late, by
    // about half a poll: those gaps land on the polls a keyboard twice as fast
    // would have. The keyboard's own rate is read, or none; never a faster one.
    struct Case {
        int pollHz;
        double busyShare;
    };
    const Case cases[] = {{125, 0.03}, {125, 0.08}, {1000, 0.08}, {4000, 0.08}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TypingModel model;
            model.pollHz = c.pollHz;
            model.jitterUs = c.pollHz >= 4000 ? 10 : 60;
            model.busyShare = c.busyShare;
            model.busyUs = 0.5e6 / c.pollHz;
            model.seed = seed;
            const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
            SCOPED_TRACE(std::to_string(c.pollHz) + " Hz, busy " + std::to_string(c.busyShare) + ", seed " +
                         std::to_string(seed));
            EXPECT_NE(r.kind, KeyRateKind::kNotEnough);
            if (r.kind == KeyRateKind::kFound) {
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
    model.presses = 80;
    const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
    EXPECT_EQ(r.kind, KeyRateKind::kNotEnough);
    EXPECT_LT(r.gaps, kMinRateGaps);
    EXPECT_EQ(KeyRateLine(r), "Report rate: not enough key events (" + std::to_string(r.gaps) + " of 200)");
    EXPECT_EQ(KeyRateLine(ReadKeyRate(KeyTiming(1000).gaps())), "Report rate: not enough key events (0 of 200)");
}

TEST(KeyRate, ChordsInOneReportAndSplit) {
    struct Case {
        int pollHz;
        bool splits;
        double spreadUs;
    };
    const Case cases[] = {{1000, false, 0}, {1000, true, 0}, {125, false, 0}, {125, true, 0}, {8000, true, 0},
                          {1000, false, 100}};
    for (const Case& c : cases) {
        TypingModel model;
        model.pollHz = c.pollHz;
        model.splitsChords = c.splits;
        model.chordShare = 0.2;
        model.chordSpreadUs = c.spreadUs;
        model.jitterUs = 10;
        model.presses = 600;
        const auto timing = Typed(model);
        const KeyRateReading rate = ReadKeyRate(timing->gaps());
        SCOPED_TRACE(std::to_string(c.pollHz) + (c.splits ? " Hz, splits" : " Hz"));
        ASSERT_EQ(rate.rateHz, c.pollHz);
        const ChordReading chords = ReadChords(timing->gaps(), rate.rateHz);
        EXPECT_GT(chords.chords, 40);
        EXPECT_TRUE(chords.judged);
        const std::string n = std::to_string(chords.chords);
        if (c.splits) {
            EXPECT_EQ(chords.split, chords.chords);
            EXPECT_EQ(ChordLine(chords), "Chord split: yes (" + n + " of " + n + " chords over two reports or more)");
        } else if (c.spreadUs == 0) {
            EXPECT_EQ(chords.split, 0);
            EXPECT_EQ(ChordLine(chords), "Chord split: no (" + n + " chords in one report each)");
        } else {
            // Fingers 0.1 ms apart cross a 1 ms poll's boundary now and then:
            // those chords did come in two reports.
            EXPECT_GT(chords.split, 0);
            EXPECT_LT(chords.split, chords.chords / 5);
        }
        // Without a rate the chords are counted, not judged.
        EXPECT_EQ(ChordLine(ReadChords(timing->gaps(), 0)).rfind("Chord split: not judged (", 0), 0u);
    }
    EXPECT_EQ(ChordLine(ReadChords(KeyTiming(1000).gaps(), 1000)), "Chord split: no chords");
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
    };
    struct Case {
        const char* what;
        std::vector<Ev> events;
        uint32_t rateGaps, heldBack;
        int chords;
    };
    const Case cases[] = {
        {"two keys 8 ms apart", {{kA, true, 0}, {kS, true, 8000}}, 1, 0, 1},
        {"a press 40 ms after another key's", {{kA, true, 0}, {kS, true, 40000}}, 1, 0, 0},
        {"one report: too close for the rate, a chord", {{kA, true, 0}, {kS, true, 5}, {kD, true, 9}}, 0, 0, 1},
        {"the same key again", {{kA, true, 0}, {kA, false, 3000}, {kA, true, 40000}}, 0, 0, 0},
        {"auto-repeat", {{kA, true, 0}, {kA, true, 30000}, {kS, true, 60000}}, 1, 0, 0},
        {"injected", {{kA, true, 0}, {kS, true, 40000, 0x10}, {kD, true, 80000, 0x10}}, 0, 0, 0},
        {"releases", {{kA, true, 0}, {kA, false, 40000}, {kS, true, 80000}, {kS, false, 90000}}, 1, 0, 0},
        {"a pause of a second", {{kA, true, 0}, {kS, true, 1000000}}, 0, 0, 0},
        {"held back by the system", {{kA, true, 0, 0, 1000}, {kS, true, 50, 0, 1060}}, 0, 1, 0},
        {"stamps that agree", {{kA, true, 0, 0, 1000}, {kS, true, 40000, 0, 1047}}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyTiming timing(10'000'000);
        for (const Ev& e : c.events) timing.OnKeyEvent(e.key, e.down, e.flags, e.us * kUs, e.systemMs);
        EXPECT_EQ(timing.gaps().rateGaps(), c.rateGaps);
        EXPECT_EQ(timing.gaps().heldBack(), c.heldBack);
        EXPECT_EQ(timing.gaps().chordCount(), c.chords);
        timing.Reset(false);
        EXPECT_EQ(timing.gaps().rateGaps(), 0u);
        EXPECT_EQ(timing.gaps().chordCount(), 0);
    }
}

// `/expect-rate 1000`: a rate found below it fails the unit; an unclear rate
// or too few key events is not judged, and the report says so.
TEST(KeyRate, TheExpectedRateJudgesTheUnit) {
    struct Case {
        const char* what;
        int pollHz;
        double jitterUs;
        int presses;
        const char* reason;  // "" when the rate adds none
        const char* expectedLine;
        const char* ledgerRate;
    };
    const Case cases[] = {
        {"125 Hz", 125, 20, 400, "report rate 125 Hz below 1000 Hz", "Expected rate: 1000 Hz", "125"},
        {"1000 Hz", 1000, 20, 400, "", "Expected rate: 1000 Hz", "1000"},
        {"8000 Hz", 8000, 10, 400, "", "Expected rate: 1000 Hz", "8000"},
        {"unclear", 1000, 3000, 1000, "", "Expected rate: 1000 Hz (not judged: rate unclear)", "unclear"},
        {"too few", 125, 20, 50, "", "Expected rate: 1000 Hz (not judged: not enough key events)", "not enough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypingModel model;
        model.pollHz = c.pollHz;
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
        EXPECT_EQ(outcome.verdict.ReasonsText(), c.reason);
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
    KeyRateReading unclear = found;
    unclear.kind = KeyRateKind::kUnclear;
    unclear.rateHz = 0;
    unclear.bestHz = 500;
    unclear.confidence = 0.624;
    unclear.heldBack = 3;
    KeyRateReading none = unclear;
    none.bestHz = 0;
    KeyRateReading few;
    few.gaps = 57;
    struct Case {
        KeyRateReading rate;
        const char *big, *sure, *gaps;
    };
    const Case cases[] = {
        {found, "1000 Hz", "99.9 % sure", "From 412 gaps between presses of different keys; jitter about 18 us"},
        {unclear, "unclear", "best 500 Hz, 62.4 %",
         "From 412 gaps between presses of different keys; 3 left out (the system held the events back)"},
        {none, "unclear", "no rate fits",
         "From 412 gaps between presses of different keys; 3 left out (the system held the events back)"},
        {few, "not enough key events", "57 of 200 gaps", "From 57 gaps between presses of different keys"},
    };
    for (const Case& c : cases) {
        const KeyRateTexts t = RateTexts(c.rate, ChordReading{});
        EXPECT_EQ(t.rate, c.big);
        EXPECT_EQ(t.confidence, c.sure);
        EXPECT_EQ(t.gaps, c.gaps);
        EXPECT_EQ(t.chords, "Chord split: no chords");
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

// The smallest count of gaps at which every rate is read right at a host's
// jitter of 30 us, in every one of 200 typings of each rate (161 gaps on
// average; 8 kHz is the last to settle); kMinRateGaps is 200.
TEST(KeyRate, DISABLED_MinimumCountOfGaps) {
    for (int presses : {100, 125, 150, 175, 200, 225, 250}) {
        int wrong = 0, trials = 0;
        uint64_t gaps = 0;
        std::string missed;
        for (int hz : kKeyRatesHz) {
            int missedHere = 0;
            for (uint32_t seed = 1; seed <= 200; ++seed) {
                TypingModel model;
                model.pollHz = hz;
                model.jitterUs = 30;
                model.presses = presses;
                model.seed = seed * 7919u + static_cast<uint32_t>(hz);
                const KeyRateReading r = ReadKeyRate(Typed(model)->gaps());
                ++trials;
                gaps += r.gaps;
                const bool named = r.confidence >= kRateSureEnough && r.bestHz != 0;
                if (named && r.bestHz != hz) ++wrong;
                if (!named || r.bestHz != hz) ++missedHere;
            }
            if (missedHere != 0) missed += " " + std::to_string(hz) + " Hz: " + std::to_string(missedHere);
        }
        std::printf("%d presses, %.0f gaps on average: %d wrong of %d;%s\n", presses,
                    static_cast<double>(gaps) / trials, wrong, trials, missed.c_str());
    }
}

}  // namespace
}  // namespace keyboard_tester
