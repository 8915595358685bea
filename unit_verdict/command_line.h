// Both programs' command lines, read by one parser over a table of switches
// per program. A switch starts with '/' or '-' and is matched in any letter
// case; an argument that is no switch of the table is passed over. A switch
// that takes a value takes the argument after it, unless that argument is
// empty or is itself a switch of the table: `/unit /ledger x.csv` is /unit
// without an ID (an error) and /ledger with its file. A switch given twice
// keeps its last value. Portable: paths are made full through the function
// the caller passes (GetFullPathNameW on Windows, command_line_win.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace unit_verdict {

// Whether `text` is `word` (lower case) in any letter case.
bool IsWord(std::wstring_view text, std::wstring_view word);
// Whether `arg` is the switch `name` (lower case, without its '/' or '-').
bool IsSwitch(std::wstring_view arg, std::wstring_view name);

// What a switch takes after it.
enum class SwitchValue {
    kNone,  // nothing: /nowheel
    kText,  // an ID, a word or a number: /unit SN-1, /buttons 3
    kPath,  // a file, made full from the folder current at start
};

// One switch of a program's table; one more switch is one more row. A
// switch whose value is kept as given names its field; one that reads its
// value (or takes none) names a function.
template <class Options>
struct SwitchRow {
    const wchar_t* name;   // lower case, without its '/' or '-'
    SwitchValue value;
    const wchar_t* needs;  // what a missing value is told as: L"an ID" gives "/unit needs an ID."
    std::wstring Options::*field = nullptr;  // takes the value as given (a path made full)
    // Or: sets what the switch does. Returns "" or, for a value the switch
    // does not take, the error line ("/buttons takes 2, 3 or 5.").
    std::wstring (*apply)(Options& options, const std::wstring& switchText, const std::wstring& value) = nullptr;
};

// What was wrong with a command line, told at start in one message.
struct CommandLineErrors {
    std::wstring text;          // one line per fault, "\n" between them
    bool valueMissing = false;  // a switch came without its value: exit code 2 at close
    void Add(const std::wstring& line) { text += (text.empty() ? L"" : L"\n") + line; }
};

using FullPathFunction = std::wstring (*)(const std::wstring& path);
// A path as it was given (the portable default).
std::wstring PathAsGiven(const std::wstring& path);

// The row of `arg` among `names` (each lower case, without '/' or '-'), or
// -1 when it is none of them.
int SwitchIndex(std::wstring_view arg, const std::vector<const wchar_t*>& names);

// Reads `args` (without the program's own name) against `rows` into `options`.
template <class Options, std::size_t N>
CommandLineErrors ParseSwitches(const std::vector<std::wstring>& args, const SwitchRow<Options> (&rows)[N],
                                Options& options, FullPathFunction fullPath = PathAsGiven) {
    std::vector<const wchar_t*> names;
    for (const SwitchRow<Options>& row : rows) names.push_back(row.name);
    CommandLineErrors errors;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const int index = SwitchIndex(args[i], names);
        if (index < 0) continue;
        const SwitchRow<Options>& row = rows[index];
        const std::wstring& switchText = args[i];
        std::wstring value;
        if (row.value != SwitchValue::kNone) {
            if (i + 1 < args.size() && SwitchIndex(args[i + 1], names) < 0) value = args[++i];
            if (value.empty()) {
                errors.Add(switchText + L" needs " + row.needs + L".");
                errors.valueMissing = true;
                continue;
            }
            if (row.value == SwitchValue::kPath) value = fullPath(value);
        }
        if (row.field != nullptr) {
            options.*row.field = value;
        } else if (const std::wstring error = row.apply(options, switchText, value); !error.empty()) {
            errors.Add(error);
        }
    }
    return errors;
}

}  // namespace unit_verdict
