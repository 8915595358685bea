/*
 * Carries the finished report to the clipboard or to a file. WriteReportFile and the earlier check
 * CanWriteReportFile use the same temporary name, so the check tries the very creation that the
 * write will need. A failed write leaves its reason in GetLastError, which must be read before
 * another system call and can be turned into text by SystemErrorText.
 */
#include "key_report_win.h"

#include <cstring>
#include <cwchar>

#include "data_exchange.h"
#include "key_report.h"
#include "ledger_file_win.h"

namespace keyboard_tester {

namespace {

// The same folder means the same volume, which the final move needs, as it is not allowed to fall
// back on copying.
std::wstring TemporaryPathBeside(const std::wstring& path) { return path + L".tmp"; }

}  // namespace

std::string CurrentKeyReport(const KeyTiming& timing, int32_t layout, const KeyProfile& profile,
                             const std::string& unit) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return BuildKeyReport(timing, layout, profile, unit, unit_verdict::LocalTimeNow(), now.QuadPart);
}

bool CopyReportToClipboard(HWND owner, const std::string& report) {
    const std::wstring text = dialogkit::Utf8ToWide(report);
    // CF_UNICODETEXT ends at a null character, so one more is counted: 10 characters take 22
    // bytes.
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    if (!OpenClipboard(owner)) return false;
    // From here the old contents are gone, even if placing the new text fails, and each path must
    // reach CloseClipboard, or other programs stay locked out.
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
    // The error was read before this call could change it. The file must be closed before the
    // move, because it was opened without sharing and an open handle would block the renaming.
    CloseHandle(file);
    if (done && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    // `done` still true means that the data was written and the move failed, so the reason is the
    // move's.
    if (done) error = GetLastError();
    DeleteFileW(temporary.c_str());
    // The clean-up must not replace the reason of the failed step.
    SetLastError(error);
    return false;
}

std::wstring SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast and the
    // LocalFree. Inserts are ignored because no arguments are passed for placeholders such as %1.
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
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so it is ruled out first;
    // otherwise a path that does not exist yet would be refused. A folder needs its own test,
    // since a temporary file beside it could be created.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    const HANDLE probe = CreateFileW(TemporaryPathBeside(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    // Closing the handle is what deletes the probe file.
    CloseHandle(probe);
    return true;
}

}  // namespace keyboard_tester
