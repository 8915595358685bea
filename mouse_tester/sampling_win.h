// The sampling thread's drawing and services on Win32.
#pragma once

#include <windows.h>

#include "sampling_run.h"

namespace mouse_tester {

// A device context on the main window's client area, held for a whole run.
// The window does not clip its children, so the trace runs over the controls.
class WindowTraceCanvas : public TraceCanvas {
public:
    explicit WindowTraceCanvas(HWND window) : window_(window) {}
    void Open() override { dc_ = GetDC(window_); }
    void MoveTo(int32_t x, int32_t y) override { MoveToEx(dc_, x, y, nullptr); }
    void LineTo(int32_t x, int32_t y) override { ::LineTo(dc_, x, y); }
    void Close() override {
        ReleaseDC(window_, dc_);
        dc_ = nullptr;
    }

private:
    HWND window_;
    HDC dc_ = nullptr;
};

class WinSamplingHost : public SamplingHost {
public:
    // Without timeBeginPeriod this sleeps one scheduler tick on Windows
    // (about 15.6 ms) and about 1.1 ms under Wine.
    void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
    void SetCursorPos(int32_t x, int32_t y) override { ::SetCursorPos(x, y); }
    void CloseThreadHandle(void* thread) override { CloseHandle(static_cast<HANDLE>(thread)); }
};

}  // namespace mouse_tester
