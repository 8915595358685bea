/*
 * Opens a log file, reads it on a worker thread and tells a window by a posted message when the
 * reading has ended. The constructor starts Run, which feeds LoadCsvLog through a ReadFile
 * callback. The two threads share progress_, through which the owner cancels and PerMille reads
 * the bytes done. loaded_ is the worker's until the message is posted or Wait returns.
 */
#include "rate_log_load_win.h"

#include <commctrl.h>

#include <algorithm>

namespace mouse_tester {

namespace {

constexpr int kProgressSteps = 1000;

}  // namespace

std::unique_ptr<LogLoadJob> LogLoadJob::Start(const std::wstring& path, int bounceThresholdMs, double passInches,
                                              HWND window, UINT doneMessage, unsigned serial) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // The job owns the file handle from here on, so dropping a job whose thread did not start also
    // closes the file.
    std::unique_ptr<LogLoadJob> job(new LogLoadJob(path, file, bounceThresholdMs, passInches, window, doneMessage, serial));
    if (job->thread_ == nullptr) return nullptr;
    return job;
}

LogLoadJob::LogLoadJob(const std::wstring& path, HANDLE file, int bounceThresholdMs, double passInches, HWND window,
                       UINT doneMessage, unsigned serial)
    : path_(path),
      file_(file),
      bounceThresholdMs_(bounceThresholdMs),
      passInches_(passInches),
      notify_(window),
      doneMessage_(doneMessage),
      serial_(serial) {
    LARGE_INTEGER bytes{};
    if (GetFileSizeEx(file_, &bytes)) size_ = static_cast<uint64_t>(bytes.QuadPart);
    // Started last, because Run may use the fields before this constructor returns.
    thread_ = CreateThread(nullptr, 0, &LogLoadJob::Run, this, 0, nullptr);
}

LogLoadJob::~LogLoadJob() {
    progress_.cancel = true;
    if (thread_ != nullptr) {
        // The file must stay open until the worker has ended, as Run still reads from it.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    CloseHandle(file_);
}

DWORD WINAPI LogLoadJob::Run(void* parameter) {
    auto* job = static_cast<LogLoadJob*>(parameter);
    const LogSource read = [job](char* data, size_t bytes) -> int64_t {
        DWORD got = 0;
        // A failed read gives -1, which keeps it apart from the 0 bytes of the file's end.
        if (!ReadFile(job->file_, data, static_cast<DWORD>(bytes), &got, nullptr)) return -1;
        return got;
    };
    job->loaded_ = LoadCsvLog(read, job->bounceThresholdMs_, job->progress_, size_t{1} << 16, kLogRingCapacity,
                              job->passInches_);
    // Posted, not sent: the worker must not wait for a window thread that may itself be waiting
    // for the worker in the destructor.
    PostMessageW(job->notify_, job->doneMessage_, job->serial_, 0);
    return 0;
}

void LogLoadJob::Wait() const {
    if (thread_ != nullptr) WaitForSingleObject(thread_, INFINITE);
}

int LogLoadJob::PerMille() const {
    // An empty file or an unknown size counts as one byte, which avoids a division by zero. 512 of
    // 2048 bytes give 250.
    const uint64_t size = std::max<uint64_t>(size_, 1);
    const uint64_t done = std::min(progress_.bytes.load(), size);
    return static_cast<int>(done * kProgressSteps / size);
}

void ShowLoadProgress(HWND dialog, const LogLoadJob* job, int progressId, int cancelId, int openId) {
    const int show = job != nullptr ? SW_SHOW : SW_HIDE;
    ShowWindow(GetDlgItem(dialog, progressId), show);
    ShowWindow(GetDlgItem(dialog, cancelId), show);
    EnableWindow(GetDlgItem(dialog, openId), job == nullptr);
    if (job == nullptr) return;
    SendDlgItemMessageW(dialog, progressId, PBM_SETRANGE32, 0, kProgressSteps);
    SendDlgItemMessageW(dialog, progressId, PBM_SETPOS, static_cast<WPARAM>(job->PerMille()), 0);
}

}  // namespace mouse_tester
