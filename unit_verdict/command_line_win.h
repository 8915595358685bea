// The command line on Windows: its arguments, and paths made full from the
// folder current at start (a file dialog may change that folder later).
#pragma once

#include <string>
#include <vector>

namespace unit_verdict {

// The arguments after the program's own name, as the system splits them.
std::vector<std::wstring> CommandLineArgs();

// `path` made full (GetFullPathNameW); unchanged when it cannot be.
std::wstring FullPath(const std::wstring& path);

}  // namespace unit_verdict
