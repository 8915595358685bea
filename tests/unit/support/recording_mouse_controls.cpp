/*
 * Test doubles for the mouse tester's controls, device, canvas and hosts, which turn calls into
 * short text lines in a log, so a test can compare a whole run as a list of strings. Callbacks
 * such as onExchange, afterRead, onSleep and onWait run inside the faked call, after its line is
 * logged, and let a test change things at that exact point. The log and the stored texts are
 * guarded by mutexes, so calls may come from more than one thread.
 */
#include "recording_mouse_controls.h"

#include <cstring>

namespace mouse_tester::testing {
namespace {

// Progress bars and the trackbar share message numbers; the control tells them apart.
std::string MessageName(int id, uint32_t message) {
    // Checked before the ids because this message means the same for every control.
    if (message == kWmSetRedraw) return "WM_SETREDRAW";
    if (id == 1004 || id == 1005) {
        switch (message) {
            case kPbmSetRange: return "PBM_SETRANGE";
            case kPbmSetPos: return "PBM_SETPOS";
            case kPbmSetStep: return "PBM_SETSTEP";
            case kPbmStepIt: return "PBM_STEPIT";
        }
    }
    if (id == 1026) {
        switch (message) {
            case kTbmSetRange: return "TBM_SETRANGE";
            case kTbmSetPos: return "TBM_SETPOS";
        }
    }
    // Also reached when a listed control gets a number its switch does not know, so an unexpected
    // message shows up in the log by number.
    return "message " + std::to_string(message);
}

}  // namespace

void CallLog::Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

// The swap empties the log under the same lock that reads it, so a line added at the same time
// lands in this result or the next, never in both or neither.
std::vector<std::string> CallLog::Take() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    lines.swap(lines_);
    return lines;
}

std::vector<std::string> CallLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void RecordingMouseControls::SetText(int id, const char* text) {
    {
        // The inner block releases this lock before log_.Add takes the log's own, so the two are
        // not held together.
        std::lock_guard lock(mutex_);
        texts_[id] = text;
    }
    log_.Add(std::to_string(id) + " text " + text);
}

intptr_t RecordingMouseControls::Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Setting control 1004 to position 50 gives "1004 PBM_SETPOS 50 0".
    log_.Add(std::to_string(id) + " " + MessageName(id, message) + " " + std::to_string(wParam) + " " +
             std::to_string(lParam));
    return 0;
}

void RecordingMouseControls::Show(int id, bool visible) {
    log_.Add(std::to_string(id) + (visible ? " show" : " hide"));
}

void RecordingMouseControls::Enable(int id, bool enable) {
    log_.Add(std::to_string(id) + (enable ? " enable" : " disable"));
}

void RecordingMouseControls::Focus(int id) { log_.Add(std::to_string(id) + " focus"); }

void RecordingMouseControls::SetVisibleStyle(int id, bool visible) {
    log_.Add(std::to_string(id) + (visible ? " style visible" : " style hidden"));
}

void RecordingMouseControls::Invalidate(int id) { log_.Add(std::to_string(id) + " invalidate"); }

void RecordingMouseControls::ExchangeFromControls() {
    log_.Add("exchange");
    if (onExchange) onExchange();
}

std::string RecordingMouseControls::Text(int id) const {
    std::lock_guard lock(mutex_);
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

int32_t FakeMouseDevice::Acquire() {
    log_.Add("acquire");
    return 0;
}

int32_t FakeMouseDevice::GetDeviceState(uint32_t size, void* data) {
    // Once the script has run out, reads return a default DeviceRead.
    DeviceRead read;
    if (!script.empty()) {
        read = script.front();
        script.pop_front();
    }
    if (logReads) log_.Add("read");
    // The buffer is filled only for a non-negative result and an exact size match; otherwise the
    // caller's data stays as it was.
    if (read.result >= 0 && size == sizeof read.state) std::memcpy(data, &read.state, size);
    // reads_ goes up only while afterRead is set, and the first call gets 1. The data is already
    // copied, so a script changed here affects the next read.
    if (afterRead) afterRead(++reads_);
    return read.result;
}

int32_t FakeMouseDevice::Unacquire() {
    log_.Add("unacquire");
    return 0;
}

void RecordingCanvas::MoveTo(int32_t x, int32_t y) {
    log_.Add("moveto " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingCanvas::LineTo(int32_t x, int32_t y) {
    if (logLines) log_.Add("lineto " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingSamplingHost::Sleep(uint32_t milliseconds) {
    if (logSleeps) log_.Add("sleep " + std::to_string(milliseconds));
    // Returns without waiting; onSleep can stand for whatever happens meanwhile.
    if (onSleep) onSleep();
}

void RecordingSamplingHost::SetCursorPos(int32_t x, int32_t y) {
    log_.Add("cursor " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingSamplingHost::CloseThreadHandle(void* thread) {
    // Logs only whether the handle is null, as its value could differ from run to run.
    log_.Add(thread == nullptr ? "close handle null" : "close handle");
}

void RecordingRunHost::WaitStep() {
    log_.Add("wait");
    if (onWait) onWait();
}

void* RecordingRunHost::CreateSamplingThread() {
    log_.Add("create thread");
    // Without a createThread callback nothing is started and the caller gets a placeholder handle.
    return createThread ? createThread() : kFakeThread;
}

void RecordingRunHost::SetHighestPriority(void* thread) {
    log_.Add(thread == nullptr ? "priority highest null" : "priority highest");
}

}  // namespace mouse_tester::testing
