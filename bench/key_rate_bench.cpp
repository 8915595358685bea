// The report rate's reading, off the hook: the rate and the chords from the
// gaps of 100,000 presses (a 1 kHz keyboard, a host's jitter of 20 us), and
// what the Keyboard timing window computes for its texts and its fit plot.
// The gaps are fixed-size histograms, so the cost does not grow with them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "key_rate.h"
#include "key_rate_view.h"

namespace {

using namespace keyboard_tester;

constexpr int64_t kFrequency = 10'000'000;

const KeyGaps& Gaps(int presses) {
    static std::unique_ptr<KeyGaps> gaps;
    static int made = -1;
    if (made == presses) return *gaps;
    gaps = std::make_unique<KeyGaps>(kFrequency);
    std::mt19937 rng(1);
    std::normal_distribution<double> jitter(0, 20);
    std::uniform_int_distribution<int> polls(40, 300);
    double us = 1e6;
    for (int i = 0; i < presses; ++i) {
        us += polls(rng) * 1000.0;
        const double stamped = us + std::abs(jitter(rng));
        gaps->OnPress(i & 1 ? 43 : 42, static_cast<int64_t>(stamped * 10), 0);
    }
    made = presses;
    return *gaps;
}

void ReadRate(benchmark::State& state) {
    const KeyGaps& gaps = Gaps(static_cast<int>(state.range(0)));
    ReadKeyRate(gaps);  // the fit tables are made at the first reading
    for (auto _ : state) benchmark::DoNotOptimize(ReadKeyRate(gaps));
    state.counters["rate_hz"] = ReadKeyRate(gaps).rateHz;
}

void ReadChordsAndTexts(benchmark::State& state) {
    const KeyGaps& gaps = Gaps(100000);
    const KeyRateReading rate = ReadKeyRate(gaps);
    for (auto _ : state) {
        const ChordReading chords = ReadChords(gaps, rate.rateHz);
        benchmark::DoNotOptimize(RateTexts(rate, chords));
    }
}

void FoldForThePlot(benchmark::State& state) {
    const KeyGaps& gaps = Gaps(100000);
    for (auto _ : state) benchmark::DoNotOptimize(CentredFold(gaps, 125));
}

BENCHMARK(ReadRate)->Arg(300)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadChordsAndTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(FoldForThePlot)->Unit(benchmark::kMicrosecond);

}  // namespace
