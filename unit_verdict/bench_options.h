// The bench switches both programs take, and the switch matching that the
// tools' own bench switches use:
//   /unit <ID>        the first unit's ID
//   /ledger <file>    append one row per unit tested to this CSV file
// Switches are case-insensitive and may start with '/' or '-'; other
// arguments are passed over. Portable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace unit_verdict {

// Whether `text` is `word` (lower case) in any letter case.
bool IsWord(std::wstring_view text, std::wstring_view word);
// Whether `arg` is the switch `name` (lower case, without its '/' or '-').
bool IsSwitch(std::wstring_view arg, std::wstring_view name);

struct BenchOptions {
    std::wstring unitId;      // /unit, as given (the window cleans it)
    std::wstring ledgerPath;  // /ledger
    std::wstring error;       // what was wrong with the command line
};

// `args` without the program's own name.
BenchOptions ParseBenchOptions(const std::vector<std::wstring>& args);

}  // namespace unit_verdict
