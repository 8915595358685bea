// A small model of a mouse sensor moved by a hand, for the report-rate tests:
// strokes whose speed rises and falls (a sine over each stroke), pauses
// between them with a click of each button in them; the mouse polls at its
// rate and sends a report only when it has counts or a button changed; the
// reports are read one at a time, late (a random delay), in batches, or by a
// reader that wakes about once a millisecond; the sensor may take its frames
// at a rate of its own (each poll then carries one frame more or fewer than
// the last); the mouse may miss polls or lose reports. Deterministic for a
// seed.
#pragma once

#include <cstdint>
#include <vector>

#include "raw_report.h"

namespace mouse_tester::testing {

enum class Reads {
    OneByOne,  // stamped when sent
    Late,      // stamped after a random delay (exponential); what came meanwhile is read with it
    Batches,   // reads of batchMin to batchMax reports, stamped after the last
    Timer,     // a reader that wakes every readEveryMs (+-readJitterMs) and takes what has arrived, all at its time
};

struct HandModel {
    int pollHz = 1000;
    int strokes = 20;
    double strokeMs = 400;        // each stroke's length
    double peakCountsPerMs = 4;   // the speed in the middle of a stroke (it varies by +-20 % from stroke to stroke)
    double pauseMs = 300;         // between strokes; a press and a release of one button in each
    double angleDegrees = 3;      // off the x axis; strokes go right and left in turn
    Reads reads = Reads::OneByOne;
    double lateMeanUs = 30;
    int batchMin = 2, batchMax = 8;
    int missEvery = 0;            // the mouse misses every Nth poll that has counts (0: none)
    bool missLosesCounts = false; // a missed poll's counts are lost, not sent with the next
    double framesPerSecond = 0;   // the sensor's frame rate; 0: the position is taken at each poll
    double loseShare = 0;         // reports of fast motion (60 % of the stroke's peak speed) lost, counts and all
    double readEveryMs = 1.0, readJitterMs = 0.15;  // Timer: the reader's wake-ups
    double stallEveryMs = 0, stallMs = 0;           // Timer: now and then it wakes this much late
    uint32_t seed = 1;
};

// Ticks of the counter the model stamps with: 0.1 us, a CSV log's resolution.
inline constexpr int64_t kHandTicksPerSecond = 10'000'000;

// The reports as the reader stamps them, one device, in time order.
std::vector<RawReport> HandReports(const HandModel& model);

}  // namespace mouse_tester::testing
