// Recording fakes of the mouse tester core's platform interfaces. Every call
// lands as one line in a shared CallLog, so a test can check the order of
// control updates, device calls and drawing across all of them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mouse_controls.h"
#include "mouse_measurements.h"
#include "sampling_run.h"

namespace mouse_tester::testing {

class CallLog {
public:
    void Add(std::string line);
    // The lines so far, and forget them.
    std::vector<std::string> Take();
    std::vector<std::string> Lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Lines: "1013 text 5", "1004 PBM_SETSTEP 1 0", "1016 show", "1029 enable",
// "1002 focus", "1031 style visible", "1031 invalidate", "exchange".
class RecordingMouseControls : public MouseControls {
public:
    explicit RecordingMouseControls(CallLog& log) : log_(log) {}

    void SetText(int id, const char* text) override;
    intptr_t Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void Show(int id, bool visible) override;
    void Enable(int id, bool enable) override;
    void Focus(int id) override;
    void SetVisibleStyle(int id, bool visible) override;
    void Invalidate(int id) override;
    void ExchangeFromControls() override;

    // Last text set on a control ("" when none was set).
    std::string Text(int id) const;
    // Runs at each data exchange from the controls, e.g. to tick "&RES".
    std::function<void()> onExchange;

private:
    CallLog& log_;
    mutable std::mutex mutex_;
    std::map<int, std::string> texts_;
};

// One scripted answer of GetDeviceState.
struct DeviceRead {
    int32_t result = 0;
    DIMOUSESTATE2 state = {};
};

// Lines: "acquire", "read", "unacquire". Reads follow the script; when it
// runs out, reads succeed with no motion.
class FakeMouseDevice : public MouseDevice {
public:
    explicit FakeMouseDevice(CallLog& log) : log_(log) {}
    int32_t Acquire() override;
    int32_t GetDeviceState(uint32_t size, void* data) override;
    int32_t Unacquire() override;

    std::deque<DeviceRead> script;
    // Runs after each read, with the number of reads so far.
    std::function<void(int)> afterRead;
    bool logReads = true;

private:
    CallLog& log_;
    int reads_ = 0;
};

// Lines: "dc open", "moveto 3 4", "lineto 3 4", "dc close".
class RecordingCanvas : public TraceCanvas {
public:
    explicit RecordingCanvas(CallLog& log) : log_(log) {}
    void Open() override { log_.Add("dc open"); }
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Close() override { log_.Add("dc close"); }
    bool logLines = true;

private:
    CallLog& log_;
};

// Lines: "sleep 1", "cursor 110 120", "close handle".
class RecordingSamplingHost : public SamplingHost {
public:
    explicit RecordingSamplingHost(CallLog& log) : log_(log) {}
    void Sleep(uint32_t milliseconds) override;
    void SetCursorPos(int32_t x, int32_t y) override;
    void CloseThreadHandle(void* thread) override;
    bool logSleeps = true;
    // Runs inside each Sleep (a real pause in threaded tests).
    std::function<void()> onSleep;

private:
    CallLog& log_;
};

// Lines: "redraw", "wait", "create thread", "priority highest",
// "thread failure".
class RecordingRunHost : public RunHost {
public:
    explicit RecordingRunHost(CallLog& log) : log_(log) {}
    void RedrawWindow() override { log_.Add("redraw"); }
    void WaitStep() override;
    void* CreateSamplingThread() override;
    void SetHighestPriority(void* thread) override;
    void ReportThreadFailure() override { log_.Add("thread failure"); }

    // Runs at each WaitStep, e.g. to let the sampling thread acknowledge.
    std::function<void()> onWait;
    // Makes the thread; the default hands out kFakeThread.
    std::function<void*()> createThread;
    static inline void* const kFakeThread = reinterpret_cast<void*>(static_cast<uintptr_t>(0x5A5A));

private:
    CallLog& log_;
};

}  // namespace mouse_tester::testing
