// A small model of a keyboard typed on by a hand, for the report-rate tests:
// the hand presses keys at random times (now and then a chord, its keys
// landing together or spread a little), the board scans its matrix and
// reports at its polling rate (a board that splits chords sends one new key
// per report), and the host stamps each event late by a random jitter.
// Deterministic for a seed.
#pragma once

#include <cstdint>
#include <vector>

namespace keyboard_tester::testing {

struct TypingModel {
    int pollHz = 1000;
    int presses = 400;            // key-downs, chords' keys counted one each
    double meanGapMs = 150;       // the hand's time between strokes, beyond minGapMs (exponential)
    double minGapMs = 40;
    double holdSpreadMs = 60;     // each hold varies by this much, evenly
    double pauseShare = 0.03;     // strokes after a pause of 1 to 3 s
    double holdMs = 90;           // each key's hold (+- half of holdSpreadMs)
    double chordShare = 0;        // strokes that press 2 or 3 keys at once
    double chordSpreadUs = 0;     // a chord's keys land within this of each other
    bool splitsChords = false;    // the board sends one new key per report
    double intervalUs = 0;        // > 0: a wireless link reporting at this interval, not polled
    double scanUs = 125;          // the board's matrix scan
    double jitterUs = 20;         // the host's stamp is late by |N(0, jitter)|
    double busyShare = 0;         // reports the host hands over late, its thread busy ...
    double busyUs = 0;            // ... by this much, give or take a fifth ...
    bool busyEvenly = false;      // ... or by anything up to it, evenly
    double driftPpm = 20;         // the board's clock against the counter's
    double hookUs = 0;            // each hook call's length: an event that comes during one waits for it
    uint32_t seed = 1;
};

struct TypedEvent {
    int key;      // a letter key's record
    bool down;
    int64_t ticks;  // 10 MHz counter, at the hook call's entry
    uint32_t systemMs;
    int64_t exitTicks;  // the call's end
};

inline constexpr int64_t kModelTicksPerSecond = 10'000'000;

// The hook's events, in the order the host stamps them.
std::vector<TypedEvent> Type(const TypingModel& model);

}  // namespace keyboard_tester::testing
