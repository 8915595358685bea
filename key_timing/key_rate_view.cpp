#include "key_rate_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keyboard_tester {

std::string PercentText(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", std::min(99.9, std::floor(share * 1000) / 10));
    return text;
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
            t.confidence = rate.bestHz != 0
                               ? "best " + std::to_string(rate.bestHz) + " Hz, " + PercentText(rate.confidence)
                               : "no rate fits";
            break;
        case KeyRateKind::kNotEnough:
            t.rate = "not enough key events";
            t.confidence = gaps + " of " + std::to_string(kMinRateGaps) + " gaps";
            break;
    }
    t.gaps = "From " + gaps + " gaps between presses of different keys";
    if (rate.kind == KeyRateKind::kFound) {
        char jitter[48];
        std::snprintf(jitter, sizeof jitter, "; jitter about %.0f us", rate.jitterUs);
        t.gaps += jitter;
    }
    if (rate.heldBack != 0) {
        t.gaps += "; " + std::to_string(rate.heldBack) + " left out (the system held the events back)";
    }
    t.chords = ChordLine(chords);
    return t;
}

std::vector<uint64_t> BinsToColumns(const uint32_t* bins, int binCount, int columns) {
    std::vector<uint64_t> out(static_cast<size_t>(std::max(columns, 1)), 0);
    if (binCount <= 0) return out;
    for (int b = 0; b < binCount; ++b) {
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
    if (choice >= 1 && choice <= kKeyRateCount) return kKeyRatesHz[choice - 1];
    if (rate.found()) return rate.rateHz;
    return rate.bestHz != 0 ? rate.bestHz : kKeyRatesHz[0];
}

}  // namespace keyboard_tester
