#include "sampling_run.h"

#include <cstring>

#include "trackmere_resource.h"

namespace mouse_tester {

void SamplingRun::OnStart() {
    controls_.ExchangeFromControls();
    // A Stop the sampling thread has not acknowledged yet: let it finish its
    // poll first, keeping its control updates flowing.
    while (stopRequested.load()) host_.WaitStep();
    for (int id : {IDC_RES, IDC_DISTANCE, IDC_INCHES, IDC_FIX}) controls_.Enable(id, false);
    controls_.Enable(IDC_STOP, true);
    // The old run ends before the wipe, or it could draw on the wiped window.
    if (samplingThread.load() != nullptr) EndRun();
    // A run that ended by itself may have left updates: they come before the
    // next run's reset.
    ApplyUpdates();
    if (m_.options.clearOnStart) host_.RedrawWindow();

    // No sampling thread exists here, so the run's options can be replaced.
    m_.runOptions = m_.options;
    void* thread = host_.CreateSamplingThread();
    if (thread == nullptr) {
        host_.ReportThreadFailure();
        EnableOptions();
        return;
    }
    samplingThread.store(thread);
    host_.SetHighestPriority(thread);
}

void SamplingRun::OnStop() {
    stopRequested.store(1);
    EnableOptions();
}

void SamplingRun::EnableOptions() {
    controls_.Enable(IDC_STOP, false);
    controls_.Enable(IDC_RES, true);
    const bool on = m_.options.resolutionMode != 0;
    for (int id : {IDC_DISTANCE, IDC_INCHES, IDC_FIX}) controls_.Enable(id, on);
}

void SamplingRun::EndRun() {
    if (samplingThread.load() == nullptr) return;
    stopRequested.store(1);
    while (samplingThread.load() != nullptr) host_.WaitStep();
    stopRequested.store(0);
    ApplyUpdates();
}

uint32_t SamplingRun::SamplingThreadProc(MouseDevice& device, TraceCanvas& canvas, SamplingHost& host) {
    device.Acquire();
    SampleLoop(device, canvas, host);
    device.Unacquire();
    host.CloseThreadHandle(samplingThread.load());
    // Last touch of the window object: the GUI thread may destroy it from here on.
    samplingThread.store(nullptr);
    return 0;
}

void SamplingRun::SampleLoop(MouseDevice& device, TraceCanvas& canvas, SamplingHost& host) {
    canvas.Open();
    if (m_.runOptions.resolutionMode && m_.runOptions.fixCursor) host.SetCursorPos(kFixedCursorX, kFixedCursorY);
    host.Sleep(1);
    uint64_t pointer = lastPointerPos.load();
    canvas.MoveTo(PointerX(pointer), PointerY(pointer));
    m_.ResetMeasurements();
    for (;;) {
        // While the GUI thread has not caught up with the updates, the poll
        // waits as a late one would: the device counts motion relative to the
        // last read, and the next segment joins the pointer's positions.
        if (updates_ == nullptr || updates_->HasRoomForPoll()) {
            pointer = lastPointerPos.load();
            canvas.LineTo(PointerX(pointer), PointerY(pointer));
            Poll(device);
        }
        if (stopRequested.load()) break;
        host.Sleep(1);
    }
    stopRequested.store(0);
    canvas.Close();
}

void SamplingRun::Poll(MouseDevice& device) {
    std::memset(&m_.sample, 0, sizeof m_.sample);
    const int32_t result = device.GetDeviceState(sizeof m_.sample, &m_.sample);
#ifdef BUILD_BENCH_COUNTERS
    polls.fetch_add(1, std::memory_order_relaxed);
    if (result >= 0) goodPolls.fetch_add(1, std::memory_order_relaxed);
#endif
    if (result >= 0) {
        m_.MeasureMotion();
        m_.MeasureWheel();
        m_.MeasureButtons();
    } else if (result == kDiErrInputLost || result == kDiErrNotAcquired) {
        // The device was taken away with the foreground. Asking again on
        // every such poll resumes the run once the window is in front.
        device.Acquire();
    }
}

}  // namespace mouse_tester
