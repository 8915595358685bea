// The station figures of a ledger of 100,000 rows (two tools, three
// stations, five days, a quarter of the units retested), as `/station` and
// the Station figures window compute them: the whole (read, figures, text),
// the read alone. Against them, the same bytes only scanned for line ends
// (the least any reader does), so the ratio says what reading the CSV and
// grouping it cost on top.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "ledger.h"
#include "station_figures.h"

namespace {

using namespace unit_verdict;

const std::string& Ledger() {
    static const std::string bytes = [] {
        std::string text;
        const char* stations[] = {"BENCH-1", "BENCH-2", "BENCH-3"};
        for (int i = 0; i < 100'000; ++i) {
            UnitRecord r;
            r.time = {2027, 1, 1 + i % 5, 8 + i % 10, i % 60, (i * 7) % 60};
            r.tool = i % 2 ? "Trackmere" : "Taplore";
            r.toolVersion = "1.4.0.0";
            r.unit = (i % 40 == 3 ? "=SN," : "SN-") + std::to_string(i % 4 == 0 ? i / 4 : i);  // every 4th a retest
            r.layoutOrDevice = "US";
            r.profileOrButtons = "Full size";
            if (i % 5 == 0) r.verdict.Count(reason::kUntested, 3, "key untested", "keys untested");
            if (i % 7 == 0) r.verdict.Count(reason::kChatter, 1, "key chatters", "keys chatter");
            for (int c = 0; c < (i % 2 ? 11 : 10); ++c) r.counts.push_back({"Count", std::to_string(i % 200)});
            r.station = stations[i % 3];
            r.anythingTested = true;
            if (i == 0) text += LedgerHeader(r);
            text += LedgerRow(r);
        }
        return text;
    }();
    return bytes;
}

void StationFigures100k(benchmark::State& state) {
    const std::string& bytes = Ledger();
    for (auto _ : state) {
        const LedgerRead read = ReadLedger(bytes);
        const std::string text = FormatStationFigures(read, ComputeStationFigures(read));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(StationFigures100k)->Unit(benchmark::kMillisecond);

void StationReadOnly100k(benchmark::State& state) {
    const std::string& bytes = Ledger();
    for (auto _ : state) {
        const LedgerRead read = ReadLedger(bytes);
        benchmark::DoNotOptimize(read.rows.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(StationReadOnly100k)->Unit(benchmark::kMillisecond);

void StationScanLineEnds100k(benchmark::State& state) {
    const std::string& bytes = Ledger();
    for (auto _ : state) {
        size_t lines = 0;
        for (const char* p = bytes.data(); (p = static_cast<const char*>(
                                                std::memchr(p, '\n', bytes.size() - static_cast<size_t>(p - bytes.data())))) != nullptr;
             ++p) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(StationScanLineEnds100k)->Unit(benchmark::kMillisecond);

}  // namespace
