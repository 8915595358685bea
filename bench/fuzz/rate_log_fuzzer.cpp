// The CSV log reader with any bytes, cut into pieces where the input says,
// and every row it accepts fed to the report-rate analysis. Built with UBSan
// and ASan; checks that:
//  - the counts add up: rows plus bad lines never exceed the lines read, and
//    the first bad line is set exactly when there is one;
//  - rows come in time order, and the analysis counts every one of them;
//  - the summary and the load message can always be made;
//  - the whole load in chunks, cancelled after some of them or not, gives an
//    analysis exactly when it loaded, with every row, and counts no more
//    bytes than there are.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "rate_analysis.h"
#include "rate_log.h"

using namespace mouse_tester;

namespace {
[[noreturn]] void Violation(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    RateAnalysis analysis(kLogFrequency, 256);
    int64_t last = INT64_MIN;
    uint64_t fed = 0;
    CsvLogReader reader([&](const RawReport& r) {
        if (r.ticks < last) Violation("rows out of time order");
        last = r.ticks;
        analysis.Add(r);
        ++fed;
    });
    for (size_t i = 1; i < size; i += piece) {
        reader.Feed(reinterpret_cast<const char*>(data) + i, std::min(piece, size - i));
    }
    const CsvLoadResult& result = reader.Finish();
    if (result.rows != fed) Violation("rows passed on and counted differ");
    if (result.rows + result.badLines > result.lines) Violation("more rows and bad lines than lines");
    if ((result.badLines > 0) != (result.firstBadLine > 0)) Violation("first bad line");
    const RateFigures f = analysis.Figures(RateAnalysis::kAllDevices, analysis.lastTicks());
    if (f.reports != fed) Violation("analysis lost rows");
    if (f.intervals > 0 && !(f.minMs <= f.medianMs && f.medianMs <= f.maxMs)) Violation("median outside min..max");
    if (FormatSummary(result.description, f, false).empty() || DescribeLoad(result).empty()) Violation("no text");

    const int cancelAt = data[0] % 5;  // 0: never
    int chunks = 0;
    size_t at = 1;
    LogLoadProgress progress;
    const LoadedLog loaded = LoadCsvLog(
        [&](char* out, size_t n) -> int64_t {
            if (++chunks == cancelAt) progress.cancel = true;
            const size_t take = std::min(n, size - at);
            std::copy_n(data + at, take, out);
            at += take;
            return static_cast<int64_t>(take);
        },
        kDefaultBounceMs, progress, piece, 256);
    if (progress.bytes > size - 1) Violation("more bytes read than given");
    if ((loaded.analysis != nullptr) != (loaded.end == LogLoadEnd::Loaded)) Violation("analysis without a load");
    if (loaded.end == LogLoadEnd::Loaded) {
        if (loaded.result.rows != result.rows) Violation("chunked load counts other rows");
        if (loaded.analysis->Figures(RateAnalysis::kAllDevices, loaded.analysis->lastTicks()).reports != loaded.result.rows) {
            Violation("chunked load lost rows");
        }
    }
    if (loaded.end == LogLoadEnd::NotALog && result.rows != 0) Violation("rows, yet no log");
    return 0;
}
