#include "key_rate.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace keyboard_tester {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The keyboard's clock and the counter's differ by up to about 100 parts per
// million; over a gap of 0.5 s that is 50 us, most of an 8 kHz poll. Each
// poll is tried at these deviations, 10 ppm apart (a twentieth of a turn
// over 0.5 s at 8 kHz).
constexpr int kDriftSteps = 10;
constexpr double kDriftStep = 10e-6;
// A longer interval made of the poll (m polls, m a prime: a longer one is
// made of a prime's too) is there when the gaps are coherent at it beyond
// the noise of the primes tried (P(z > 12) = 6e-6 each) and keep at least a
// quarter of the poll's coherence: gaps on that interval keep all of it (a
// spread matters less over a longer period), gaps on every multiple of the
// poll next to none.
constexpr double kHiddenZ = 12;
constexpr double kHiddenShare = 0.25;
// An interval H is tested on the gaps of H/2 and more: no two reports of it
// are closer, and shorter gaps (a chord's presses a few milliseconds apart)
// sit near phase 0 of a long H and would look coherent at it. Gaps on H sit
// on H/2's and H/3's multiples too, where a hand's gaps at large do not: H
// counts by the least coherence of the three (for gaps on every poll the
// test at H/2 or H/3 asks the same of them as at H).
struct IntervalFit {
    double z = 0;       // the least of the three
    double pollZ = 0;   // the poll's coherence over the same gaps
};
IntervalFit FitInterval(const std::vector<double>& gaps, double h, double periodUs);
// A link's interval where no poll fits: its coherence must stand out of the
// few dozen intervals tried, beyond that of a hand's gaps at large.
constexpr double kIntervalZ = 30;
// A Bluetooth link's connection interval is a multiple of 1.25 ms.
constexpr double kLinkStepUs = 1250;

int PeriodUs(int rateHz) { return 1000000 / rateHz; }

double Coherence(const std::vector<double>& gaps, double periodUs) {
    if (gaps.empty()) return 0;
    double c = 0, s = 0;
    const double w = 2 * kPi / periodUs;
    for (double g : gaps) {
        c += std::cos(w * g);
        s += std::sin(w * g);
    }
    return (c * c + s * s) / static_cast<double>(gaps.size());
}

struct Fit {
    double z = 0;
    double scale = 1;  // the clocks' ratio that fitted best
};

// The phase at each deviation d is the nominal one times (1 - d): each gap's
// phasor is turned by a fixed step from one deviation to the next (a
// complex multiply, not a sine and cosine).
Fit PollFit(const std::vector<double>& gaps, double periodUs) {
    const size_t n = gaps.size();
    std::vector<std::complex<double>> at(n), turn(n);
    const double w = 2 * kPi / periodUs;
    for (size_t i = 0; i < n; ++i) {
        const double phase = w * gaps[i];
        at[i] = std::polar(1.0, phase * (1 + kDriftSteps * kDriftStep));
        turn[i] = std::polar(1.0, -phase * kDriftStep);
    }
    Fit best;
    for (int d = -kDriftSteps; d <= kDriftSteps; ++d) {
        std::complex<double> sum = 0;
        for (size_t i = 0; i < n; ++i) {
            sum += at[i];
            at[i] *= turn[i];
        }
        const double z = n == 0 ? 0 : std::norm(sum) / static_cast<double>(n);
        if (z > best.z) best = {z, 1 / (1 - d * kDriftStep)};
    }
    return best;
}

// The gaps' spread around the poll's multiples: the median distance from
// the nearest one, scaled to a normal spread's (x 1.4826), so that the few
// events a host handed over late do not widen it.
double Spread(const std::vector<double>& gaps, double periodUs) {
    std::vector<double> off;
    off.reserve(gaps.size());
    for (double g : gaps) off.push_back(std::abs(g - std::round(g / periodUs) * periodUs));
    if (off.empty()) return 0;
    std::nth_element(off.begin(), off.begin() + static_cast<std::ptrdiff_t>(off.size() / 2), off.end());
    return 1.4826 * off[off.size() / 2];
}

bool IsPrime(int m) {
    if (m < 2) return false;
    for (int d = 2; d * d <= m; ++d) {
        if (m % d == 0) return false;
    }
    return true;
}

// A longer interval made of the poll, in us (0: none): the gaps do not fill
// consecutive multiples of the poll.
IntervalFit FitInterval(const std::vector<double>& gaps, double h, double periodUs) {
    std::vector<double> longer;
    longer.reserve(gaps.size());
    for (double g : gaps) {
        if (g >= h / 2) longer.push_back(g);
    }
    IntervalFit fit;
    fit.z = Coherence(longer, h);
    if (fit.z >= kHiddenZ) fit.z = std::min({fit.z, Coherence(longer, h / 2), Coherence(longer, h / 3)});
    if (periodUs > 0) fit.pollZ = Coherence(longer, periodUs);
    return fit;
}

double HiddenInterval(const std::vector<double>& gaps, double periodUs) {
    for (int m = 2; m * periodUs <= kLongestIntervalUs; ++m) {
        if (!IsPrime(m)) continue;
        const IntervalFit fit = FitInterval(gaps, m * periodUs, periodUs);
        if (fit.z >= std::max(kHiddenZ, kHiddenShare * fit.pollZ)) return m * periodUs;
    }
    return 0;
}

// The interval the gaps fill when no polling rate does (0: none found). From
// a poll whose multiples the gaps sit on, the longer intervals made of it,
// in turn, until none is (a 7.5 ms link read at 0.5 ms: 1.5 ms, then 7.5 ms).
// Where the jitter hides every poll, a Bluetooth link's intervals are tried
// (multiples of 1.25 ms from 7.5 ms): the longest that fits is the link's,
// as gaps on it fill every multiple of it and so none of twice it.
double FoundInterval(const std::vector<double>& gaps, double pollUs) {
    if (pollUs > 0) {
        double interval = 0;
        for (double h = HiddenInterval(gaps, pollUs); h > 0; h = HiddenInterval(gaps, h)) interval = h;
        return interval;
    }
    for (double h = std::floor(kLongestIntervalUs / kLinkStepUs) * kLinkStepUs; h >= 6 * kLinkStepUs;
         h -= kLinkStepUs) {
        if (FitInterval(gaps, h, 0).z >= kIntervalZ) return h;
    }
    return 0;
}

std::string Plural(int n, const char* one, const char* many) { return n == 1 ? one : many; }

double GapUs(const PressStamp& from, const PressStamp& to, int64_t frequency) {
    return static_cast<double>(to.ticks - from.ticks) * 1e6 / static_cast<double>(frequency);
}

}  // namespace

std::vector<double> RateGapsUs(const KeyGaps& gaps) {
    std::vector<double> out;
    const int count = gaps.stampCount();
    out.reserve(count);
    for (int i = 1; i < count; ++i) {
        const PressStamp s = gaps.Stamp(i);
        if ((s.flags & (kPressAfterBreak | kPressSameKey | kPressHeldBack)) != 0) continue;
        const double us = GapUs(gaps.Stamp(i - 1), s, gaps.frequency());
        if (us >= kRateGapMinUs && us <= kRateGapMaxUs) out.push_back(us);
    }
    return out;
}

std::vector<uint32_t> FoldedGaps(const KeyGaps& gaps, int rateHz) {
    const int period = rateHz > 0 ? PeriodUs(rateHz) : PeriodUs(kKeyRatesHz[0]);
    std::vector<uint32_t> folded(period, 0);
    for (double us : RateGapsUs(gaps)) ++folded[static_cast<int64_t>(us) % period];
    return folded;
}

std::vector<uint32_t> ShortGapBins(const KeyGaps& gaps) {
    std::vector<uint32_t> bins(kShortGapBins, 0);
    const int count = gaps.stampCount();
    for (int i = 1; i < count; ++i) {
        const PressStamp s = gaps.Stamp(i);
        if ((s.flags & (kPressAfterBreak | kPressSameKey)) != 0) continue;
        const double us = GapUs(gaps.Stamp(i - 1), s, gaps.frequency());
        if (us >= 0 && us < kShortGapBinUs * kShortGapBins) ++bins[static_cast<int>(us) / kShortGapBinUs];
    }
    return bins;
}

KeyRateReading ReadKeyRate(const KeyGaps& gaps) {
    KeyRateReading reading;
    const int count = gaps.stampCount();
    reading.presses = static_cast<uint32_t>(count);
    for (int i = 1; i < count; ++i) {
        const PressStamp s = gaps.Stamp(i);
        if ((s.flags & kPressAfterBreak) != 0) {
            ++reading.overMax;
        } else if ((s.flags & kPressSameKey) != 0) {
            ++reading.sameKey;
        } else if ((s.flags & kPressHeldBack) != 0) {
            ++reading.heldBack;
        }
    }
    const std::vector<double> used = RateGapsUs(gaps);
    reading.gaps = static_cast<uint32_t>(used.size());
    if (used.empty()) return reading;
    const double n = static_cast<double>(used.size());

    // Each rate's coherence. A keyboard's gaps sit on every period that
    // divides its poll too, so the poll is found from the best fitting rate
    // by halving it while the slower rate keeps the coherence: gaps on every
    // multiple of the poll keep next to none at twice it (a few chords'
    // gaps, all one poll long, keep a little; a late event adds none).
    Fit fits[kKeyRateCount];
    int candidate = -1;
    for (int r = 0; r < kKeyRateCount; ++r) {
        fits[r] = PollFit(used, PeriodUs(kKeyRatesHz[r]));
        reading.likelihood[r] = std::min(1.0, fits[r].z / n);
        if (fits[r].z >= kCoherentZ && (candidate < 0 || fits[r].z > fits[candidate].z)) candidate = r;
    }
    // (The same test as for any longer interval made of the poll, below.)
    while (candidate > 0 && fits[candidate - 1].z >= std::max(kHiddenZ, kHiddenShare * fits[candidate].z)) {
        --candidate;
    }
    double hidden = 0, period = 0;
    if (candidate >= 0) {
        const Fit& fit = fits[candidate];
        period = PeriodUs(kKeyRatesHz[candidate]) * fit.scale;
        reading.bestHz = kKeyRatesHz[candidate];
        // The chance that gaps ignoring every poll reach this coherence at
        // one of the periods tried.
        const double tries = kKeyRateCount * (2 * kDriftSteps + 1);
        reading.confidence = std::max(0.0, 1 - tries * std::exp(-fit.z));
        reading.jitterUs = Spread(used, period);
        hidden = HiddenInterval(used, period);
    }
    if (reading.gaps >= kFirstRateGaps && candidate >= 0 && hidden == 0) {
        reading.kind = KeyRateKind::kFound;
        reading.rateHz = reading.bestHz;
        return reading;
    }
    // No polling rate: the interval the gaps fill, if any. A longer interval
    // already proven says "unclear" before kMinRateGaps: no more gaps can
    // make it a polling rate.
    if (reading.gaps >= kFirstRateGaps) reading.intervalUs = FoundInterval(used, hidden > 0 ? period : 0);
    if (reading.gaps >= kMinRateGaps || (reading.gaps >= kFirstRateGaps && hidden != 0)) {
        reading.kind = KeyRateKind::kUnclear;
    }
    return reading;
}

ChordReading ReadChords(const KeyGaps& gaps, int rateHz) {
    ChordReading reading;
    reading.judged = rateHz > 0;
    const double period = rateHz > 0 ? PeriodUs(rateHz) : 0;
    const int count = gaps.stampCount();
    bool inChord = false, chordSplit = false;
    auto close = [&] {
        if (inChord) {
            ++reading.chords;
            if (chordSplit) ++reading.split;
        }
        inChord = chordSplit = false;
    };
    for (int i = 1; i < count; ++i) {
        const PressStamp s = gaps.Stamp(i);
        const PressStamp before = gaps.Stamp(i - 1);
        const double us = GapUs(before, s, gaps.frequency());
        // A chord is keys held down together: a press while another key is
        // down, close to the press before. One key after another, each up
        // before the next goes down, makes none however fast.
        if ((s.flags & (kPressAfterBreak | kPressSameKey)) != 0 || s.held == 0 || us > kChordWindowUs) {
            close();
            continue;
        }
        inChord = true;
        if (!reading.judged) continue;
        // A press that waited for the hook came between its kept time and
        // that time and its wait; the gap is known within those bounds.
        const double lo = std::max(0.0, us - before.waitUs), hi = us + s.waitUs;
        // One report: its events come microseconds apart, the next report's
        // a poll later give or take the jitter; a quarter poll parts them.
        if (hi < period / 4) ++reading.oneReport;
        if (lo > 0.75 * period && hi < 1.25 * period) {
            ++reading.onePoll;
            chordSplit = true;
        }
    }
    close();
    // A board that splits chords sends one change per report: its chord
    // presses come one poll apart, never two in one report. A board that
    // never splits puts presses a hand made within a poll of each other in
    // one report: where a hand's presses spread evenly over a poll, about one
    // shares a report with the press before for every two a poll after it.
    // So the session proves a split with ten presses one poll apart and none
    // in one report (for a whole board, a chance of about e^-5 or less).
    reading.splits = reading.judged && reading.onePoll >= 10 && reading.oneReport == 0;
    if (!reading.splits) reading.split = 0;
    return reading;
}

std::string IntervalText(double us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", us / 1000);
    return text;
}

std::string KeyRateLine(const KeyRateReading& reading) {
    const std::string gaps = std::to_string(reading.gaps);
    switch (reading.kind) {
        case KeyRateKind::kNotEnough:
            return "Report rate: not enough key events (" + gaps + " of " + std::to_string(kMinRateGaps) + " gaps)";
        case KeyRateKind::kUnclear:
            if (reading.intervalUs > 0) {
                return "Report rate: unclear (from " + gaps + " gaps; reports every " +
                       IntervalText(reading.intervalUs) + ")";
            }
            return "Report rate: unclear (from " + gaps + " gaps)";
        case KeyRateKind::kFound:
            break;
    }
    return "Report rate: " + std::to_string(reading.rateHz) + " Hz (from " + gaps + " gaps)";
}

std::string ChordLine(const ChordReading& chords) {
    const std::string n = std::to_string(chords.chords);
    const std::string noun = Plural(chords.chords, " chord", " chords");
    if (chords.chords == 0) return "Chord split: no chords";
    if (!chords.judged) return "Chord split: not judged (" + n + noun + ", no report rate)";
    if (!chords.splits) return "Chord split: no (" + n + noun + ", none split by the board)";
    return "Chord split: yes (" + std::to_string(chords.split) + " of " + n + noun + " over two reports or more)";
}

int KeyRateOptionValue(const std::wstring& text) {
    for (int hz : kKeyRatesHz) {
        if (text == std::to_wstring(hz)) return hz;
    }
    return 0;
}

}  // namespace keyboard_tester
