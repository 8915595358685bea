/*
 * Turns two Win32 results into standard strings; a failed call gives an empty list or the path
 * unchanged.
 */
#include "command_line_win.h"

#include <windows.h>

#include <shellapi.h>

namespace unit_verdict {

std::vector<std::wstring> CommandLineArgs() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv != nullptr && i < count; ++i) args.emplace_back(argv[i]);
    // One LocalFree releases the array and its strings, which `args` has copied by now.
    if (argv != nullptr) LocalFree(argv);
    return args;
}

std::wstring FullPath(const std::wstring& path) {
    if (path.empty()) return path;
    // The first call tells the room needed, terminator included.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // On success the length leaves out the terminator and so stays below `needed`; a larger one
    // means the buffer was too small.
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

}  // namespace unit_verdict
