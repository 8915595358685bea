// One raw mouse report through the rate analysis (the reference) and through
// the diagnostics, and the plot's decimation of 60 s at 8 kHz into 600 pixel
// columns. The stream: 1 kHz motion with jitter, strokes between pauses, a
// hole and a skipped poll now and then, button presses after quiet spells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "plot_decimation.h"
#include "rate_analysis.h"
#include "rate_diagnostics.h"

namespace {

using namespace mouse_tester;
using plot::ColumnDecimator;

constexpr int64_t kFrequency = 10'000'000;

struct Timed {
    RawReport report;
    double ms;
};

// 65,536 reports: strokes of 1,000 reports at about 1 kHz, 300 ms apart.
const std::vector<Timed>& Stream() {
    static const std::vector<Timed> stream = [] {
        std::vector<Timed> s;
        uint32_t state = 12345;
        double ms = 0;
        for (int i = 0; s.size() < 65'536; ++i) {
            state = state * 1664525u + 1013904223u;
            const int inStroke = i % 1000;
            double step = 0.9 + (state >> 24) / 1275.0;  // 0.9 to 1.1 ms
            if (inStroke == 0) step = 300;               // a pause
            if (inStroke == 500) step = 5;               // a hole
            if (inStroke == 700) step = 2;               // a skipped poll (counts doubled below)
            ms += step;
            RawReport r;
            r.ticks = static_cast<int64_t>(ms * (kFrequency / 1000));
            r.device = 7;
            r.x = (inStroke == 700 ? 2 : 1) * (4 + static_cast<int32_t>(state >> 30));
            r.y = (i / 1000) % 3 == 0 ? static_cast<int32_t>((state >> 28) & 1) : 2;
            if (inStroke == 1) r.buttonFlags = (i / 1000) % 2 ? kRiLeftDown : kRiLeftUp;
            s.push_back({r, ms});
        }
        return s;
    }();
    return stream;
}

void RateAnalysisPerReport(benchmark::State& state) {
    const std::vector<Timed>& s = Stream();
    RateAnalysis analysis(kFrequency);
    size_t i = 0;
    int64_t offset = 0;
    const int64_t span = s.back().report.ticks + 300 * (kFrequency / 1000);
    for (auto _ : state) {
        RawReport r = s[i].report;
        r.ticks += offset;
        analysis.Add(r);
        if (++i == s.size()) {
            i = 0;
            offset += span;
        }
    }
    benchmark::DoNotOptimize(analysis.lastTicks());
}

void DiagnosticsPerReport(benchmark::State& state) {
    const std::vector<Timed>& s = Stream();
    RateDiagnostics diagnostics;
    diagnostics.SetPassDistanceInches(4);
    size_t i = 0;
    double offset = 0;
    const double span = s.back().ms + 300;
    for (auto _ : state) {
        diagnostics.Add(s[i].report, s[i].ms + offset);
        if (++i == s.size()) {
            i = 0;
            offset += span;
        }
    }
    benchmark::DoNotOptimize(diagnostics.Figures().holes);
}

// 480,000 intervals (60 s at 8 kHz) into 600 columns, once per iteration.
void DecimateOneMinuteAt8kHz(benchmark::State& state) {
    std::vector<double> xs, ys;
    uint32_t seed = 777;
    for (int i = 0; i < 480'000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        xs.push_back(i * 0.125);
        ys.push_back(0.110 + (seed >> 24) / 8500.0);
    }
    ColumnDecimator d;
    for (auto _ : state) {
        d.Reset(600, 0, 60'000);
        for (size_t i = 0; i < xs.size(); ++i) d.Add(xs[i], ys[i]);
        benchmark::DoNotOptimize(d.columns().data());
    }
}

BENCHMARK(RateAnalysisPerReport);
BENCHMARK(DiagnosticsPerReport);
BENCHMARK(DecimateOneMinuteAt8kHz)->Unit(benchmark::kMillisecond);

}  // namespace
