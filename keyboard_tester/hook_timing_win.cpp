#include "hook_timing_win.h"

#ifdef BUILD_BENCH_COUNTERS

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace keyboard_tester {

namespace {

std::vector<LONGLONG>& Samples(TimedStep step) {
    static std::vector<LONGLONG> samples[2];
    return samples[static_cast<int>(step)];
}

}  // namespace

void RecordTiming(TimedStep step, LONGLONG ticks) { Samples(step).push_back(ticks); }

// One line per measured call: "hook <microseconds>" or "sound <microseconds>".
void WriteHookTimings() {
    const char* path = std::getenv("TAPLORE_HOOK_TIMES");
    if (path == nullptr || *path == '\0') return;
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const char* names[] = {"hook", "sound"};
    for (int step = 0; step < 2; ++step) {
        for (LONGLONG ticks : Samples(static_cast<TimedStep>(step))) {
            std::fprintf(file, "%s %.1f\n", names[step], static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency.QuadPart));
        }
    }
    std::fclose(file);
}

}  // namespace keyboard_tester

#endif
