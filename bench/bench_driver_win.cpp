// The benchmark driver: a console program run in the same Wine prefix as the
// program measured. It injects key events with SendInput, times a program's
// start-up, clicks buttons, reads control texts and asks the reference
// programs for their counters. Every wait is bounded. Output: key=value lines.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "key_position.h"
#include "key_table.h"
#include "reference_dialog_win.h"

namespace {

using Args = std::map<std::string, std::string>;

std::string Arg(const Args& args, const char* name, const char* fallback = "") {
    auto it = args.find(name);
    return it == args.end() ? fallback : it->second;
}
long ArgInt(const Args& args, const char* name, long fallback) {
    auto it = args.find(name);
    return it == args.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 0);
}
std::wstring Widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// --- finding windows and reading controls

struct FindState {
    std::wstring prefix;
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindByTitle(HWND window, LPARAM lParam) {
    auto* state = reinterpret_cast<FindState*>(lParam);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (std::wcsncmp(title, state->prefix.c_str(), state->prefix.size()) != 0) return TRUE;
    if (state->pid) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != state->pid) return TRUE;
    }
    state->found = window;
    return FALSE;
}

HWND FindTopWindow(const std::wstring& prefix, DWORD pid = 0) {
    FindState state{prefix, pid, nullptr};
    EnumWindows(FindByTitle, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

HWND WaitForWindow(const std::wstring& prefix, double timeoutMs, DWORD pid = 0) {
    double end = NowMs() + timeoutMs;
    while (NowMs() < end) {
        HWND window = FindTopWindow(prefix, pid);
        if (window && IsWindowVisible(window)) return window;
        Sleep(1);
    }
    return nullptr;
}

std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return "<no control>";
    char text[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return "<no answer>";
    return text;
}

bool Query(HWND window, UINT message, LONG_PTR& value) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 2000, &result)) return false;
    value = static_cast<LONG_PTR>(result);
    return true;
}

// --- the key stream

struct KeyEvent {
    WORD vk;
    WORD scan;
    bool extended;
};

// Sentinel: a code that is in no record, so it is never counted.
constexpr KeyEvent kSentinel{0x97, 0x7F, false};
constexpr char kSentinelStatus[] = "VK: 0x97  SC: 0x7F";

// Keys of the table that a stream may use: every key the US picture shows,
// except the lock keys (they pass to the system), the Alt keys (their releases
// pass) and left Ctrl (with Space it restarts the test).
std::vector<KeyEvent> StreamKeys() {
    std::vector<KeyEvent> keys;
    for (int i = 0; i <= keymap::kKeyLastKey; ++i) {
        if (i == 41 || i == 84 || i == 122 || i == 69 || i == 72 || i == keymap::kKeyLeftCtrl)
            continue;
        if (i == keymap::kKeyIsoExtra || i >= keymap::kKeyHanja) continue;
        const keymap::KeyRecord& r = keymap::InitialKeyRecord(i);
        KeyEvent e{r.vk, r.scan, false};
        // The hook normalises these codes; send what makes it find this record.
        if (r.vk == 143) e = {13, r.scan, true};
        if (r.vk == 12 || (r.vk >= 33 && r.vk <= 40) || r.vk == 45 || r.vk == 46) e.extended = true;
        // The keys whose make code has the extended prefix come with the
        // flag, as a keyboard sends them (right Ctrl, keypad slash, the
        // Windows keys, Print Screen): the hook finds a key by its position.
        if ((keymap::PositionOfKey(i) & keymap::kExtendedPosition) != 0 || i == 121) e.extended = true;
        keys.push_back(e);
    }
    return keys;
}

INPUT MakeInput(const KeyEvent& e, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = e.vk;
    input.ki.wScan = e.scan;
    input.ki.dwFlags = (e.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// events/2 - 1 down/up pairs over the keys in shuffled rounds, then the
// sentinel's down and up.
std::vector<INPUT> BuildStream(long events, unsigned seed, size_t& distinct) {
    std::vector<KeyEvent> keys = StreamKeys();
    std::mt19937 rng(seed);
    std::vector<INPUT> stream;
    std::vector<bool> used(keys.size(), false);
    std::vector<size_t> order(keys.size());
    long pairs = events / 2 - 1;
    for (long p = 0; p < pairs; ++p) {
        size_t slot = static_cast<size_t>(p) % keys.size();
        if (slot == 0) {
            for (size_t k = 0; k < order.size(); ++k) order[k] = k;
            std::shuffle(order.begin(), order.end(), rng);
        }
        used[order[slot]] = true;
        stream.push_back(MakeInput(keys[order[slot]], false));
        stream.push_back(MakeInput(keys[order[slot]], true));
    }
    stream.push_back(MakeInput(kSentinel, false));
    stream.push_back(MakeInput(kSentinel, true));
    distinct = static_cast<size_t>(std::count(used.begin(), used.end(), true));
    return stream;
}

// --- commands

// Sends the stream and waits until the program has handled its last event:
// the status line shows the sentinel (Taplore), or the hook count reaches the
// number of events (the reference).
int Inject(const Args& args) {
    std::wstring title = Widen(Arg(args, "--title"));
    long events = ArgInt(args, "--events", 10000);
    long batch = std::max(1L, ArgInt(args, "--batch", 1));
    long statusId = ArgInt(args, "--status-id", 0);
    long countId = ArgInt(args, "--count-id", 0);
    double timeoutMs = static_cast<double>(ArgInt(args, "--timeout-ms", 120000));
    HWND window = WaitForWindow(title, 20000);
    if (!window) {
        std::printf("error=window not found\n");
        return 2;
    }
    size_t distinct = 0;
    std::vector<INPUT> stream = BuildStream(events, static_cast<unsigned>(ArgInt(args, "--seed", 7)),
                                            distinct);
    LONG_PTR countBefore = 0;
    if (!statusId) Query(window, bench::kQueryCount, countBefore);

    double start = NowMs();
    size_t sent = 0;
    for (size_t at = 0; at < stream.size(); at += static_cast<size_t>(batch)) {
        UINT n = static_cast<UINT>(std::min(stream.size() - at, static_cast<size_t>(batch)));
        sent += SendInput(n, &stream[at], sizeof(INPUT));
    }
    double sentAt = NowMs();
    bool done = false;
    std::string status;
    LONG_PTR count = 0;
    while (NowMs() - start < timeoutMs) {
        if (statusId) {
            status = ControlText(window, static_cast<int>(statusId));
            done = status.rfind(kSentinelStatus, 0) == 0;
        } else {
            done = Query(window, bench::kQueryCount, count) &&
                   count - countBefore >= static_cast<LONG_PTR>(stream.size());
        }
        if (done) break;
        Sleep(1);
    }
    double end = NowMs();
    std::printf("events=%zu\nsent=%zu\nsend_ms=%.1f\nelapsed_ms=%.1f\nevents_per_s=%.0f\n",
                stream.size(), sent, sentAt - start, end - start,
                1000.0 * static_cast<double>(stream.size()) / (end - start));
    std::printf("complete=%d\n", done ? 1 : 0);
    if (statusId) std::printf("status=%s\n", status.c_str());
    else std::printf("hook_events=%ld\n", static_cast<long>(count - countBefore));
    if (countId) {
        std::printf("count_shown=%s\ncount_expected=%zu\n",
                    ControlText(window, static_cast<int>(countId)).c_str(), distinct);
    }
    return done ? 0 : 1;
}

void SendProbe() {
    INPUT input = MakeInput(kSentinel, true);
    SendInput(1, &input, sizeof input);
}

// Launches a program and times, from CreateProcess: its window visible, and
// (with a probe) its hook swallowing or reporting the probe key. Then closes it.
int Startup(const Args& args) {
    std::wstring exe = Widen(Arg(args, "--exe"));
    std::wstring title = Widen(Arg(args, "--title"));
    long probeStatus = ArgInt(args, "--probe-status", 0);
    bool probeCount = args.count("--probe-count") > 0;
    double timeoutMs = static_cast<double>(ArgInt(args, "--timeout-ms", 30000));

    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    double start = NowMs();
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::printf("error=CreateProcess failed (%lu)\n", GetLastError());
        return 2;
    }
    int rc = 0;
    HWND window = WaitForWindow(title, timeoutMs, process.dwProcessId);
    double shown = NowMs();
    if (!window) {
        std::printf("error=window not shown\n");
        rc = 1;
    } else {
        std::printf("shown_ms=%.1f\n", shown - start);
        if (probeStatus || probeCount) {
            bool ready = false;
            while (!ready && NowMs() - start < timeoutMs) {
                SendProbe();
                if (probeStatus) {
                    ready = ControlText(window, static_cast<int>(probeStatus)).rfind(kSentinelStatus, 0) == 0;
                } else {
                    LONG_PTR seen = 0;
                    ready = Query(window, bench::kQueryCount, seen) && seen > 0;
                }
                if (!ready) Sleep(1);
            }
            if (ready) std::printf("hook_ready_ms=%.1f\n", NowMs() - start);
            else {
                std::printf("error=hook never answered\n");
                rc = 1;
            }
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
        std::printf("error=did not end after WM_CLOSE\n");
        TerminateProcess(process.hProcess, 9);
        rc = 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return rc;
}

HWND RequireWindow(const Args& args) {
    HWND window = WaitForWindow(Widen(Arg(args, "--title")),
                                static_cast<double>(ArgInt(args, "--timeout-ms", 20000)));
    if (!window) std::printf("error=window not found\n");
    return window;
}

int Click(const Args& args) {
    HWND window = RequireWindow(args);
    if (!window) return 2;
    int id = static_cast<int>(ArgInt(args, "--id", 0));
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    return 0;
}

// Clicks a button or check box as the user would (BM_CLICK), so that an auto
// check box changes its state and tells its parent.
int Press(const Args& args) {
    HWND window = RequireWindow(args);
    if (!window) return 2;
    HWND control = GetDlgItem(window, static_cast<int>(ArgInt(args, "--id", 0)));
    if (!control) {
        std::printf("error=no such control\n");
        return 2;
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutW(control, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    std::printf("checked=%ld\n", static_cast<long>(SendMessageW(control, BM_GETCHECK, 0, 0)));
    return 0;
}

int Text(const Args& args) {
    HWND window = RequireWindow(args);
    if (!window) return 2;
    std::printf("text=%s\n", ControlText(window, static_cast<int>(ArgInt(args, "--id", 0))).c_str());
    return 0;
}

// Texts of several controls at once: --ids 1013,1014,1006
int Texts(const Args& args) {
    HWND window = RequireWindow(args);
    if (!window) return 2;
    std::string ids = Arg(args, "--ids");
    size_t at = 0;
    while (at < ids.size()) {
        size_t comma = ids.find(',', at);
        if (comma == std::string::npos) comma = ids.size();
        int id = std::atoi(ids.substr(at, comma - at).c_str());
        std::printf("id%d=%s\n", id, ControlText(window, id).c_str());
        at = comma + 1;
    }
    return 0;
}

int QueryCommand(const Args& args) {
    HWND window = RequireWindow(args);
    if (!window) return 2;
    static const std::pair<const char*, UINT> kQueries[] = {
        {"count", bench::kQueryCount},   {"good", bench::kQueryGoodPolls},
        {"sumx", bench::kQuerySumX},     {"sumy", bench::kQuerySumY},
        {"wheel", bench::kQueryWheel},   {"cpu_ms", bench::kQueryProcessCpuMs},
    };
    for (const auto& [name, message] : kQueries) {
        LONG_PTR value = 0;
        if (Query(window, message, value)) std::printf("%s=%ld\n", name, static_cast<long>(value));
    }
    return 0;
}

// Posts WM_CLOSE and waits, bounded, for the process to end.
int Close(const Args& args) {
    HWND window = RequireWindow(args);
    if (!window) return 2;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!process) return 0;
    DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(ArgInt(args, "--wait-ms", 15000)));
    CloseHandle(process);
    std::printf("ended=%d\n", waited == WAIT_OBJECT_0 ? 1 : 0);
    return waited == WAIT_OBJECT_0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: BenchDriver inject|startup|click|press|text|texts|query|close --opt value...\n");
        return 2;
    }
    Args args;
    for (int i = 2; i < argc; ++i) {
        std::string key = argv[i];
        std::string value(1, '1');  // a flag without a value
        if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) value = argv[++i];
        args.insert_or_assign(key, std::move(value));
    }
    std::string command = argv[1];
    int rc = 2;
    if (command == "inject") rc = Inject(args);
    else if (command == "startup") rc = Startup(args);
    else if (command == "click") rc = Click(args);
    else if (command == "press") rc = Press(args);
    else if (command == "text") rc = Text(args);
    else if (command == "texts") rc = Texts(args);
    else if (command == "query") rc = QueryCommand(args);
    else if (command == "close") rc = Close(args);
    else std::fprintf(stderr, "unknown command %s\n", command.c_str());
    std::fflush(stdout);
    return rc;
}
