// How the keyboard reports, read from the gaps the hook kept (key_gaps.h):
// its polling rate with how sure the reading is, and whether it sends the
// keys of one chord in one report. Runs on the GUI thread, never in the
// hook. Portable.
//
// Events of one report reach the hook microseconds apart, events of
// different reports whole polls apart plus the host's jitter. A gap of k
// polls of period P fits P/2, P/4, ... as well: the rate is the longest
// period whose multiples the gaps fit, once enough gaps fall on its odd
// multiples to rule out the period twice as long. Each candidate period is
// weighed by how likely the gaps are if the keyboard polled at it, with the
// jitter that fits best, against gaps that fit no period at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "key_gaps.h"

namespace keyboard_tester {

inline constexpr int kKeyRateCount = 7;
inline constexpr int kKeyRatesHz[kKeyRateCount] = {125, 250, 500, 1000, 2000, 4000, 8000};
// Below this many gaps no rate is named. Found with the keyboard model
// (tests/unit/key_rate_test.cpp, MinimumCountOfGaps): from about 160 gaps on
// each rate is read right at a host's jitter of 30 us in every one of 200
// typings (8 kHz is the last to settle; no count gave a wrong rate).
inline constexpr uint32_t kMinRateGaps = 200;
// A rate is named only when the gaps make it this likely.
inline constexpr double kRateSureEnough = 0.99;
// Presses within this many polls of the one before belong to one chord.
inline constexpr int kChordPolls = 3;

enum class KeyRateKind {
    kNotEnough,  // fewer than kMinRateGaps gaps
    kUnclear,    // no rate fits, or the jitter hides it
    kFound,
};

struct KeyRateReading {
    KeyRateKind kind = KeyRateKind::kNotEnough;
    int rateHz = 0;           // kFound
    int bestHz = 0;           // the rate that fits best, found or not (0: none fits better than no rate)
    double confidence = 0;    // how likely bestHz is, 0..1
    double jitterUs = 0;      // the spread that fits bestHz best
    uint32_t gaps = 0;        // gaps used
    uint32_t heldBack = 0;    // gaps left out: the system held an event back
    double likelihood[kKeyRateCount] = {};  // each rate's share of the belief, kKeyRatesHz's order
    bool found() const { return kind == KeyRateKind::kFound; }
};

KeyRateReading ReadKeyRate(const KeyGaps& gaps);

struct ChordReading {
    int chords = 0;   // presses within kChordPolls polls of each other, 2 or more
    int split = 0;    // of them, over two reports or more
    bool judged = false;  // false: no rate to judge them by
};

// The chords at polling rate `rateHz` (0 when it is not known: the chords are
// counted, not judged).
ChordReading ReadChords(const KeyGaps& gaps, int rateHz);

// The report's lines:
// "Report rate: 1000 Hz (from 412 gaps)", "Report rate: not enough key
// events (57 of 200)", "Report rate: unclear (from 412 gaps)".
std::string KeyRateLine(const KeyRateReading& reading);
// "Chord split: no (9 chords in one report each)", "Chord split: yes (3 of 9
// chords over two reports or more)", "Chord split: no chords", "Chord split:
// not judged (9 chords, no report rate)".
std::string ChordLine(const ChordReading& chords);

// The gaps folded modulo the period of `rateHz`, in 1 us bins: the fit's picture.
std::vector<uint32_t> FoldedGaps(const KeyGaps& gaps, int rateHz);

// "/expect-rate"'s values: one of kKeyRatesHz, else 0.
int KeyRateOptionValue(const std::wstring& text);

}  // namespace keyboard_tester
