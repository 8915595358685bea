// Reference for the mouse sampling benchmark: the system mouse through
// DirectInput 8, polled on a high-priority thread by GetDeviceState and
// Sleep(1) and nothing else: no drawing, no control updates. The driver starts
// and stops it with the same commands as the mouse tester (1002, 1003) and
// reads the counters through query messages.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <atomic>

#include "reference_dialog_win.h"

namespace {

IDirectInput8W* directInput = nullptr;
IDirectInputDevice8W* mouse = nullptr;
HANDLE samplingThread = nullptr;
std::atomic<bool> stopRequested{false};
std::atomic<LONG_PTR> polls{0}, goodPolls{0}, sumX{0}, sumY{0}, sumZ{0};

DWORD WINAPI SamplingThreadProc(LPVOID) {
    mouse->Acquire();
    while (!stopRequested.load()) {
        DIMOUSESTATE2 sample{};
        HRESULT hr = mouse->GetDeviceState(sizeof sample, &sample);
        if (SUCCEEDED(hr)) {
            goodPolls.fetch_add(1);
            sumX.fetch_add(sample.lX);
            sumY.fetch_add(sample.lY);
            sumZ.fetch_add(sample.lZ);
        } else if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
            mouse->Acquire();
        }
        polls.fetch_add(1);
        Sleep(1);
    }
    mouse->Unacquire();
    return 0;
}

void EndRun() {
    if (!samplingThread) return;
    stopRequested = true;
    // The sampling thread sends nothing to this window, so a plain wait is safe.
    WaitForSingleObject(samplingThread, INFINITE);
    CloseHandle(samplingThread);
    samplingThread = nullptr;
    stopRequested = false;
}

void StartRun() {
    EndRun();
    polls = goodPolls = sumX = sumY = sumZ = 0;
    samplingThread = CreateThread(nullptr, 0, SamplingThreadProc, nullptr, 0, nullptr);
    if (samplingThread) SetThreadPriority(samplingThread, THREAD_PRIORITY_HIGHEST);
}

bool OpenMouse(HWND dialog) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                  reinterpret_cast<void**>(&directInput), nullptr)))
        return false;
    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &mouse, nullptr))) return false;
    if (FAILED(mouse->SetDataFormat(&c_dfDIMouse2))) return false;
    return SUCCEEDED(mouse->SetCooperativeLevel(dialog, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        if (!OpenMouse(dialog)) EndDialog(dialog, 3);
        // As large as the screen, like the maximised mouse tester: the display
        // server reports motion only while the pointer is over the window.
        SetWindowPos(dialog, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == bench::kStartButtonId) StartRun();
        if (LOWORD(wParam) == bench::kStopButtonId) EndRun();
        if (LOWORD(wParam) == IDCANCEL) {  // Esc
            EndRun();
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    case bench::kQueryCount: return bench::AnswerQuery(dialog, polls.load());
    case bench::kQueryGoodPolls: return bench::AnswerQuery(dialog, goodPolls.load());
    case bench::kQuerySumX: return bench::AnswerQuery(dialog, sumX.load());
    case bench::kQuerySumY: return bench::AnswerQuery(dialog, sumY.load());
    case bench::kQueryWheel: return bench::AnswerQuery(dialog, sumZ.load());
    case bench::kQueryProcessCpuMs:
        return bench::AnswerQuery(dialog, bench::ProcessCpuMilliseconds());
    case WM_CLOSE:
        EndRun();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INT_PTR result = bench::RunReferenceDialog(instance, L"Bench Poll Loop", DialogProc, 300, 200);
    if (mouse) mouse->Release();
    if (directInput) directInput->Release();
    return result == 3 ? 3 : 0;
}
