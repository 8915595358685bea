// The Report rate window's log loading job: a log read on a worker thread, so
// that a large one leaves the window answering. The window goes on showing
// what it showed until the worker posts its message; the window's progress
// bar and Cancel button follow the job. The file and the thread live as long
// as the job.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "rate_log.h"

namespace mouse_tester {

class LogLoadJob {
public:
    // Starts reading `path`; null when the file cannot be opened or the
    // thread not started. The worker posts `doneMessage` (wParam: `serial`)
    // to `window` when it ends, whichever way.
    static std::unique_ptr<LogLoadJob> Start(const std::wstring& path, int bounceThresholdMs, HWND window,
                                             UINT doneMessage, unsigned serial);
    ~LogLoadJob();
    LogLoadJob(const LogLoadJob&) = delete;
    LogLoadJob& operator=(const LogLoadJob&) = delete;

    // Asks the worker to stop; it posts its message when it has.
    void Cancel() { progress_.cancel = true; }
    // Waits for the worker to end by itself.
    void Wait() const;

    const std::wstring& path() const { return path_; }
    unsigned serial() const { return serial_; }
    // Parts of a thousand read so far.
    int PerMille() const;
    // The log as read; the worker's until it has posted (after Wait).
    LoadedLog& loaded() { return loaded_; }

    bool atStart = false;  // /load: the summary at close is of this log

private:
    LogLoadJob(const std::wstring& path, HANDLE file, int bounceThresholdMs, HWND window, UINT doneMessage,
               unsigned serial);
    static DWORD WINAPI Run(void* parameter);

    const std::wstring path_;
    const HANDLE file_;
    const int bounceThresholdMs_;
    const HWND notify_;
    const UINT doneMessage_;
    const unsigned serial_;
    uint64_t size_ = 0;
    LogLoadProgress progress_;
    LoadedLog loaded_;
    HANDLE thread_ = nullptr;
};

// Shows the job's progress bar and Cancel button (`progressId`, `cancelId`)
// while there is a job, and disables `openId` meanwhile: one load at a time.
void ShowLoadProgress(HWND dialog, const LogLoadJob* job, int progressId, int cancelId, int openId);

}  // namespace mouse_tester
