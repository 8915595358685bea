// A measurement run: the GUI thread's Start, Stop and end of a run, and the
// sampling thread that polls the mouse every millisecond, draws the pointer's
// path and hands each good sample to the measurements. Portable; the device,
// the trace canvas, sleeping and the thread come through the interfaces below,
// and the measurements' control updates through a ControlUpdateQueue.
#pragma once

#include <atomic>
#include <cstdint>

#include "control_update_queue.h"
#include "mouse_controls.h"
#include "mouse_measurements.h"
#include "mouse_state.h"
#include "trace_canvas.h"

namespace mouse_tester {

// The mouse device of the run (DirectInput's device operations).
class MouseDevice {
public:
    virtual ~MouseDevice() = default;
    virtual int32_t Acquire() = 0;
    virtual int32_t GetDeviceState(uint32_t size, void* data) = 0;
    virtual int32_t Unacquire() = 0;
};

// Services of the sampling thread.
class SamplingHost {
public:
    virtual ~SamplingHost() = default;
    virtual void Sleep(uint32_t milliseconds) = 0;
    virtual void SetCursorPos(int32_t x, int32_t y) = 0;  // screen coordinates
    // Releases the thread's own handle (the one OnStart stored).
    virtual void CloseThreadHandle(void* thread) = 0;
};

// Services of the GUI thread for starting and ending runs.
class RunHost {
public:
    virtual ~RunHost() = default;
    // Erases the whole window and repaints every control before returning.
    virtual void RedrawWindow() = 0;
    // One step of a wait for the sampling thread, at most about 1 ms.
    virtual void WaitStep() = 0;
    // Creates the sampling thread, running at once; null when it failed.
    virtual void* CreateSamplingThread() = 0;
    virtual void SetHighestPriority(void* thread) = 0;
    // Tells the user that no run could be started.
    virtual void ReportThreadFailure() = 0;
};

inline constexpr int32_t kFixedCursorX = 110;
inline constexpr int32_t kFixedCursorY = 120;

// x in the low half, y in the high half: one word, so a reader always sees a
// consistent pair.
constexpr uint64_t PackPointer(int32_t x, int32_t y) {
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) | (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
}
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the pointer pair must be one lock-free word");
constexpr int32_t PointerX(uint64_t packed) { return static_cast<int32_t>(static_cast<uint32_t>(packed)); }
constexpr int32_t PointerY(uint64_t packed) { return static_cast<int32_t>(static_cast<uint32_t>(packed >> 32)); }

class SamplingRun {
public:
    // `controls`: the window's, on the GUI thread. `updates`: the queue through
    // which the measurements' control updates reach them, or null when the
    // measurements update the controls themselves.
    SamplingRun(MouseMeasurements& measurements, MouseControls& controls, RunHost& host,
                ControlUpdateQueue* updates = nullptr)
        : m_(measurements), controls_(controls), host_(host), updates_(updates) {}

    // --- GUI thread
    void OnStart();
    void OnStop();
    // Ends a running sampling thread, if any: asks it to stop and waits until
    // it has gone; then carries out the control updates it left.
    void EndRun();
    // Carries out the control updates the sampling thread has queued so far.
    void ApplyUpdates() {
        if (updates_ != nullptr) updates_->Apply();
    }
    // WM_MOUSEMOVE of the main window, client coordinates.
    void OnMouseMove(int16_t x, int16_t y) { lastPointerPos.store(PackPointer(x, y)); }
    bool Running() const { return samplingThread.load() != nullptr; }

    // --- sampling thread: the thread's entry, given the device and services.
    uint32_t SamplingThreadProc(MouseDevice& device, TraceCanvas& canvas, SamplingHost& host);
    void SampleLoop(MouseDevice& device, TraceCanvas& canvas, SamplingHost& host);

    // Shared between the two threads.
    std::atomic<int32_t> stopRequested{0};
    std::atomic<void*> samplingThread{nullptr};
    std::atomic<uint64_t> lastPointerPos{0};
#ifdef BUILD_BENCH_COUNTERS
    // Benchmark builds only: polls made and polls whose read succeeded.
    std::atomic<uint64_t> polls{0};
    std::atomic<uint64_t> goodPolls{0};
#endif

private:
    // Controls of the Idle state after a Stop, or after a failed start.
    void EnableOptions();
    // One read of the device and, when it succeeds, the measurements.
    void Poll(MouseDevice& device);

    MouseMeasurements& m_;
    MouseControls& controls_;
    RunHost& host_;
    ControlUpdateQueue* updates_;
};

}  // namespace mouse_tester
