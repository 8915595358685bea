#include "rate_options.h"

#include "bench_options.h"

namespace mouse_tester {

RateOptions ParseRateOptions(const std::vector<std::wstring>& args) {
    RateOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::wstring* target = unit_verdict::IsSwitch(args[i], L"rate")   ? &options.summaryPath
                               : unit_verdict::IsSwitch(args[i], L"load") ? &options.logPath
                                                                          : nullptr;
        if (target == nullptr) continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            options.error = args[i] + L" needs a path.";
            continue;
        }
        *target = args[++i];
    }
    const unit_verdict::BenchOptions bench = unit_verdict::ParseBenchOptions(args);
    const MouseVerdictOptions verdict = ParseMouseVerdictOptions(args);
    options.unitId = bench.unitId;
    options.ledgerPath = bench.ledgerPath;
    options.verdict = verdict.settings;
    // One message names every fault.
    for (const std::wstring* error : {&bench.error, &verdict.error}) {
        if (error->empty()) continue;
        options.error += (options.error.empty() ? L"" : L"\n") + *error;
    }
    return options;
}

}  // namespace mouse_tester
