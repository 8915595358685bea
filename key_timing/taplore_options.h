// Taplore's command line, one row per switch:
//   /keys full|media|tkl|<file>   the key profile
//   /layout us|uk|kr|jp           the unit's layout (otherwise it follows the picture)
//   /unit <ID>                    the first unit's ID
//   /ledger <file.csv>            one row per unit tested
//   /report <file.txt>            the key report of the last unit, at close
//   /expect-rate 125|...|8000     a report rate found below it, or none read, fails the unit
//   /load-timing <file.csv>       a timing log opened at start, read in place of the keys typed
// Read by unit_verdict's one parser (command_line.h). Portable.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "key_profile.h"

namespace keyboard_tester {

// `/keys full|media|tkl|<file>`. A value other than the three words is a
// profile file's path (".\full" for a file named full).
struct KeysOption {
    bool given = false;
    KeyProfileKind kind = KeyProfileKind::kFull;
    std::wstring path;  // kCustom
};

struct TaploreOptions {
    KeysOption keys;
    int32_t layout = kLayoutFollowKeys;  // /layout: one of keymap's four
    std::wstring unitId;      // /unit, as given (the window cleans it)
    std::wstring ledgerPath;  // /ledger, made full
    std::wstring reportPath;  // /report, made full
    int32_t expectRateHz = 0;  // /expect-rate; 0 without it
    std::wstring timingLogPath;  // /load-timing, made full
    unit_verdict::CommandLineErrors errors;
    // The exit code tells the last unit's verdict (0 passed, 1 failed, 2 not
    // written); without these it is 0, unless the command line lacked a value.
    bool benchExitCode() const { return !reportPath.empty() || !ledgerPath.empty(); }
};

// `args` without the program's own name; `fullPath` makes the files' paths full.
TaploreOptions ParseTaploreOptions(const std::vector<std::wstring>& args,
                                   unit_verdict::FullPathFunction fullPath = unit_verdict::PathAsGiven);

}  // namespace keyboard_tester
