/*
 * Carries out the station command with Win32 calls, from the parsed arguments to the exit code. A
 * read sorts its failures into those that pass, which the caller retries, and those that end the
 * command. A write goes to a temporary file that then takes the target's name. Both leave the
 * system's error in `error_`, which LastErrorText puts into words, so the text must be fetched
 * before the next read or write.
 */
#include "station_command_win.h"

#include "command_line_win.h"

namespace unit_verdict {

StationIo StationHostWin::Read(const std::wstring& path, std::string& bytes) {
    // Each retry starts from nothing, so rows from a read that broke off halfway are not doubled.
    bytes.clear();
    // Stations keep the ledger open to append (share read and write); a
    // program that opened it alone (a spreadsheet saving it) makes this a
    // sharing violation, which passes.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        return error_ == ERROR_SHARING_VIOLATION ? StationIo::kBusy : StationIo::kFailed;
    }
    LARGE_INTEGER size{};
    // The size only saves reallocations. When it is unknown, or 1 GiB and more, the loop below
    // still reads to the end.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (int64_t{1} << 30)) {
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buffer[1 << 16];
    DWORD read = 0;
    StationIo io = StationIo::kDone;
    for (;;) {
        if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
            // A station appending holds the whole file's lock for the moment
            // of its write: the read of a locked range fails, and passes.
            error_ = GetLastError();
            io = error_ == ERROR_LOCK_VIOLATION ? StationIo::kBusy : StationIo::kFailed;
            break;
        }
        // A read that succeeds with 0 bytes is the end of the file.
        if (read == 0) break;
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return io;
}

// An existing file at `path` keeps its old text until the new one is completely written.
bool StationHostWin::Write(const std::wstring& path, const std::string& text) {
    const std::wstring temporary = path + L".tmp";
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    error_ = ok ? 0 : GetLastError();
    // The handle shares nothing, so it must be closed before the file can be renamed.
    CloseHandle(file);
    if (ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    // Kept before DeleteFileW, which can set an error of its own.
    if (ok) error_ = GetLastError();
    DeleteFileW(temporary.c_str());
    return false;
}

void StationHostWin::Tell(const std::string& line) {
    // A windowed program started without a console or redirection may have no error stream; the
    // line is then dropped.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string StationHostWin::LastErrorText() const {
    wchar_t* text = nullptr;
    // The system allocates the buffer, hence the cast and the LocalFree. IGNORE_INSERTS leaves
    // marks such as %1 as they are, since no arguments are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error_,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) LocalFree(text);
    // System messages end in ".\r\n", which would break the line the text is put into.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' || wide.back() == L' ')) {
        wide.pop_back();
    }
    std::string out = "error " + std::to_string(error_);
    if (!wide.empty()) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                              nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
        if (bytes > 0) {
            WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), utf8.data(), bytes, nullptr,
                                nullptr);
        }
        // Error 2 gives "The system cannot find the file specified (error 2)"; where the system
        // has no English text, "error 2" alone.
        out = utf8 + " (" + out + ")";
    }
    return out;
}

// False means the arguments hold no /station: `exitCode` is left as it was and the program starts
// normally.
bool RunStationCommandLine(const std::vector<std::wstring>& args, int& exitCode) {
    const StationCommand command = ParseStationCommand(args, FullPath);
    if (!command.asked) return false;
    StationHostWin host;
    exitCode = RunStationCommand(host, command);
    return true;
}

}  // namespace unit_verdict
