// Benchmark-only timing of the keyboard hook: with BUILD_BENCH_COUNTERS the
// time of each hook call and of each sound start is measured with
// QueryPerformanceCounter and written, when the window goes, to the file
// named by the environment variable TAPLORE_HOOK_TIMES. Without it the
// timers are empty.
#pragma once

#ifdef BUILD_BENCH_COUNTERS
#include <windows.h>
#endif

namespace keyboard_tester {

enum class TimedStep { HookCall = 0, SoundStart = 1 };

#ifdef BUILD_BENCH_COUNTERS

void RecordTiming(TimedStep step, LONGLONG ticks);
void WriteHookTimings();

template <TimedStep Step>
class StepTimer {
public:
    StepTimer() { QueryPerformanceCounter(&start_); }
    ~StepTimer() {
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        RecordTiming(Step, end.QuadPart - start_.QuadPart);
    }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

private:
    LARGE_INTEGER start_;
};

#else

template <TimedStep Step>
class StepTimer {
public:
    StepTimer() {}   // user-provided, like the measuring timer's, so that
    ~StepTimer() {}  // a timer variable is not reported as unused
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;
};
inline void WriteHookTimings() {}

#endif

using HookTimer = StepTimer<TimedStep::HookCall>;
using SoundTimer = StepTimer<TimedStep::SoundStart>;

}  // namespace keyboard_tester
