// One key event through the keyboard tester core: the pure dispatch steps
// (normalise, find, decide) and a whole hook call with the painter's
// bookkeeping, against a host that draws nothing. A typical key (A, found
// early), a late key (Pause, near the end of the table) and the worst case, a
// key that is in no record (the search visits all 135).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "key_dispatch.h"
#include "key_table.h"
#include "keyboard_tester.h"
#include "null_keyboard_host.h"

namespace {

using namespace keyboard_tester;

using bench::Key;
using bench::kLate;
using bench::kTypical;
constexpr Key kMissing{0x97, 0x7F, 0};    // in no record: index 135

void NormalizeAndFind(benchmark::State& state, Key key) {
    keymap::InitKeyTable(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        int i = FindKeyIndex(NormalizeKeyCode(key.vk, key.flags), key.scan);
        benchmark::DoNotOptimize(i);
    }
}

void Decide(benchmark::State& state, Key key) {
    keymap::InitKeyTable(1);
    const HookOptions options{1, 1};
    uintptr_t kinds[2] = {kWmKeyDown, kWmKeyUp};
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        HookDecision d = DecideHookCall(kHcAction, ClassifyMessage(kinds[++n & 1]),
                                        KeyEvent{key.vk, key.scan, key.flags}, options, 0);
        benchmark::DoNotOptimize(d);
    }
}

// Alternating key-down and key-up, as a key is typed: status text, sound id,
// search, paint bookkeeping (tested flag, count text) and the verdict.
void WholeHookCall(benchmark::State& state, Key key) {
    bench::NullKeyboardHost host;
    KeyboardTester tester(host);
    tester.Initialize(1);
    uintptr_t kinds[2] = {kWmKeyDown, kWmKeyUp};
    unsigned n = 0;
    for (auto _ : state) {
        Verdict v = tester.OnKeyboardHook(kHcAction, kinds[++n & 1], key.vk, key.scan, key.flags);
        benchmark::DoNotOptimize(v);
    }
    state.counters["tested"] = tester.testedCount();
}

BENCHMARK_CAPTURE(NormalizeAndFind, typical_key, kTypical);
BENCHMARK_CAPTURE(NormalizeAndFind, late_key, kLate);
BENCHMARK_CAPTURE(NormalizeAndFind, key_not_in_table, kMissing);
BENCHMARK_CAPTURE(Decide, typical_key, kTypical);
BENCHMARK_CAPTURE(Decide, key_not_in_table, kMissing);
BENCHMARK_CAPTURE(WholeHookCall, typical_key, kTypical);
BENCHMARK_CAPTURE(WholeHookCall, late_key, kLate);
BENCHMARK_CAPTURE(WholeHookCall, key_not_in_table, kMissing);

}  // namespace
