// BenchRawInputLoop.exe SECONDS: the least a raw-input mouse reader can do,
// the reference for Trackmere's reader process. A message-only window
// registered for the mouse with RIDEV_INPUTSINK, a thread at
// THREAD_PRIORITY_HIGHEST that reads with GetRawInputBuffer (and single
// WM_INPUT messages that come in between, as Trackmere's reader does under
// Wine) and only counts the mouse reports. Prints "reports=N" every 200 ms
// and once more at the end, then ends after SECONDS.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

// MinGW-w64's NEXTRAWINPUTBLOCK aligns with QWORD on 64-bit builds but its
// headers do not define that type.
#ifdef _WIN64
typedef unsigned long long QWORD;
#endif

namespace {

unsigned long long reports = 0;

void CountBlocks(const RAWINPUT* block, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        if (block->header.dwType == RIM_TYPEMOUSE) ++reports;
        block = NEXTRAWINPUTBLOCK(block);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const DWORD seconds = argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : 30;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BenchRawInputLoop";
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        windowClass.hInstance, nullptr);
    RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, window};
    if (window == nullptr || !RegisterRawInputDevices(&mouse, 1, sizeof mouse)) {
        std::printf("error=register\n");
        return 1;
    }
    std::vector<unsigned long long> buffer(8192);  // 8-byte aligned blocks
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    ULONGLONG nextPrint = 0;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) break;
        if (now >= nextPrint) {
            std::printf("reports=%llu\n", reports);
            std::fflush(stdout);
            nextPrint = now + 200;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        for (;;) {
            UINT bytes = static_cast<UINT>(buffer.size() * sizeof buffer[0]);
            const UINT n = GetRawInputBuffer(reinterpret_cast<RAWINPUT*>(buffer.data()), &bytes, sizeof(RAWINPUTHEADER));
            if (n == 0 || n == static_cast<UINT>(-1)) break;
            CountBlocks(reinterpret_cast<const RAWINPUT*>(buffer.data()), n);
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message != WM_INPUT) continue;
            UINT bytes = static_cast<UINT>(buffer.size() * sizeof buffer[0]);
            if (GetRawInputData(reinterpret_cast<HRAWINPUT>(message.lParam), RID_INPUT, buffer.data(), &bytes,
                                sizeof(RAWINPUTHEADER)) != static_cast<UINT>(-1)) {
                CountBlocks(reinterpret_cast<const RAWINPUT*>(buffer.data()), 1);
            }
        }
    }
    std::printf("reports=%llu\n", reports);
    return 0;
}
