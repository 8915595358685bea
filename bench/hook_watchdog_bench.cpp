// The hook watchdog's share of one hook call: the whole OnKeyboardHook with
// key timing attached (as Taplore runs it), without and with the watchdog's
// OnHookCall before it, as the Win32 layer makes them; the watchdog's hook
// call alone; and its raw-input side (off the hook, on the window's thread):
// one raw key matched by a hook call of the same key, and the look for
// overdue keys with nothing waiting. Down and up of A alternate, 40 ms apart
// (a 10 MHz counter, the system stamps in step).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "hook_watchdog.h"
#include "key_timing.h"
#include "keyboard_tester.h"
#include "null_keyboard_host.h"

namespace {

using namespace keyboard_tester;

constexpr int64_t kFrequency = 10'000'000;
constexpr int64_t kStep = 40 * kFrequency / 1000;

uint32_t SystemMs(int64_t ticks) { return static_cast<uint32_t>(ticks * 1000 / kFrequency); }

void HookCall(benchmark::State& state, bool watched) {
    bench::NullKeyboardHost host;
    KeyboardTester tester(host);
    static KeyTiming timing(kFrequency);  // large: not on the stack
    timing.Reset(false);
    tester.AttachTiming(&timing);
    tester.Initialize(1);
    static HookWatchdog watchdog(kFrequency);
    watchdog.OnHookInstalled(0);
    const uintptr_t kinds[2] = {256, 257};
    const bench::Key key = bench::kTypical;
    unsigned n = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += kStep;
        const unsigned up = ++n & 1;
        if (watched) watchdog.OnHookCall(key.vk, up != 0, SystemMs(ticks));
        Verdict v = tester.OnKeyboardHook(0, kinds[up], key.vk, key.scan, key.flags, ticks, SystemMs(ticks));
        benchmark::DoNotOptimize(v);
    }
}

// The watchdog's hook call alone, with no raw input after it (as on Windows,
// where a key the hook swallowed never reaches raw input): the slot's count
// of unmatched calls goes up, the worst case for its bookkeeping.
void WatchdogHookCall(benchmark::State& state) {
    static HookWatchdog watchdog(kFrequency);
    watchdog.OnHookInstalled(0);
    unsigned n = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += kStep;
        watchdog.OnHookCall(0x41, (++n & 1) != 0, SystemMs(ticks));
        benchmark::ClobberMemory();
    }
}

// Raw input's side: a hook call, then the raw key that matches it (the
// time is of both); and the timer's look with nothing waiting.
void RawKeyMatched(benchmark::State& state) {
    static HookWatchdog watchdog(kFrequency);
    watchdog.OnHookInstalled(0);
    unsigned n = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += kStep;
        const bool up = (++n & 1) != 0;
        watchdog.OnHookCall(0x41, up, SystemMs(ticks));
        watchdog.OnRawKey(0x41, up, SystemMs(ticks), ticks);
        benchmark::ClobberMemory();
    }
}

void OverdueLookNothingWaiting(benchmark::State& state) {
    static HookWatchdog watchdog(kFrequency);
    watchdog.OnHookInstalled(0);
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += kStep;
        benchmark::DoNotOptimize(watchdog.TakeOverdue(ticks));
    }
}

BENCHMARK_CAPTURE(HookCall, typical_key_with_timing_no_watchdog, false);
BENCHMARK_CAPTURE(HookCall, typical_key_with_timing_and_watchdog, true);
BENCHMARK(WatchdogHookCall);
BENCHMARK(RawKeyMatched);
BENCHMARK(OverdueLookNothingWaiting);

}  // namespace
