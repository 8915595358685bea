/*
 * Gathers durations in counter ticks, one list per TimedStep, and writes them out as microseconds.
 * RecordTiming and WriteHookTimings share one lock around the lists. The hook's entry tick is kept
 * apart from them, for the timers of the steps inside a hook call.
 */
#include "hook_timing_win.h"

#ifdef BUILD_BENCH_COUNTERS

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace keyboard_tester {

namespace {

constexpr int kSteps = static_cast<int>(TimedStep::Count);
// In the order of TimedStep, whose value is the index; a step added without a name would leave a
// null pointer here for fprintf.
constexpr const char* kNames[kSteps] = {"hook",    "sound",  "status_text", "count_text",
                                        "get_dc",  "create_dc", "select",   "blit",
                                        "restore", "delete_dc", "release_dc", "sound_latency",
                                        "raw_input"};

// The sound thread records its latencies too.
CRITICAL_SECTION* Lock() {
    static CRITICAL_SECTION lock = [] {
        CRITICAL_SECTION cs;
        InitializeCriticalSection(&cs);
        return cs;
    }();
    return &lock;
}

// The caller holds Lock() for as long as it uses the returned list.
std::vector<LONGLONG>& Samples(TimedStep step) {
    static std::vector<LONGLONG> samples[kSteps];
    return samples[static_cast<int>(step)];
}

// Zero while no hook call is in progress, which StepTimer tests before it records an inner step.
volatile LONGLONG hookEntry = 0;

}  // namespace

LONGLONG NowTicks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG HookEntryTicks() { return hookEntry; }
void SetHookEntryTicks(LONGLONG ticks) { hookEntry = ticks; }

void RecordTiming(TimedStep step, LONGLONG ticks) {
    EnterCriticalSection(Lock());
    Samples(step).push_back(ticks);
    LeaveCriticalSection(Lock());
}

void WriteHookTimings() {
    const char* path = std::getenv("TAPLORE_HOOK_TIMES");
    if (path == nullptr || *path == '\0') return;
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    EnterCriticalSection(Lock());
    for (int step = 0; step < kSteps; ++step) {
        for (LONGLONG ticks : Samples(static_cast<TimedStep>(step))) {
            // At 10,000,000 ticks a second, 25 ticks are written as 2.5.
            std::fprintf(file, "%s %.1f\n", kNames[step],
                         static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency.QuadPart));
        }
    }
    LeaveCriticalSection(Lock());
    std::fclose(file);
}

}  // namespace keyboard_tester

#endif
