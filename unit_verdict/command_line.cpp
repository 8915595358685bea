/*
 * Matches single arguments against switch names. ParseSwitches uses the index both to find the row
 * of a switch and to tell whether the argument after it is a value or another switch.
 */
#include "command_line.h"

#include <cwctype>

namespace unit_verdict {

bool IsWord(std::wstring_view text, std::wstring_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != word[i]) return false;
    }
    return true;
}

bool IsSwitch(std::wstring_view arg, std::wstring_view name) {
    return !arg.empty() && (arg[0] == L'/' || arg[0] == L'-') && IsWord(arg.substr(1), name);
}

std::wstring PathAsGiven(const std::wstring& path) { return path; }

int SwitchIndex(std::wstring_view arg, const std::vector<const wchar_t*>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first match wins, so a repeated name never reaches its later row.
        if (IsSwitch(arg, names[i])) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace unit_verdict
