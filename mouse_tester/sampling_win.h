// The sampling thread's services on Win32.
#pragma once

#include <windows.h>

#include "sampling_run.h"

namespace mouse_tester {

class WinSamplingHost : public SamplingHost {
public:
    // Without timeBeginPeriod this sleeps one scheduler tick on Windows
    // (about 15.6 ms) and about 1.1 ms under Wine.
    void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
    void SetCursorPos(int32_t x, int32_t y) override { ::SetCursorPos(x, y); }
    void CloseThreadHandle(void* thread) override { CloseHandle(static_cast<HANDLE>(thread)); }
};

}  // namespace mouse_tester
