// The raw-input reader: a thread of its own with a message-only window that
// registers for the mouse with RIDEV_INPUTSINK (so it reads while another
// program is in front), reads the reports in batches with GetRawInputBuffer,
// stamps them with QueryPerformanceCounter and pushes them into a queue that
// the report-rate window drains. The reader never waits for the window: when
// the queue is full, a report is counted as lost.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rate_analysis.h"
#include "report_queue.h"

namespace mouse_tester {

class RawInputReader {
public:
    // 2^17 reports: 16 s at 8 kHz before a stalled window loses any.
    static constexpr size_t kQueueCapacity = size_t{1} << 17;

    RawInputReader();
    ~RawInputReader();
    RawInputReader(const RawInputReader&) = delete;
    RawInputReader& operator=(const RawInputReader&) = delete;

    // Starts the thread and waits (at most 5 s) until it has registered for
    // the mouse. False when the thread, its window or the registration failed.
    bool Start();
    // Ends the thread and waits for it; also from the destructor.
    void Stop();
    bool running() const { return thread_ != nullptr; }

    // Window side: moves up to `max` waiting reports to `out`.
    size_t Drain(RawReport* out, size_t max) { return queue_.Pop(out, max); }

    uint64_t read() const { return read_.load(std::memory_order_relaxed); }
    uint64_t lost() const { return lost_.load(std::memory_order_relaxed); }
    // Reports that came as single WM_INPUT messages rather than in a batch.
    uint64_t readOneByOne() const { return messagesRead_.load(std::memory_order_relaxed); }
    // CPU time (kernel + user) of the reader thread so far, in 100 ns units.
    uint64_t CpuTime() const;
    static int64_t Frequency();

    // "HID mouse (VID 046D, PID C08B)" from the device's path; input
    // without a device (SendInput's) has handle 0.
    static std::string DeviceName(uint64_t handle);

private:
    static DWORD WINAPI ThreadEntry(LPVOID self);
    DWORD Run();
    void ReadBuffer();
    void ReadOne(HRAWINPUT input);
    void Hand(const RawReport& report);

    ReportQueue<RawReport> queue_{kQueueCapacity};
    std::vector<uint64_t> buffer_;  // the reader thread's, for GetRawInputBuffer
    HANDLE thread_ = nullptr;
    HANDLE stopEvent_ = nullptr;
    HANDLE readyEvent_ = nullptr;
    std::atomic<bool> registered_{false};
    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> lost_{0};
    std::atomic<uint64_t> messagesRead_{0};
};

}  // namespace mouse_tester
