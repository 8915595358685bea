// log_summary LOG [/buttons N] [/nowheel] [/expect-rate HZ]: the /rate
// summary of a loaded log, from the same portable code as the Report rate
// window's (load, unit under test, verdict, diagnostics), on stdout.
#include <cstdio>
#include <string>
#include <vector>

#include "mouse_verdict.h"
#include "rate_log.h"
#include "rate_options.h"
#include "unit_under_test.h"

using namespace mouse_tester;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: log_summary LOG [/buttons N] [/nowheel] [/expect-rate HZ]\n");
        return 2;
    }
    std::vector<std::wstring> args;
    // Switches start at index 2, after the log's path. Each byte widens to one wide character,
    // which suits ASCII switches.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        args.emplace_back(a.begin(), a.end());
    }
    // Switches are checked before the log is opened, so a bad one ends the run early.
    const RateOptions options = ParseRateOptions(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "bad switches\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    LogLoadProgress progress;
    // The loader pulls bytes through this callback, so the file must stay open until it returns.
    // fread gives 0 at the end of the file.
    LoadedLog loaded = LoadCsvLog(
        [file](char* data, size_t size) { return static_cast<int64_t>(std::fread(data, 1, size, file)); },
        kDefaultBounceMs, progress);
    std::fclose(file);
    if (loaded.end != LogLoadEnd::Loaded) {
        std::fprintf(stderr, "not a log\n");
        return 2;
    }
    // A reference into loaded, taken only once the load is known to have succeeded.
    const RateAnalysis& analysis = *loaded.analysis;
    const int device = JudgedDevice(analysis, kUnitUnderTestChoice);
    const RateFigures f = analysis.Figures(device, analysis.lastTicks());
    const DiagnosticFigures d = analysis.Diagnostics(device);
    // Rate figures fill the inputs first, then diagnostics are added; both must be in before
    // MouseVerdict judges them.
    MouseVerdictInputs in = VerdictInputsFromFigures(f, false);
    DiagnosticVerdictInputs(d, in);
    const unit_verdict::Verdict verdict = MouseVerdict(in, options.verdict);
    std::fputs(FormatSummary(loaded.result.description, f, false, &verdict, &d).c_str(), stdout);
    // The exit code says the summary was printed, not what the verdict was.
    return 0;
}
