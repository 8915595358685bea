// How the keyboard reports, read from the presses the hook kept (key_gaps.h):
// its polling rate, or the interval it reports on when that is no polling
// rate, and whether it sends the keys of one chord in one report. Runs on
// the GUI thread, never in the hook. Portable.
//
// Events of one report reach the hook microseconds apart, events of
// different reports a whole number of the keyboard's intervals apart plus
// the host's jitter (a host hands events over late, never early). A USB
// keyboard is polled every 125 us ... 8 ms, and a hand's gaps fall on every
// multiple of that poll; a Bluetooth link reports at its connection
// interval, a multiple of 1.25 ms (7.5, 11.25, 15, 20, 30 ms), whose gaps
// also fall on multiples of some USB poll, but only on every 15th, 45th,
// 5th ... of them. So a rate is named only where the gaps fill consecutive
// multiples of its period: where they sit on its multiples (the poll's
// coherence, below) and on no longer interval made of them.
//
// The coherence of the gaps g1..gn at period P: z = n |mean(exp(2 pi i g/P))|^2.
// Gaps that ignore P give z about 1 (P(z > x) = exp(-x)); gaps on P's
// multiples with a spread s give about n exp(-(2 pi s / P)^2). Events a busy
// host handed over late only add gaps that ignore P: they lower z but never
// make another period fit, so no share of them is assumed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "key_gaps.h"

namespace keyboard_tester {

inline constexpr int kKeyRateCount = 7;
inline constexpr int kKeyRatesHz[kKeyRateCount] = {125, 250, 500, 1000, 2000, 4000, 8000};
// A reading that has named no rate by this many gaps says "unclear": a
// keyboard polled at any rate shows it long before, through a host's usual
// jitter (tests/unit/key_rate_test.cpp, TheFewestGaps).
inline constexpr uint32_t kMinRateGaps = 200;
// A rate is named from this many gaps on, as soon as the gaps prove it. Found
// with the keyboard model (TheFewestGaps: every rate and Bluetooth interval,
// 2600 typings at each count): named from 25 gaps on, a wrong rate came in 1
// of 2600 at 28, 35 and 39 gaps, none from 43 on; 60 leaves a margin. With
// fewer, a link's interval may not yet show against the poll it is made of.
inline constexpr uint32_t kFirstRateGaps = 60;
// A period's coherence at which the gaps are on its multiples: the chance
// that gaps ignoring it reach this is exp(-25), 1e-11, against a few
// hundred periods tried.
inline constexpr double kCoherentZ = 25;
// The longest interval tried above a poll: Bluetooth keyboards use 7.5 to
// 30 ms (up to 50), and a hand's gaps of 50 ms to 0.5 s still fill many of
// its multiples.
inline constexpr int kLongestIntervalUs = 50000;
// The short gaps' histogram (the window's plot): 0 to 20 ms in 10 us bins.
inline constexpr int kShortGapBinUs = 10;
inline constexpr int kShortGapBins = 2000;

enum class KeyRateKind {
    kNotEnough,  // no rate yet, and fewer than kMinRateGaps gaps
    kUnclear,    // no polling rate fits, or the jitter hides it
    kFound,
};

struct KeyRateReading {
    KeyRateKind kind = KeyRateKind::kNotEnough;
    int rateHz = 0;           // kFound
    int bestHz = 0;           // the slowest rate whose multiples the gaps sit on, named or not (0: none)
    double confidence = 0;    // how sure bestHz is, 0..1 (1 less the chance of its coherence by chance)
    double jitterUs = 0;      // the gaps' spread around bestHz's polls (robust: late events do not widen it)
    double intervalUs = 0;    // kUnclear: the interval the gaps fill, when one was found (0: none)
    uint32_t gaps = 0;        // gaps used
    uint32_t presses = 0;     // presses kept
    uint32_t heldBack = 0;    // gaps left out: the system held an event back
    uint32_t overMax = 0;     // gaps left out: over kRateGapMaxUs (a pause)
    uint32_t sameKey = 0;     // gaps left out: the same key again
    double likelihood[kKeyRateCount] = {};  // each rate's fit, 0..1 (z / n), kKeyRatesHz's order
    bool found() const { return kind == KeyRateKind::kFound; }
};

KeyRateReading ReadKeyRate(const KeyGaps& gaps);

struct ChordReading {
    int chords = 0;   // runs of presses made while another key was down
    int split = 0;    // of them, with a press exactly one poll after the one before (judged only)
    int oneReport = 0;  // chord presses that share a report with the press before
    int onePoll = 0;    // chord presses exactly one poll after the press before
    bool judged = false;  // false: no rate to judge them by
    bool splits = false;  // the session proves the board splits chords
};

// The chords at polling rate `rateHz` (0 when it is not known: the chords are
// counted, not judged).
ChordReading ReadChords(const KeyGaps& gaps, int rateHz);

// The report's lines:
// "Report rate: 1000 Hz (from 412 gaps)", "Report rate: not enough key
// events (57 of 200 gaps)", "Report rate: unclear (from 412 gaps)",
// "Report rate: unclear (from 412 gaps; reports every 15.0 ms)".
std::string KeyRateLine(const KeyRateReading& reading);
// "Chord split: no (9 chords, none split by the board)", "Chord split: yes
// (3 of 9 chords over two reports or more)", "Chord split: no chords",
// "Chord split: not judged (9 chords, no report rate)".
std::string ChordLine(const ChordReading& chords);

// "15.0 ms": an interval with one decimal.
std::string IntervalText(double us);

// The gaps the rate is read from, in us.
std::vector<double> RateGapsUs(const KeyGaps& gaps);
// The gaps folded modulo the period of `rateHz`, in 1 us bins: the fit's picture.
std::vector<uint32_t> FoldedGaps(const KeyGaps& gaps, int rateHz);
// The gaps between presses from 0 to 20 ms, kShortGapBinUs bins.
std::vector<uint32_t> ShortGapBins(const KeyGaps& gaps);

// "/expect-rate"'s values: one of kKeyRatesHz, else 0.
int KeyRateOptionValue(const std::wstring& text);

}  // namespace keyboard_tester
