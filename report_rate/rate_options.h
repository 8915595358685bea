// Trackmere's command line for scripts:
//   Trackmere.exe /rate <summary path> [/load <csv log>]
//                 [/buttons 2|3|5] [/nowheel] [/tilt] [/expect-rate HZ] [/unit ID] [/ledger <csv file>]
// /rate opens the "Report rate" window at start and writes its summary to the
// path when the program closes; /load starts the window on a saved log
// instead of live input. The bench switches set the window's verdict (the
// buttons, the wheel, the expected rate), the first unit's ID and the ledger
// that takes a row per unit; /unit and /ledger open the window at start too.
// Portable.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "mouse_verdict.h"

namespace mouse_tester {

struct RateOptions {
    std::wstring summaryPath;  // /rate
    std::wstring logPath;      // /load
    MouseVerdictSettings verdict;  // /buttons, /nowheel, /tilt, /expect-rate
    std::wstring unitId;       // /unit, as given
    std::wstring ledgerPath;   // /ledger
    std::wstring error;        // what was wrong with the command line, one line per fault
    bool valueMissing = false; // a switch without its value: exit code 2 at close
    bool openAtStart() const {
        return !summaryPath.empty() || !logPath.empty() || !ledgerPath.empty() || !unitId.empty();
    }
    // The exit code tells the last unit's verdict (0 passed, 1 failed, 2 not written).
    bool benchExitCode() const { return !summaryPath.empty() || !ledgerPath.empty(); }
};

// `args` without the program's own name, read by the one parser of both
// programs (command_line.h); `fullPath` makes the files' paths full.
RateOptions ParseRateOptions(const std::vector<std::wstring>& args,
                             unit_verdict::FullPathFunction fullPath = unit_verdict::PathAsGiven);

}  // namespace mouse_tester
