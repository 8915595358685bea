// Key timing's share of one hook call: the whole OnKeyboardHook without and
// with the timing attached (the same keys and host as keyboard_core_bench),
// and the timing core's OnKeyEvent alone. Down and up alternate, 40 ms apart
// (a 10 MHz counter, the system stamps in step), so that every press measures
// a gap and every release a hold; the chatter case presses again 8 ms after
// each release. And a hook call while another window of ours is in front,
// which leaves the key to it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "key_table.h"
#include "key_timing.h"
#include "keyboard_tester.h"
#include "null_keyboard_host.h"

namespace {

using namespace keyboard_tester;

using bench::Key;
using bench::kLate;
using bench::kTypical;
constexpr int64_t kFrequency = 10'000'000;
constexpr int64_t kStep = 40 * kFrequency / 1000;

uint32_t SystemMs(int64_t ticks) { return static_cast<uint32_t>(ticks * 1000 / kFrequency); }

// A whole hook call; `timed`: with key timing attached; `otherWindow`: while
// another window of ours is in front.
void HookCall(benchmark::State& state, Key key, bool timed, bool otherWindow = false) {
    bench::NullKeyboardHost host;
    KeyboardTester tester(host);
    static KeyTiming timing(kFrequency);  // large: not on the stack
    timing.Reset(false);
    if (timed) tester.AttachTiming(&timing);
    tester.Initialize(1);
    tester.SetOtherOwnWindowInFront(otherWindow);
    const uintptr_t kinds[2] = {256, 257};
    unsigned n = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += kStep;
        Verdict v = tester.OnKeyboardHook(0, kinds[++n & 1], key.vk, key.scan, key.flags, ticks, SystemMs(ticks));
        benchmark::DoNotOptimize(v);
    }
}

// The timing core alone; `gapTicks` between a release and the next press.
void TimingEvent(benchmark::State& state, int64_t gapTicks) {
    static KeyTiming timing(kFrequency);
    timing.Reset(false);
    unsigned n = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        const bool down = (++n & 1) != 0;
        ticks += down ? gapTicks : kStep;
        timing.OnKeyEvent(42, down, 0, ticks, SystemMs(ticks));
        benchmark::ClobberMemory();
    }
    state.counters["chatter"] = timing.Row(42, 0).chatter > 0 ? 1 : 0;
}

// Presses of two keys in turn (A, S), each released before the next press:
// every press is a gap between different keys, which the report rate keeps.
// `gapTicks` from one press to the next.
void TwoKeyPresses(benchmark::State& state, int64_t gapTicks) {
    static KeyTiming timing(kFrequency);
    timing.Reset(false);
    unsigned n = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        const unsigned i = n++;
        const bool down = (i & 1) == 0;
        const int key = (i & 2) != 0 ? 43 : 42;
        ticks += down ? gapTicks - gapTicks / 4 : gapTicks / 4;
        timing.OnKeyEvent(key, down, 0, ticks, SystemMs(ticks));
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(HookCall, typical_key_without_timing, kTypical, false);
BENCHMARK_CAPTURE(HookCall, typical_key_with_timing, kTypical, true);
BENCHMARK_CAPTURE(HookCall, late_key_without_timing, kLate, false);
BENCHMARK_CAPTURE(HookCall, late_key_with_timing, kLate, true);
BENCHMARK_CAPTURE(HookCall, typical_key_to_another_window_of_ours, kTypical, true, true);
BENCHMARK_CAPTURE(TimingEvent, gaps_of_40_ms, kStep);
BENCHMARK_CAPTURE(TimingEvent, chatter_gaps_of_8_ms, 8 * kFrequency / 1000);
BENCHMARK_CAPTURE(TwoKeyPresses, two_keys_40_ms_apart, kStep);
BENCHMARK_CAPTURE(TwoKeyPresses, two_keys_8_ms_apart_chords, 8 * kFrequency / 1000);

}  // namespace
