/*
 * Puts a key rate reading into words and prepares histograms for drawing. RateTexts builds the set
 * of texts, with PercentText and IntervalWords supplying parts of them. FitChoiceHz settles which
 * rate to fold by, and CentredFold does the folding for such a rate. The functions work from their
 * arguments alone and keep no state.
 */
#include "key_rate_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keyboard_tester {

std::string PercentText(double share) {
    char text[32];
    // Rounds down and stops at 99.9, so near certainty never reads as 100 %: 0.9876 gives 98.7,
    // and 1.0 gives 99.9.
    std::snprintf(text, sizeof text, "%.1f %%", std::min(99.9, std::floor(share * 1000) / 10));
    return text;
}

std::string IntervalWords(double intervalUs) {
    // A Bluetooth link's connection interval is a multiple of 1.25 ms; an
    // interval off that grid is the board's own pace (its scan).
    const double links = intervalUs / 1250;
    // The tolerance is 0.02 of a step, 25 us: 11250 us is 9 steps and counts as a link, 11300 us
    // is 9.04 and does not.
    const bool link = std::abs(links - std::round(links)) < 0.02;
    return "Reports every " + IntervalText(intervalUs) +
           (link ? ", as a wireless link sends them: no USB polling rate" : ", at the board's own pace: no USB polling rate");
}

KeyRateTexts RateTexts(const KeyRateReading& rate, const ChordReading& chords) {
    KeyRateTexts t;
    const std::string gaps = std::to_string(rate.gaps);
    switch (rate.kind) {
        case KeyRateKind::kFound:
            t.rate = std::to_string(rate.rateHz) + " Hz";
            t.confidence = PercentText(rate.confidence) + " sure";
            break;
        case KeyRateKind::kUnclear:
            t.rate = "unclear";
            t.confidence = rate.intervalUs > 0 ? "every " + IntervalText(rate.intervalUs) : "no rate fits";
            break;
        case KeyRateKind::kNotEnough:
            t.rate = "not enough key events";
            t.confidence = gaps + " of " + std::to_string(kMinRateGaps) + " gaps";
            break;
    }
    // This assignment must come first, as the later parts are appended to it.
    t.gaps = rate.kind == KeyRateKind::kUnclear && rate.intervalUs > 0 ? IntervalWords(rate.intervalUs) + ". " : "";
    t.gaps += "From " + gaps + " gaps between presses of different keys";
    if (rate.kind == KeyRateKind::kFound) {
        char jitter[48];
        std::snprintf(jitter, sizeof jitter, "; jitter about %.0f us", rate.jitterUs);
        t.gaps += jitter;
    }
    // Why the other gaps do not count, each reason with its count.
    std::string out;
    auto add = [&out](uint32_t n, const char* why) {
        // Zero counts are passed over and the comma goes only between reasons: 3, 0 and 2 give "3
        // over 0.5 s (a pause), 2 held back by the system".
        if (n != 0) out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + why;
    };
    add(rate.overMax, "over 0.5 s (a pause)");
    add(rate.sameKey, "of the same key again");
    add(rate.heldBack, "held back by the system");
    if (!out.empty()) t.gaps += "; left out: " + out;
    t.chords = ChordLine(chords);
    return t;
}

std::vector<uint64_t> BinsToColumns(const uint32_t* bins, int binCount, int columns) {
    std::vector<uint64_t> out(static_cast<size_t>(std::max(columns, 1)), 0);
    if (binCount <= 0) return out;
    for (int b = 0; b < binCount; ++b) {
        // Multiplied in 64 bits before dividing, so large counts do not overflow. 400 bins on 100
        // columns put bins 0 to 3 in column 0; with fewer bins than columns some columns stay
        // zero.
        const auto column = static_cast<size_t>(static_cast<int64_t>(b) * static_cast<int64_t>(out.size()) / binCount);
        out[std::min(column, out.size() - 1)] += bins[b];
    }
    return out;
}

std::vector<uint32_t> CentredFold(const KeyGaps& gaps, int rateHz) {
    const std::vector<uint32_t> folded = FoldedGaps(gaps, rateHz);
    const size_t period = folded.size();
    std::vector<uint32_t> centred(period);
    // Bin 0 of the result is minus half a period.
    for (size_t x = 0; x < period; ++x) centred[(x + period / 2) % period] = folded[x];
    return centred;
}

int FitChoiceHz(int choice, const KeyRateReading& rate) {
    // Choices count from 1; any other value follows the reading: the found rate, else the best
    // candidate, else the table's first rate.
    if (choice >= 1 && choice <= kKeyRateCount) return kKeyRatesHz[choice - 1];
    if (rate.found()) return rate.rateHz;
    return rate.bestHz != 0 ? rate.bestHz : kKeyRatesHz[0];
}

}  // namespace keyboard_tester
