/*
 * Scans the arguments once for two switches and stores the argument that follows each. The scan
 * goes on after a fault, so a later fault replaces the error text of an earlier one.
 */
#include "bench_options.h"

#include <cwctype>

namespace unit_verdict {

bool IsWord(std::wstring_view text, std::wstring_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Only `text` is lowered, so a capital in `word` would never match.
        if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != word[i]) return false;
    }
    return true;
}

bool IsSwitch(std::wstring_view arg, std::wstring_view name) {
    return !arg.empty() && (arg[0] == L'/' || arg[0] == L'-') && IsWord(arg.substr(1), name);
}

BenchOptions ParseBenchOptions(const std::vector<std::wstring>& args) {
    BenchOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool unit = IsSwitch(args[i], L"unit");
        if (!unit && !IsSwitch(args[i], L"ledger")) continue;
        // An empty argument counts as a missing value; the next pass steps over it.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            options.error = args[i] + (unit ? L" needs an ID." : L" needs a path.");
            continue;
        }
        (unit ? options.unitId : options.ledgerPath) = args[++i];
    }
    return options;
}

}  // namespace unit_verdict
