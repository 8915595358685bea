#include "raw_input_reader_win.h"

#include <cstddef>
#include <vector>

#include "raw_input_layout.h"
#include "rate_log.h"

namespace mouse_tester {

// The portable reader of the buffer must agree with the SDK's structures.
static_assert(offsetof(RAWINPUT, data.mouse) == (sizeof(void*) == 8 ? kRawInput64 : kRawInput32).headerBytes);
static_assert(sizeof(RAWMOUSE) == kRawMouseBytes);
static_assert(offsetof(RAWMOUSE, usButtonFlags) == 4 && offsetof(RAWMOUSE, usButtonData) == 6);
static_assert(offsetof(RAWMOUSE, lLastX) == 12 && offsetof(RAWMOUSE, lLastY) == 16);
static_assert(offsetof(RAWINPUTHEADER, hDevice) == 8);
static_assert(MOUSE_MOVE_ABSOLUTE == kMouseMoveAbsolute && RIM_TYPEMOUSE == kRimTypeMouse);
static_assert(RI_MOUSE_LEFT_BUTTON_DOWN == kRiLeftDown && RI_MOUSE_BUTTON_5_UP == kRiX2Up);
static_assert(RI_MOUSE_WHEEL == kRiWheel);

namespace {

constexpr wchar_t kWindowClass[] = L"TrackmereRawInputSink";
constexpr DWORD kStartTimeoutMs = 5000;
// Room for about 1,300 reports per read; GetRawInputBuffer fills whole
// blocks only. Kept in 8-byte units: the blocks must be 8-byte aligned on
// 64-bit Windows (and for a 32-bit program under WOW64).
constexpr size_t kBufferWords = 8192;

// The layout that GetRawInputBuffer writes for this program.
RawInputLayout BufferLayout() {
#ifdef _WIN64
    return kRawInput64;
#else
    // A 32-bit program on 64-bit Windows gets the 64-bit header (WOW64):
    // the data sits 8 bytes further on than RAWINPUT says.
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) return kRawInputWow64;
    return kRawInput32;
#endif
}

}  // namespace

RawInputReader::RawInputReader() : buffer_(kBufferWords) {}

RawInputReader::~RawInputReader() { Stop(); }

int64_t RawInputReader::Frequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

bool RawInputReader::Start() {
    if (thread_ != nullptr) return true;
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    readyEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stopEvent_ != nullptr && readyEvent_ != nullptr) {
        thread_ = CreateThread(nullptr, 0, &RawInputReader::ThreadEntry, this, 0, nullptr);
    }
    if (thread_ != nullptr) {
        const HANDLE waits[] = {readyEvent_, thread_};
        WaitForMultipleObjects(2, waits, FALSE, kStartTimeoutMs);
    }
    if (!registered_.load()) {
        Stop();
        return false;
    }
    return true;
}

void RawInputReader::Stop() {
    if (thread_ != nullptr) {
        SetEvent(stopEvent_);
        WaitForSingleObject(thread_, INFINITE);  // it wakes on the event at once
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
    if (readyEvent_ != nullptr) CloseHandle(readyEvent_);
    stopEvent_ = readyEvent_ = nullptr;
    registered_.store(false);
}

uint64_t RawInputReader::CpuTime() const {
    FILETIME created, exited, kernel, user;
    if (thread_ == nullptr || !GetThreadTimes(thread_, &created, &exited, &kernel, &user)) return 0;
    auto value = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return value(kernel) + value(user);
}

DWORD WINAPI RawInputReader::ThreadEntry(LPVOID self) { return static_cast<RawInputReader*>(self)->Run(); }

DWORD RawInputReader::Run() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when registered by an earlier reader
    // A message-only window: never shown, gets no broadcasts, only our input.
    const HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, window};  // generic desktop page, mouse
    if (window != nullptr && RegisterRawInputDevices(&mouse, 1, sizeof mouse)) registered_.store(true);
    SetEvent(readyEvent_);
    if (!registered_.load()) {
        if (window != nullptr) DestroyWindow(window);
        return 1;
    }

    for (;;) {
        // MWMO_INPUTAVAILABLE: wake also for input that an earlier look at
        // the queue saw but left there, not only for new input.
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &stopEvent_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) break;
        ReadBuffer();
        // Every other message, unfiltered: Wine loses WM_INPUT when the queue
        // is peeked with a range that leaves it out. A WM_INPUT that came in
        // after the buffered read is read here on its own.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_INPUT) {
                ReadOne(reinterpret_cast<HRAWINPUT>(message.lParam));
            } else {
                DispatchMessageW(&message);
            }
        }
    }

    RAWINPUTDEVICE remove{0x01, 0x02, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&remove, 1, sizeof remove);
    DestroyWindow(window);
    return 0;
}

void RawInputReader::ReadBuffer() {
    std::vector<uint64_t>& buffer = buffer_;
    const RawInputLayout layout = BufferLayout();
    for (;;) {
        UINT bytes = static_cast<UINT>(buffer.size() * sizeof(uint64_t));
        const UINT count = GetRawInputBuffer(reinterpret_cast<RAWINPUT*>(buffer.data()), &bytes, sizeof(RAWINPUTHEADER));
        if (count == 0 || count == static_cast<UINT>(-1)) return;
        // One stamp for the batch: reports read together arrived together as
        // far as this thread can tell.
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        ParseRawInputBuffer(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size() * sizeof(uint64_t), count,
                            layout, now.QuadPart, [this](const RawReport& r) { Hand(r); });
    }
}

void RawInputReader::ReadOne(HRAWINPUT input) {
    UINT bytes = static_cast<UINT>(buffer_.size() * sizeof(uint64_t));
    const UINT got = GetRawInputData(input, RID_INPUT, buffer_.data(), &bytes, sizeof(RAWINPUTHEADER));
    if (got == 0 || got == static_cast<UINT>(-1)) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // One block, in this program's own layout (GetRawInputData has no WOW64
    // shift).
    ParseRawInputBuffer(reinterpret_cast<const uint8_t*>(buffer_.data()), got, 1,
                        sizeof(void*) == 8 ? kRawInput64 : kRawInput32, now.QuadPart,
                        [this](const RawReport& r) { Hand(r); });
    messagesRead_.fetch_add(1, std::memory_order_relaxed);
}

void RawInputReader::Hand(const RawReport& r) {
    read_.fetch_add(1, std::memory_order_relaxed);
    if (!queue_.Push(r)) lost_.fetch_add(1, std::memory_order_relaxed);
}

std::string RawInputReader::DeviceName(uint64_t handle) {
    if (handle == 0) return "Injected input (no device)";
    const HANDLE device = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
    UINT chars = 0;
    GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, nullptr, &chars);
    if (chars == 0 || chars > 4096) return "Mouse " + std::to_string(handle);
    std::string path(chars, '\0');
    const UINT got = GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, path.data(), &chars);
    if (got == static_cast<UINT>(-1) || got == 0) return "Mouse " + std::to_string(handle);
    path.resize(std::min<size_t>(got, path.size()));
    while (!path.empty() && path.back() == '\0') path.pop_back();
    return DeviceNameFromPath(path);
}

}  // namespace mouse_tester
