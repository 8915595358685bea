#include "key_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace keyboard_tester {

namespace {

// The share of gaps that fit no period even when the keyboard polls at one:
// an event the system was slow to hand over, a stall the stamps missed.
constexpr double kStrayShare = 0.02;
// The spreads of the host's time stamps tried for each period, in us; those
// above half the period are left out (the gaps would look as if no period
// fitted).
constexpr double kSpreadsUs[] = {3, 5, 8, 12, 18, 27, 40, 60, 90, 135, 200, 300, 450, 700, 1000, 1500, 2200, 3300};
constexpr int kSpreadCount = static_cast<int>(sizeof kSpreadsUs / sizeof kSpreadsUs[0]);

int PeriodUs(int rateHz) { return 1000000 / rateHz; }

// A rate twice another fits every gap the slower one fits. Typed by a hand,
// a keyboard at the faster rate puts about half its gaps on the polls the
// slower one lacks (odd multiples of its period); one at the slower rate puts
// there only the events its host handed over late (a busy thread, a loaded
// machine), a few in a hundred. Below this share the slower rate is read.
constexpr double kMinOddPollShare = 0.3;

// The share of the gaps nearer an odd multiple of `periodUs` than an even one.
double OddPollShare(const KeyGaps& gaps, int periodUs) {
    const uint32_t* folded = gaps.folded();
    uint64_t odd = 0, all = 0;
    for (int x = 0; x < kGapFoldUs; ++x) {
        const int within = x % (2 * periodUs);
        all += folded[x];
        if (within >= periodUs / 2 && within < periodUs + periodUs / 2) odd += folded[x];
    }
    return all == 0 ? 0.0 : static_cast<double>(odd) / static_cast<double>(all);
}

// For each rate and spread, the log of how much likelier a gap with each
// remainder (1 us bins) is if the keyboard polled at that rate than if no
// rate fitted: a normal spread around each multiple of the period, wrapped,
// and the strays spread evenly.
struct FitTables {
    std::vector<float> logRatio[kKeyRateCount][kSpreadCount];
    FitTables() {
        for (int r = 0; r < kKeyRateCount; ++r) {
            const int period = PeriodUs(kKeyRatesHz[r]);
            for (int s = 0; s < kSpreadCount; ++s) {
                const double spread = kSpreadsUs[s];
                if (spread > period / 2.0) continue;
                std::vector<double> weight(period);
                double total = 0;
                for (int x = 0; x < period; ++x) {
                    const double centre = x + 0.5;
                    double w = 0;
                    for (int k = -2; k <= 2; ++k) {
                        const double d = (centre - k * period) / spread;
                        w += std::exp(-0.5 * d * d);
                    }
                    weight[x] = w;
                    total += w;
                }
                std::vector<float>& table = logRatio[r][s];
                table.resize(period);
                for (int x = 0; x < period; ++x) {
                    table[x] = static_cast<float>(
                        std::log((1 - kStrayShare) * period * weight[x] / total + kStrayShare));
                }
            }
        }
    }
};

const FitTables& Tables() {
    static const FitTables tables;
    return tables;
}

std::string Plural(int n, const char* one, const char* many) { return n == 1 ? one : many; }

}  // namespace

std::vector<uint32_t> FoldedGaps(const KeyGaps& gaps, int rateHz) {
    const int period = rateHz > 0 ? PeriodUs(rateHz) : kGapFoldUs;
    std::vector<uint32_t> folded(period, 0);
    const uint32_t* all = gaps.folded();
    for (int x = 0; x < kGapFoldUs; ++x) folded[x % period] += all[x];
    return folded;
}

KeyRateReading ReadKeyRate(const KeyGaps& gaps) {
    KeyRateReading reading;
    reading.gaps = gaps.rateGaps();
    reading.heldBack = gaps.heldBack();
    if (reading.gaps == 0) return reading;

    const FitTables& tables = Tables();
    // One fitted spread per rate: its cost, as a count of gaps grows, is half
    // the log of that count.
    const double penalty = 0.5 * std::log(static_cast<double>(reading.gaps));
    double logLikelihood[kKeyRateCount];
    double spreadOf[kKeyRateCount];
    for (int r = 0; r < kKeyRateCount; ++r) {
        const std::vector<uint32_t> folded = FoldedGaps(gaps, kKeyRatesHz[r]);
        double best = -1e300;
        spreadOf[r] = 0;
        for (int s = 0; s < kSpreadCount; ++s) {
            const std::vector<float>& table = tables.logRatio[r][s];
            if (table.empty()) continue;
            double sum = 0;
            for (size_t x = 0; x < folded.size(); ++x) {
                if (folded[x] != 0) sum += folded[x] * static_cast<double>(table[x]);
            }
            if (sum > best) {
                best = sum;
                spreadOf[r] = kSpreadsUs[s];
            }
        }
        logLikelihood[r] = best - penalty;
    }
    // Each rate and "no rate" (log likelihood 0) weighed alike at the outset.
    double top = 0;
    for (double l : logLikelihood) top = std::max(top, l);
    double total = std::exp(-top);
    for (double l : logLikelihood) total += std::exp(l - top);
    int best = -1;
    for (int r = 0; r < kKeyRateCount; ++r) {
        reading.likelihood[r] = std::exp(logLikelihood[r] - top) / total;
        if (logLikelihood[r] > 0 && (best < 0 || logLikelihood[r] > logLikelihood[best])) best = r;
    }
    // The faster of two rates only where its own polls show: otherwise a few
    // late events would make a 125 Hz keyboard read as 250 Hz. The slower
    // rate takes the faster one's likelihood too: every gap fits its period's
    // multiples either way.
    while (best > 0 && logLikelihood[best - 1] > 0 &&
           OddPollShare(gaps, PeriodUs(kKeyRatesHz[best])) < kMinOddPollShare) {
        reading.likelihood[best - 1] += reading.likelihood[best];
        reading.likelihood[best] = 0;
        --best;
    }
    if (best >= 0) {
        reading.bestHz = kKeyRatesHz[best];
        reading.confidence = reading.likelihood[best];
        reading.jitterUs = spreadOf[best];
    }
    if (reading.gaps < kMinRateGaps) return reading;
    if (best >= 0 && reading.confidence >= kRateSureEnough) {
        reading.kind = KeyRateKind::kFound;
        reading.rateHz = reading.bestHz;
    } else {
        reading.kind = KeyRateKind::kUnclear;
    }
    return reading;
}

ChordReading ReadChords(const KeyGaps& gaps, int rateHz) {
    ChordReading reading;
    reading.judged = rateHz > 0;
    const int periodUs = rateHz > 0 ? PeriodUs(rateHz) : 0;
    // A gap of up to kChordPolls polls, and half a poll of jitter, joins a
    // press to the chord; one of half a poll or more puts it in another report.
    const int joinUs = rateHz > 0 ? kChordPolls * periodUs + periodUs / 2 : kChordWindowUs;
    const int reportUs = periodUs / 2;
    const int count = gaps.chordCount();
    for (int i = 0; i < count; ++i) {
        const ChordGaps chord = gaps.Chord(i);
        int presses = 1;
        bool split = false;
        auto close = [&] {
            if (presses >= 2) {
                ++reading.chords;
                if (split) ++reading.split;
            }
            presses = 1;
            split = false;
        };
        for (int g = 0; g + 1 < chord.presses; ++g) {
            const int us = chord.gapsUs[g];
            if (us > joinUs) {
                close();
                continue;
            }
            ++presses;
            if (reading.judged && us >= reportUs) split = true;
        }
        close();
    }
    if (!reading.judged) reading.split = 0;
    return reading;
}

std::string KeyRateLine(const KeyRateReading& reading) {
    const std::string gaps = std::to_string(reading.gaps);
    switch (reading.kind) {
        case KeyRateKind::kNotEnough:
            return "Report rate: not enough key events (" + gaps + " of " + std::to_string(kMinRateGaps) + ")";
        case KeyRateKind::kUnclear:
            return "Report rate: unclear (from " + gaps + " gaps)";
        case KeyRateKind::kFound:
            break;
    }
    return "Report rate: " + std::to_string(reading.rateHz) + " Hz (from " + gaps + " gaps)";
}

std::string ChordLine(const ChordReading& chords) {
    const std::string n = std::to_string(chords.chords);
    if (chords.chords == 0) return "Chord split: no chords";
    if (!chords.judged) return "Chord split: not judged (" + n + Plural(chords.chords, " chord", " chords") + ", no report rate)";
    if (chords.split == 0) {
        return "Chord split: no (" + n + Plural(chords.chords, " chord in one report)", " chords in one report each)");
    }
    return "Chord split: yes (" + std::to_string(chords.split) + " of " + n +
           Plural(chords.chords, " chord", " chords") + " over two reports or more)";
}

int KeyRateOptionValue(const std::wstring& text) {
    for (int hz : kKeyRatesHz) {
        if (text == std::to_wstring(hz)) return hz;
    }
    return 0;
}

}  // namespace keyboard_tester
