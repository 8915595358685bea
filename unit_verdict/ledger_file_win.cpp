#include "ledger_file_win.h"

namespace unit_verdict {

namespace {

// The whole file, and beyond its end, so that a row appended by anyone lies
// inside the locked range.
constexpr DWORD kLockAll = MAXDWORD;

bool IsBusy(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

}  // namespace

LedgerIo LedgerFileWin::Failed(DWORD error) {
    error_ = error;
    return IsBusy(error) ? LedgerIo::kBusy : LedgerIo::kFailed;
}

LedgerIo LedgerFileWin::Open() {
    // FILE_APPEND_DATA without FILE_WRITE_DATA makes the handle append-only:
    // every WriteFile lands at the end of the file as it is at that moment,
    // whatever another station appended since we opened it. FILE_READ_DATA
    // only so that LockFileEx accepts the handle (it wants read or write
    // data access); FILE_READ_ATTRIBUTES for GetFileSizeEx. Sharing read and
    // write lets other stations append at the same time; a program that
    // opened the file without sharing write (a spreadsheet that has it open)
    // makes this fail with ERROR_SHARING_VIOLATION, which is retried.
    file_ = CreateFileW(path_.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return Failed(GetLastError());
    return LedgerIo::kDone;
}

LedgerIo LedgerFileWin::Lock() {
    // Two stations that find a new file empty at the same moment would both
    // write a header: the lock makes the size check and the write one step.
    // It also keeps the appends themselves apart where the append-only handle
    // is not atomic: under Wine two processes appending 1,000 rows each at
    // once lost a row without it.
    // LOCKFILE_FAIL_IMMEDIATELY: a range held by another station fails at once
    // with ERROR_LOCK_VIOLATION, retried after a pause, rather than blocking
    // this thread for as long as the other holds it. Byte-range locks are
    // honoured on SMB shares too.
    OVERLAPPED at{};
    if (!LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kLockAll, kLockAll, &at)) {
        return Failed(GetLastError());
    }
    locked_ = true;
    return LedgerIo::kDone;
}

LedgerIo LedgerFileWin::IsEmpty(bool& empty) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size)) return Failed(GetLastError());
    empty = size.QuadPart == 0;
    return LedgerIo::kDone;
}

LedgerIo LedgerFileWin::Write(std::string_view bytes) {
    DWORD written = 0;
    if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return Failed(GetLastError());
    }
    // A synchronous write to a file returns short only when the disk is full.
    if (written != bytes.size()) return Failed(ERROR_HANDLE_DISK_FULL);
    return LedgerIo::kDone;
}

void LedgerFileWin::Close() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    if (locked_) {
        OVERLAPPED at{};
        UnlockFileEx(file_, 0, kLockAll, kLockAll, &at);
        locked_ = false;
    }
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

int64_t LedgerFileWin::NowMs() { return static_cast<int64_t>(GetTickCount64()); }

void LedgerFileWin::SleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

LocalTime LocalTimeNow() {
    SYSTEMTIME local;
    GetLocalTime(&local);
    return LocalTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

AppendResult AppendToLedgerFile(LedgerWriter& writer, const std::wstring& path, const UnitRecord& record) {
    LedgerFileWin file(path);
    return writer.Append(file, record);
}

}  // namespace unit_verdict
