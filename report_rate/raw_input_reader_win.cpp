#include "raw_input_reader_win.h"

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "raw_input_layout.h"
#include "rate_log.h"
#include "report_queue.h"

namespace mouse_tester {

constexpr size_t kOwnLayoutHeaderBytes = (sizeof(void*) == 8 ? kRawInput64 : kRawInput32).headerBytes;

// The portable reader of the buffer must agree with the SDK's structures.
static_assert(offsetof(RAWINPUT, data.mouse) == kOwnLayoutHeaderBytes);
static_assert(sizeof(RAWKEYBOARD) == kRawKeyboardBytes && offsetof(RAWHID, bRawData) == kRawHidHeadBytes);
static_assert(sizeof(RAWMOUSE) == kRawMouseBytes);
static_assert(offsetof(RAWMOUSE, usButtonFlags) == 4 && offsetof(RAWMOUSE, usButtonData) == 6);
static_assert(offsetof(RAWMOUSE, lLastX) == 12 && offsetof(RAWMOUSE, lLastY) == 16);
static_assert(offsetof(RAWINPUTHEADER, hDevice) == 8);
static_assert(MOUSE_MOVE_ABSOLUTE == kMouseMoveAbsolute && RIM_TYPEMOUSE == kRimTypeMouse);
static_assert(RIM_TYPEKEYBOARD == kRimTypeKeyboard && RIM_TYPEHID == kRimTypeHid);
static_assert(RI_MOUSE_LEFT_BUTTON_DOWN == kRiLeftDown && RI_MOUSE_BUTTON_5_UP == kRiX2Up);
static_assert(RI_MOUSE_WHEEL == kRiWheel && RI_MOUSE_HWHEEL == kRiHWheel);

// The memory the two processes share: the reader's state, its counters and
// the queue. 2^17 reports: 16 s at 8 kHz before a stalled window loses any.
struct SharedReports {
    enum : uint32_t { kStarting = 0, kReading = 1, kFailed = 2 };
    std::atomic<uint32_t> state{kStarting};
    std::atomic<uint64_t> read{0};
    std::atomic<uint64_t> lost{0};
    std::atomic<uint64_t> oneByOne{0};
    // GetRawInputBuffer's blocks did not parse in any layout this program
    // knows: every report since is read on its own with GetRawInputData.
    std::atomic<bool> blocksUnparsed{false};
    ReportQueue<RawReport, size_t{1} << 17> queue;
};

namespace {

constexpr wchar_t kSwitch[] = L"/raw-input-reader";
constexpr wchar_t kWindowClass[] = L"TrackmereRawInputSink";
constexpr DWORD kStopTimeoutMs = 5000;
// Room for about 1,300 reports per read; GetRawInputBuffer fills whole
// blocks only. Kept in 8-byte units: the blocks must be 8-byte aligned on
// 64-bit Windows (and for a 32-bit program under WOW64).
constexpr size_t kBufferWords = 8192;

// The layout that GetRawInputData writes: this program's own structures.
constexpr const RawInputLayout& kOwnLayout = sizeof(void*) == 8 ? kRawInput64 : kRawInput32;

// The layouts that GetRawInputBuffer may write for this program, the likely
// one first. The first blocks read decide among them.
struct BufferLayouts {
    const RawInputLayout* candidates[2] = {};
    size_t count = 0;
};

BufferLayouts LikelyBufferLayouts() {
    BufferLayouts layouts;
    if (sizeof(void*) == 8) {
        layouts.candidates[layouts.count++] = &kRawInput64;
        return layouts;
    }
    // A 32-bit program on 64-bit Windows gets the 64-bit header (WOW64): the
    // data sits 8 bytes further on than RAWINPUT says. Wine's WOW64 does the
    // same in 32-bit Wine (dwSize 48, 8-byte hDevice and wParam, the mouse at
    // +24), but its conversion has had faults of its own, so IsWow64Process
    // only says which layout to try first.
    BOOL wow64 = FALSE;
    const bool likelyWow64 = IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
    layouts.candidates[layouts.count++] = likelyWow64 ? &kRawInputWow64 : &kRawInput32;
    layouts.candidates[layouts.count++] = likelyWow64 ? &kRawInput32 : &kRawInputWow64;
    return layouts;
}

// The reader process's loop.
class Sink {
public:
    explicit Sink(SharedReports& shared) : shared_(shared), buffer_(kBufferWords), likely_(LikelyBufferLayouts()) {}

    // Reads until `stop` or `parent` is signalled.
    int Run(HANDLE stop, HANDLE parent) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassExW(&windowClass);
        // A message-only window: never shown, no broadcasts, only our input.
        const HWND window =
            CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
        RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, window};  // generic desktop page, mouse
        if (window == nullptr || !RegisterRawInputDevices(&mouse, 1, sizeof mouse)) {
            shared_.state.store(SharedReports::kFailed);
            return static_cast<int>(kReaderExitRegisterFailed);
        }
        shared_.state.store(SharedReports::kReading);
        const HANDLE waits[] = {stop, parent};
        for (;;) {
            // MWMO_INPUTAVAILABLE: wake also for input that an earlier look
            // at the queue saw but left there.
            const DWORD woke = MsgWaitForMultipleObjectsEx(2, waits, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED) break;
            ReadAll();
            // Asked to stop: the wait names the event before the input that
            // came with it, so that input was read just above, not left.
            if (woke == WAIT_OBJECT_0) break;
        }
        RAWINPUTDEVICE remove{0x01, 0x02, RIDEV_REMOVE, nullptr};
        RegisterRawInputDevices(&remove, 1, sizeof remove);
        DestroyWindow(window);
        return 0;
    }

private:
    void ReadAll() {
        ReadBuffer();
        // Every other message, unfiltered: Wine drops WM_INPUT when the
        // queue is peeked with a range that leaves it out. A WM_INPUT that
        // came in after the buffered read is read here on its own.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_INPUT) {
                ReadOne(reinterpret_cast<HRAWINPUT>(message.lParam));
            } else {
                DispatchMessageW(&message);
            }
        }
    }

    void ReadBuffer() {
        // Blocks that did not parse once are not trusted again: the WM_INPUT
        // messages are read one at a time in ReadAll.
        if (shared_.blocksUnparsed.load(std::memory_order_relaxed)) return;
        const size_t capacity = buffer_.size() * sizeof(uint64_t);
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer_.data());
        size_t referenceBytes = 0;
        if (layout_ == nullptr && (referenceBytes = PeekReference()) == 0) return;
        for (;;) {
            UINT size = static_cast<UINT>(capacity);
            const UINT count =
                GetRawInputBuffer(reinterpret_cast<RAWINPUT*>(buffer_.data()), &size, sizeof(RAWINPUTHEADER));
            if (count == 0 || count == static_cast<UINT>(-1)) return;
            // One stamp for the batch: reports read together arrived together
            // as far as this process can tell.
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (layout_ == nullptr) {
                // Trusted only once its first block is the report that
                // GetRawInputData gave for the message peeked above.
                layout_ = ConfirmRawInputLayout(bytes, capacity, count, {likely_.candidates, likely_.count},
                                                reinterpret_cast<const uint8_t*>(reference_.data()), referenceBytes,
                                                kOwnLayout);
            }
            const size_t parsed = layout_ == nullptr ? 0
                                                     : ParseRawInputBuffer(bytes, capacity, count, *layout_,
                                                                           now.QuadPart,
                                                                           [this](const RawReport& r) { Hand(r); });
            if (parsed < count) {
                // What the buffer took from the queue and no layout reads is
                // lost; what comes next is read one report at a time.
                const uint64_t unread = count - parsed;
                shared_.lost.fetch_add(unread, std::memory_order_relaxed);
                lostSinceQueued_ = static_cast<uint32_t>(std::min<uint64_t>(lostSinceQueued_ + unread, UINT32_MAX));
                shared_.blocksUnparsed.store(true, std::memory_order_relaxed);
                return;
            }
        }
    }

    // Before a layout is trusted: the first WM_INPUT waiting, left in the
    // queue (the message range holds WM_INPUT, so Wine keeps the others),
    // read with GetRawInputData into reference_, in this program's own
    // layout. Its size when that report can confirm a layout; 0 when there
    // is none, or it is one that reads alike in every layout (an idle
    // report): the messages are then read one at a time, and the next wake
    // tries again.
    size_t PeekReference() {
        MSG message;
        if (!PeekMessageW(&message, nullptr, WM_INPUT, WM_INPUT, PM_NOREMOVE)) return 0;
        UINT size = static_cast<UINT>(reference_.size() * sizeof(uint64_t));
        const UINT got = GetRawInputData(reinterpret_cast<HRAWINPUT>(message.lParam), RID_INPUT, reference_.data(),
                                         &size, sizeof(RAWINPUTHEADER));
        if (got == 0 || got == static_cast<UINT>(-1)) return 0;
        const auto* reference = reinterpret_cast<const uint8_t*>(reference_.data());
        return RawInputReferenceTellsLayoutsApart(reference, got, kOwnLayout) ? got : 0;
    }

    void ReadOne(HRAWINPUT input) {
        UINT bytes = static_cast<UINT>(buffer_.size() * sizeof(uint64_t));
        const UINT got = GetRawInputData(input, RID_INPUT, buffer_.data(), &bytes, sizeof(RAWINPUTHEADER));
        if (got == 0 || got == static_cast<UINT>(-1)) return;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // One block in this program's own layout: GetRawInputData has no
        // WOW64 shift (Wine's 32-bit one gives dwSize 40, the mouse at +16).
        const size_t parsed = ParseRawInputBuffer(reinterpret_cast<const uint8_t*>(buffer_.data()), got, 1,
                                                  kOwnLayout, now.QuadPart, [this](const RawReport& r) { Hand(r); });
        if (parsed == 0) {
            shared_.lost.fetch_add(1, std::memory_order_relaxed);
            if (lostSinceQueued_ != UINT32_MAX) ++lostSinceQueued_;
            return;
        }
        shared_.oneByOne.fetch_add(1, std::memory_order_relaxed);
    }

    void Hand(RawReport r) {
        shared_.read.fetch_add(1, std::memory_order_relaxed);
        // The first report that the queue takes after a loss carries the
        // count, so that the window leaves out the intervals that span it.
        r.lostBefore = lostSinceQueued_;
        if (shared_.queue.Push(r)) {
            lostSinceQueued_ = 0;
        } else {
            shared_.lost.fetch_add(1, std::memory_order_relaxed);
            if (lostSinceQueued_ != UINT32_MAX) ++lostSinceQueued_;
        }
    }

    SharedReports& shared_;
    std::vector<uint64_t> buffer_;  // for GetRawInputBuffer, allocated once
    std::array<uint64_t, 8> reference_{};  // one mouse block from GetRawInputData (40 or 48 bytes)
    const BufferLayouts likely_;                // the layouts the buffer may have, the likely one first
    const RawInputLayout* layout_ = nullptr;    // the one the first blocks read parsed in
    uint32_t lostSinceQueued_ = 0;  // reports lost since the last one queued
};

std::vector<std::wstring> Arguments(const wchar_t* commandLine) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    std::vector<std::wstring> args;
    for (int i = 0; argv != nullptr && i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

HANDLE HandleArgument(const std::wstring& text) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(text.c_str(), nullptr, 10)));
}

}  // namespace

// ------------------------------------------------------------ reader process

bool IsRawInputReaderCommandLine(const wchar_t* commandLine) {
    const std::vector<std::wstring> args = Arguments(commandLine);
    return args.size() >= 2 && args[1] == kSwitch;
}

int RunRawInputReaderProcess(const wchar_t* commandLine) {
    // Trackmere.exe /raw-input-reader <mapping> <stop event> <parent process>:
    // three handles that the window's process let this one inherit.
    const std::vector<std::wstring> args = Arguments(commandLine);
    if (args.size() < 5) return static_cast<int>(kReaderExitBadCommandLine);
    const HANDLE mapping = HandleArgument(args[2]);
    const HANDLE stop = HandleArgument(args[3]);
    const HANDLE parent = HandleArgument(args[4]);
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedReports));
    if (view == nullptr) return static_cast<int>(kReaderExitNoSharedMemory);
    Sink sink(*static_cast<SharedReports*>(view));
    const int result = sink.Run(stop, parent);
    UnmapViewOfFile(view);
    return result;
}

// ------------------------------------------------------------ window side

RawInputReader::~RawInputReader() { Stop(); }

int64_t RawInputReader::Frequency() {
    // The same counter in every process of the machine.
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

bool RawInputReader::Start() {
    if (process_ != nullptr) return true;
    Unmap();  // an ended reader's queue, drained or not
    startFailed_ = false;
    startError_ = 0;
    DWORD error = 0;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0, sizeof(SharedReports), nullptr);
    void* view = mapping_ != nullptr ? MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedReports)) : nullptr;
    stopEvent_ = CreateEventW(&inherit, TRUE, FALSE, nullptr);
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0);
    if (view != nullptr) shared_ = new (view) SharedReports();
    if (shared_ != nullptr && stopEvent_ != nullptr && self != nullptr) {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring commandLine = L"\"" + std::wstring(exe) + L"\" " + kSwitch;
        for (HANDLE h : {mapping_, stopEvent_, self}) commandLine += L" " + std::to_wstring(reinterpret_cast<uintptr_t>(h));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(exe, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            process_ = info.hProcess;
            startedAtMs_ = GetTickCount64();
        } else {
            error = GetLastError();
        }
    } else {
        error = GetLastError();
    }
    if (self != nullptr) CloseHandle(self);
    if (process_ == nullptr) {
        // Said on the status line: a reader that is not there is never a
        // silent, empty line.
        Stop();
        startFailed_ = true;
        startError_ = error;
        return false;
    }
    return true;
}

void RawInputReader::EndProcess() {
    if (process_ == nullptr) return;
    SetEvent(stopEvent_);
    if (WaitForSingleObject(process_, kStopTimeoutMs) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
    process_ = nullptr;
}

void RawInputReader::Stop() {
    EndProcess();
    // The queue and the counters go with the mapping.
    readBefore_ = lostBefore_ = oneByOneBefore_ = 0;
    blocksUnparsedBefore_ = false;
    startFailed_ = false;
    Unmap();
}

void RawInputReader::Unmap() {
    if (shared_ != nullptr) {
        shared_->~SharedReports();
        UnmapViewOfFile(shared_);
        shared_ = nullptr;
    }
    if (mapping_ != nullptr) CloseHandle(mapping_);
    if (stopEvent_ != nullptr) CloseHandle(stopEvent_);
    mapping_ = stopEvent_ = nullptr;
}

bool RawInputReader::Restart() {
    readBefore_ = read();
    lostBefore_ = lost();
    oneByOneBefore_ = readOneByOne();
    blocksUnparsedBefore_ = blocksUnparsed();
    EndProcess();
    Unmap();
    return Start();
}

RawInputReader::State RawInputReader::state() const {
    if (shared_ == nullptr) return startFailed_ ? State::NotStarted : State::Stopped;
    const bool ended = process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
    switch (shared_->state.load()) {
        case SharedReports::kReading:
            return ended ? State::Died : State::Reading;
        case SharedReports::kFailed:
            return State::Failed;
        default:
            // A reader that ended before it registered has failed too.
            return ended ? State::Failed : State::Starting;
    }
}

ReaderFacts RawInputReader::Facts() const {
    ReaderFacts facts;
    facts.state = state();
    facts.startError = startError_;
    if (process_ != nullptr) {
        facts.startingSeconds = static_cast<double>(GetTickCount64() - startedAtMs_) / 1000.0;
        DWORD code = 0;
        if (GetExitCodeProcess(process_, &code) && code != STILL_ACTIVE) {
            facts.exited = true;
            facts.exitCode = code;
        }
    }
    return facts;
}

size_t RawInputReader::Drain(RawReport* out, size_t max) { return shared_ ? shared_->queue.Pop(out, max) : 0; }

uint64_t RawInputReader::read() const { return readBefore_ + (shared_ ? shared_->read.load() : 0); }
uint64_t RawInputReader::lost() const { return lostBefore_ + (shared_ ? shared_->lost.load() : 0); }
uint64_t RawInputReader::readOneByOne() const { return oneByOneBefore_ + (shared_ ? shared_->oneByOne.load() : 0); }
bool RawInputReader::blocksUnparsed() const {
    return blocksUnparsedBefore_ || (shared_ != nullptr && shared_->blocksUnparsed.load());
}

uint64_t RawInputReader::CpuTime() const {
    FILETIME created, exited, kernel, user;
    if (process_ == nullptr || !GetProcessTimes(process_, &created, &exited, &kernel, &user)) return 0;
    auto value = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return value(kernel) + value(user);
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
