#include "key_report_win.h"

#include <shellapi.h>

#include <cstring>
#include <cwchar>

#include "data_exchange.h"
#include "key_report.h"

namespace keyboard_tester {

namespace {

std::wstring TemporaryPathBeside(const std::wstring& path) { return path + L".tmp"; }

}  // namespace

std::string CurrentKeyReport(const KeyTiming& timing, int32_t layout, const KeyProfile& profile,
                             const std::string& unit) {
    SYSTEMTIME local;
    GetLocalTime(&local);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const ReportDate date{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
    return BuildKeyReport(timing, layout, profile, unit, date, now.QuadPart);
}

bool CopyReportToClipboard(HWND owner, const std::string& report) {
    const std::wstring text = dialogkit::Utf8ToWide(report);
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool placed = false;
    // The clipboard takes the memory over only when SetClipboardData succeeds.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* data = GlobalLock(memory)) {
            std::memcpy(data, text.c_str(), bytes);
            GlobalUnlock(memory);
            placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!placed) GlobalFree(memory);
    }
    CloseClipboard();
    return placed;
}

bool WriteReportFile(const std::wstring& path, const std::string& report) {
    const std::wstring temporary = TemporaryPathBeside(path);
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool done = WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr) &&
                FlushFileBuffers(file);
    // A short write without an error code: the disk took no more.
    DWORD error = done && written != report.size() ? ERROR_HANDLE_DISK_FULL : GetLastError();
    done = done && written == report.size();
    CloseHandle(file);
    if (done && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    if (done) error = GetLastError();
    DeleteFileW(temporary.c_str());
    // The clean-up must not replace the reason of the failed step.
    SetLastError(error);
    return false;
}

std::wstring SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring line(text != nullptr ? text : L"", text != nullptr ? length : 0);
    if (text != nullptr) LocalFree(text);
    // The system's texts end in a line break.
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r' || line.back() == L' ')) line.pop_back();
    if (line.empty()) {
        wchar_t code[32];
        std::swprintf(code, 32, L"error 0x%08lX", static_cast<unsigned long>(error));
        line = code;
    }
    return line;
}

bool CanWriteReportFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    const HANDLE probe = CreateFileW(TemporaryPathBeside(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

std::wstring ReportPathFromCommandLine(bool& missingPath) {
    missingPath = false;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) return {};
    std::wstring path;
    for (int i = 1; i < count; ++i) {
        if (lstrcmpiW(args[i], L"/report") != 0 && lstrcmpiW(args[i], L"-report") != 0) continue;
        if (i + 1 < count && args[i + 1][0] != L'\0') {
            path = args[i + 1];
        } else {
            missingPath = true;
        }
        break;
    }
    LocalFree(args);
    // A relative path is taken from the folder current at start.
    wchar_t full[MAX_PATH];
    const DWORD length = path.empty() ? 0 : GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (length > 0 && length < MAX_PATH) path.assign(full, length);
    return path;
}

}  // namespace keyboard_tester
