// Benchmark-only timing of the keyboard hook: with BUILD_BENCH_COUNTERS the
// time of each hook call, of each platform call made inside it and of each
// sound start is measured with QueryPerformanceCounter and written, when the
// window goes, to the file named by the environment variable
// TAPLORE_HOOK_TIMES. Without it the timers are empty.
#pragma once

#include <windows.h>

namespace keyboard_tester {

// One line per sample in the file: "<name> <microseconds>".
enum class TimedStep {
    HookCall,      // "hook": one whole call of the hook procedure
    SoundStart,    // "sound": the hook's hand-over of a key sound
    StatusText,    // "status_text": the status line's text set
    CountText,     // "count_text": the count display's text set
    GetDc,         // "get_dc": the window's device context
    CreateDc,      // "create_dc": the memory context
    Select,        // "select": the picture selected into it
    Blit,          // "blit": one copy from the sheet
    Restore,       // "restore": the selection put back
    DeleteDc,      // "delete_dc": the memory context deleted
    ReleaseDc,     // "release_dc": the window's context given back
    SoundLatency,  // "sound_latency": from the hook's entry to the sound started
    RawInput,      // "raw_input": the hook watchdog's handling of one WM_INPUT
    Count
};

#ifdef BUILD_BENCH_COUNTERS

void RecordTiming(TimedStep step, LONGLONG ticks);
void WriteHookTimings();
// QueryPerformanceCounter at the entry of the hook call in progress.
LONGLONG HookEntryTicks();
void SetHookEntryTicks(LONGLONG ticks);
LONGLONG NowTicks();

template <TimedStep Step>
class StepTimer {
public:
    StepTimer() : start_(NowTicks()) {
        if constexpr (Step == TimedStep::HookCall) SetHookEntryTicks(start_);
    }
    ~StepTimer() {
        // Platform calls are of interest inside the hook only.
        if (Step == TimedStep::HookCall || Step == TimedStep::SoundLatency || Step == TimedStep::RawInput ||
            HookEntryTicks() != 0)
            RecordTiming(Step, NowTicks() - start_);
        if constexpr (Step == TimedStep::HookCall) SetHookEntryTicks(0);
    }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

private:
    LONGLONG start_;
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
inline LONGLONG HookEntryTicks() { return 0; }
inline void RecordTiming(TimedStep, LONGLONG) {}
inline LONGLONG NowTicks() { return 0; }

#endif

using HookTimer = StepTimer<TimedStep::HookCall>;
using SoundTimer = StepTimer<TimedStep::SoundStart>;

}  // namespace keyboard_tester
