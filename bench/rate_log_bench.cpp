// A saved report-rate log read back whole, as the window's worker reads it:
// the CSV parse and the analysis of every row, in 64 KiB chunks; the parse
// alone. Against them,
// the same bytes only scanned for line ends (the least any reader does), so
// the ratio says what the parse and the analysis cost on top. Bytes per
// second are the figure bench/README.md sets against its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rate_log.h"

namespace {

using namespace mouse_tester;

// 1 kHz motion with a click now and then, as Save writes it: about 16 MB.
const std::string& SavedLog() {
    static const std::string log = [] {
        std::vector<RawReport> reports;
        int64_t t = 0;
        for (int64_t i = 0; i < 800'000; ++i) {
            t += 9'500 + (i * 7919) % 1'001;  // 0.95 to 1.05 ms at 10 MHz
            RawReport r{t, 1, static_cast<int32_t>(i % 7) - 3, static_cast<int32_t>(i % 5) - 2, 0, 0, false};
            if (i % 1000 == 0) r.buttonFlags = kRiLeftDown;
            if (i % 1000 == 60) r.buttonFlags = kRiLeftUp;
            reports.push_back(r);
        }
        return FormatCsvLog("HID mouse (VID 046D, PID C08B)", 800, reports, kLogFrequency);
    }();
    return log;
}

LogSource ReadFrom(const std::string& text, size_t& at) {
    return [&text, &at](char* data, size_t size) -> int64_t {
        const size_t n = std::min(size, text.size() - at);
        std::memcpy(data, text.data() + at, n);
        at += n;
        return static_cast<int64_t>(n);
    };
}

void LoadSavedLog(benchmark::State& state) {
    const std::string& log = SavedLog();
    for (auto _ : state) {
        size_t at = 0;
        LogLoadProgress progress;
        const LoadedLog loaded = LoadCsvLog(ReadFrom(log, at), kDefaultBounceMs, progress);
        benchmark::DoNotOptimize(loaded.result.rows);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(LoadSavedLog)->Unit(benchmark::kMillisecond);

// The parse alone: rows counted, not analysed.
void ParseOnly(benchmark::State& state) {
    const std::string& log = SavedLog();
    constexpr size_t kChunk = size_t{1} << 16;
    for (auto _ : state) {
        uint64_t rows = 0;
        CsvLogReader reader([&rows](const RawReport&) { ++rows; });
        for (size_t i = 0; i < log.size(); i += kChunk) reader.Feed(log.data() + i, std::min(kChunk, log.size() - i));
        reader.Finish();
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void ScanLineEnds(benchmark::State& state) {
    const std::string& log = SavedLog();
    std::vector<char> chunk(size_t{1} << 16);
    for (auto _ : state) {
        size_t at = 0, lines = 0;
        const LogSource read = ReadFrom(log, at);
        for (int64_t got; (got = read(chunk.data(), chunk.size())) > 0;) {
            lines += static_cast<size_t>(std::count(chunk.data(), chunk.data() + got, '\n'));
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
}
BENCHMARK(ScanLineEnds)->Unit(benchmark::kMillisecond);

}  // namespace
