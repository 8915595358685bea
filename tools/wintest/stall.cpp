// wintest stall: holds up the thread that owns a window while keys are
// injected, as a thread busy for that long would, and lets it go again.
//
//   stall TITLE MS EVENT...   suspends the thread of the top-level window whose
//                             title contains TITLE (the thread that runs its
//                             low-level keyboard hook, if it has one), sends
//                             each EVENT (VK[:SCAN]) as its own SendInput call
//                             of a down and an up, and resumes the thread MS ms
//                             after it was suspended. Answers how long each
//                             SendInput call took: a call waits for the
//                             low-level hooks of the desktop, so its time shows
//                             how long the system waited for the held-up one.
//
// The thread is resumed on every path out of the command: a test that fails
// leaves no thread suspended behind it.
#include <windows.h>

#include "wintest.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace wintest {

namespace {

constexpr long long kLongestStallMs = 20000;

// SuspendThread and ResumeThread paired in one place.
class SuspendedThread {
public:
    explicit SuspendedThread(DWORD id) : handle_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, id)) {
        if (handle_ != nullptr && SuspendThread(handle_) == static_cast<DWORD>(-1)) {
            CloseHandle(handle_);
            handle_ = nullptr;
        }
    }
    ~SuspendedThread() { Resume(); }
    SuspendedThread(const SuspendedThread&) = delete;
    SuspendedThread& operator=(const SuspendedThread&) = delete;
    bool held() const { return handle_ != nullptr; }
    bool Resume() {
        if (handle_ == nullptr) return false;
        const bool resumed = ResumeThread(handle_) != static_cast<DWORD>(-1);
        CloseHandle(handle_);
        handle_ = nullptr;
        return resumed;
    }

private:
    HANDLE handle_;
};

double MsSince(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

bool ParseEvent(const std::wstring& text, WORD& vk, WORD& scan) {
    wchar_t* end = nullptr;
    const long v = std::wcstol(text.c_str(), &end, 0);
    long s = 0;
    if (end != nullptr && *end == L':') s = std::wcstol(end + 1, &end, 0);
    if (end == nullptr || *end != L'\0' || v <= 0 || v > 0xFF || s < 0 || s > 0xFFFF) return false;
    vk = static_cast<WORD>(v);
    scan = static_cast<WORD>(s);
    return true;
}

std::string CmdStall(const Args& a) {
    if (a.size() < 4) return Error("usage: stall TITLE MS EVENT...");
    wchar_t* end = nullptr;
    const long long ms = std::wcstoll(a[2].c_str(), &end, 0);
    if (end == nullptr || *end != L'\0' || ms <= 0 || ms > kLongestStallMs) return Error("bad MS");
    std::vector<INPUT> events;
    for (size_t i = 3; i < a.size(); ++i) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        if (!ParseEvent(a[i], in.ki.wVk, in.ki.wScan)) return Error("bad key event");
        events.push_back(in);
    }
    const HWND top = FindTop(a[1], true);
    if (top == nullptr) return Error("no window titled \"" + Utf8(a[1]) + "\"");
    const DWORD threadId = GetWindowThreadProcessId(top, nullptr);

    LARGE_INTEGER frequency, start;
    QueryPerformanceFrequency(&frequency);
    std::string sends;
    SuspendedThread thread(threadId);
    if (!thread.held()) return Error("could not suspend the window's thread");
    QueryPerformanceCounter(&start);
    for (INPUT in : events) {
        for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            in.ki.dwFlags = flags;
            LARGE_INTEGER before;
            QueryPerformanceCounter(&before);
            SendInput(1, &in, sizeof in);
            char one[32];
            std::snprintf(one, sizeof one, "%s%.1f", sends.empty() ? "" : ",", MsSince(before, frequency));
            sends += one;
        }
    }
    const double sent = MsSince(start, frequency);
    while (MsSince(start, frequency) < static_cast<double>(ms)) Sleep(5);
    const double held = MsSince(start, frequency);
    const bool resumed = thread.Resume();
    char answer[128];
    std::snprintf(answer, sizeof answer, "{\"ok\":%s,\"held_ms\":%.1f,\"sent_ms\":%.1f,\"sends_ms\":[",
                  resumed ? "true" : "false", held, sent);
    return answer + sends + "]}";
}

const VerbTable kStallVerbs{
    {L"stall", CmdStall},
};

}  // namespace
}  // namespace wintest
