// The raw-input reader. Raw input is registered per process, one target
// window per kind of device, and DirectInput reads the mouse through raw
// input of its own in the same process: a registration here would take the
// mouse away from the main window's run. So the reader is a second instance
// of the program, started with /raw-input-reader, that does nothing else:
// a message-only window registered for the mouse with RIDEV_INPUTSINK (it
// reads while another program is in front), reports read in batches with
// GetRawInputBuffer and stamped with QueryPerformanceCounter, and a
// single-producer, single-consumer queue in shared memory that the
// report-rate window drains. The reader never waits for the window: when the
// queue is full, a report is counted as lost.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "rate_analysis.h"
#include "reader_status.h"

namespace mouse_tester {

struct SharedReports;

// The window's side: starts and ends the reader process and drains its queue.
class RawInputReader {
public:
    // Died: the process ended (killed, crashed) after it had been reading;
    // its queue is still there to be drained. NotStarted: Start could not
    // create the process (startError says why).
    using State = ReaderState;

    RawInputReader() = default;
    ~RawInputReader();
    RawInputReader(const RawInputReader&) = delete;
    RawInputReader& operator=(const RawInputReader&) = delete;

    // Starts the reader process; it is Reading once it has registered.
    bool Start();
    // Ends the reader process (at most 5 s, then it is terminated) and
    // unmaps its queue: drain first, after EndProcess.
    void Stop();
    // Ends the reader process, which reads what input is left first; the
    // queue stays for a last Drain.
    void EndProcess();
    // A reader that Died: a new process with a new queue (drain the old
    // one first); the counters go on from the old one's.
    bool Restart();
    State state() const;
    // The state with what the status line says of it: how long the process
    // has been starting, why it could not be created, its exit code.
    ReaderFacts Facts() const;

    // Moves up to `max` waiting reports to `out`.
    size_t Drain(RawReport* out, size_t max);

    uint64_t read() const;
    uint64_t lost() const;
    uint64_t readOneByOne() const;  // read from single WM_INPUT messages, not batches
    // GetRawInputBuffer's blocks did not parse: the reader reads every report
    // on its own since (and counted those it could not read as lost).
    bool blocksUnparsed() const;
    // CPU time (kernel + user) of the reader process, in 100 ns units.
    uint64_t CpuTime() const;
    static int64_t Frequency();

    // "HID mouse (VID 046D, PID C08B)" from the device's path; input
    // without a device (SendInput's) has handle 0.
    static std::string DeviceName(uint64_t handle);

private:
    void Unmap();

    HANDLE mapping_ = nullptr;
    SharedReports* shared_ = nullptr;
    HANDLE stopEvent_ = nullptr;
    HANDLE process_ = nullptr;
    // Start could not create the process: the system's error code (0 when
    // it gave none); cleared by the next Start.
    bool startFailed_ = false;
    uint32_t startError_ = 0;
    uint64_t startedAtMs_ = 0;  // GetTickCount64 when the process was created
    // The counters of readers before a Restart.
    uint64_t readBefore_ = 0, lostBefore_ = 0, oneByOneBefore_ = 0;
    bool blocksUnparsedBefore_ = false;
};

// The reader process: true when the command line asks for it; then
// RunRawInputReaderProcess does the work and its result is the exit code.
bool IsRawInputReaderCommandLine(const wchar_t* commandLine);
int RunRawInputReaderProcess(const wchar_t* commandLine);

}  // namespace mouse_tester
