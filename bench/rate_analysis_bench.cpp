// One raw report through the report-rate analysis, as the window takes them
// from the reader's queue: a 1 kHz mouse read one report at a time, and an
// 8 kHz mouse read eight at a time (one stamp for the eight, spread by the
// analysis). Against it, the ring's push alone, the least that every report
// costs. Figures: what the window asks ten times a second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "rate_analysis.h"

namespace {

using namespace mouse_tester;

constexpr int64_t kFrequency = 10'000'000;

RawReport Report(uint64_t n, int batch, int64_t periodTicks) {
    RawReport r;
    r.ticks = static_cast<int64_t>((n / static_cast<uint64_t>(batch) + 1) * static_cast<uint64_t>(batch)) * periodTicks;
    r.device = 0x1000;
    r.x = (n & 1) ? 3 : -2;
    r.y = (n & 2) ? 1 : -1;
    return r;
}

void RateAdd(benchmark::State& state, int batch, int64_t periodTicks) {
    RateAnalysis analysis(kFrequency);
    uint64_t n = 0;
    for (auto _ : state) {
        analysis.Add(Report(n++, batch, periodTicks));
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK_CAPTURE(RateAdd, read_alone_1kHz, 1, 10'000);
BENCHMARK_CAPTURE(RateAdd, reads_of_8_8kHz, 8, 1'250);

void RingPush(benchmark::State& state) {
    ReportRing ring(kDefaultRingCapacity);
    uint64_t n = 0;
    for (auto _ : state) {
        ring.Push(Report(n++, 1, 10'000), 0);
        benchmark::DoNotOptimize(ring);
    }
}
BENCHMARK(RingPush);

void RateFiguresOf(benchmark::State& state, int batch) {
    RateAnalysis analysis(kFrequency, 1 << 16);
    for (uint64_t n = 0; n < 60'000; ++n) analysis.Add(Report(n, batch, 1'250));
    for (auto _ : state) {
        const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, analysis.lastTicks());
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK_CAPTURE(RateFiguresOf, reads_alone, 1);
BENCHMARK_CAPTURE(RateFiguresOf, reads_of_8, 8);

}  // namespace
