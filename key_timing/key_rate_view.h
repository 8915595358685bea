// What the "Keyboard timing" window shows, portable: the rate and how sure
// it is in large type, the line on the gaps it was read from, and the data of
// its two plots (the gaps from 0 to 20 ms, and the gaps folded modulo a
// candidate period, centred on a poll).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "key_gaps.h"
#include "key_rate.h"

namespace keyboard_tester {

struct KeyRateTexts {
    std::string rate;        // "1000 Hz", "unclear", "not enough key events"
    std::string confidence;  // "99.9 % sure", "every 15.0 ms", "no rate fits", "57 of 200 gaps"
    std::string gaps;        // the interval in words, the gaps used, the jitter, the gaps left out and why
    std::string chords;      // the report's chord line
};
KeyRateTexts RateTexts(const KeyRateReading& rate, const ChordReading& chords);

// "Reports every 15.0 ms, as a wireless link sends them: no USB polling rate".
std::string IntervalWords(double intervalUs);

// "99.9 %": a share with one decimal, never 100 % (the model cannot be sure).
std::string PercentText(double share);

// `bins` summed into `columns` columns of equal width (the last bins go to
// the last column).
std::vector<uint64_t> BinsToColumns(const uint32_t* bins, int binCount, int columns);

// The gaps folded modulo the period of `rateHz`, 1 us bins, from minus half
// a period to plus half: a keyboard that polls at that rate piles them up in
// the middle.
std::vector<uint32_t> CentredFold(const KeyGaps& gaps, int rateHz);

// The rates the fit plot offers, the one read first.
inline constexpr int kFitChoices = kKeyRateCount + 1;
// 0: the rate read (the best fit when none was named; 125 Hz when nothing
// fits), 1..7: 125 Hz .. 8000 Hz.
int FitChoiceHz(int choice, const KeyRateReading& rate);

}  // namespace keyboard_tester
