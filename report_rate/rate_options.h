// Trackmere's command line for scripts:
//   Trackmere.exe /rate <summary path> [/load <csv log>]
// /rate opens the "Report rate" window at start and writes its summary to the
// path when the program closes; /load starts the window on a saved log
// instead of live input. Portable.
#pragma once

#include <string>
#include <vector>

namespace mouse_tester {

struct RateOptions {
    std::wstring summaryPath;  // /rate
    std::wstring logPath;      // /load
    std::wstring error;        // what was wrong with the command line
    bool openAtStart() const { return !summaryPath.empty() || !logPath.empty(); }
};

// `args` without the program's own name. Switches are case-insensitive and
// may start with '/' or '-'; other arguments are passed over.
RateOptions ParseRateOptions(const std::vector<std::wstring>& args);

}  // namespace mouse_tester
