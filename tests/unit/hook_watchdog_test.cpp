// The hook watchdog: raw keyboard input against the hook's calls, in either
// order, with the stamps the system gives and the counter ticks passed in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hook_watchdog.h"

namespace keyboard_tester {
namespace {

// Counter ticks at 10 MHz, as QueryPerformanceCounter runs on Windows 10.
constexpr int64_t kFrequency = 10'000'000;
// Multiplies before dividing, so the result is exact: Ms(2001) gives 20,010,000 ticks.
constexpr int64_t Ms(int64_t ms) { return ms * kFrequency / 1000; }

constexpr uint32_t kA = 0x41, kB = 0x42;
constexpr uint32_t kInstalledMs = 1000;

// One step of a script: what the hook or raw input saw, or the watchdog
// looked for overdue keys.
struct Step {
    // The kind decides which of the fields below count; the builder functions leave the others at
    // their defaults.
    enum Kind { Hook, Raw, Check, Reinstall, Remove } kind;
    uint32_t vk = 0;
    bool up = false;
    // Stamps are 32-bit milliseconds that can wrap, while `readMs` is turned into 64-bit counter
    // ticks before the watchdog gets it. The two run apart: a key can be stamped 2000 and read at
    // 5000.
    uint32_t stampMs = 0;  // the event's stamp (Hook, Raw), the reinstall's time
    int64_t readMs = 0;    // when raw input was read, when the check ran
    // Check: what it finds.
    int missed = 0;
    // Separate from `missed`, because a key can be missed without the present hook being lost, as
    // after a reinstall.
    bool hookLost = false;
};

// These builders fill Step by position, so the order of its fields must stay as it is or the
// values land in the wrong ones.
Step HookCall(uint32_t vk, bool up, uint32_t stampMs) { return {Step::Hook, vk, up, stampMs}; }
Step RawKey(uint32_t vk, bool up, uint32_t stampMs, int64_t readMs) { return {Step::Raw, vk, up, stampMs, readMs}; }
Step CheckAt(int64_t ms, int missed, bool hookLost) { return {Step::Check, 0, false, 0, ms, missed, hookLost}; }
Step ReinstallAt(uint32_t ms) { return {Step::Reinstall, 0, false, ms}; }
Step Stop() { return {Step::Remove}; }

// A key pressed and released at `ms`, seen by the hook and then by raw input
// a moment later, or (raw first) the other way round.
void Typed(std::vector<Step>& s, uint32_t vk, uint32_t ms, bool rawFirst) {
    // Press first, then release: with `ms` 2000 the press is stamped 2000 and the release 2080,
    // each read by raw input 2 ms after its stamp.
    for (bool up : {false, true}) {
        const uint32_t at = ms + (up ? 80 : 0);
        const Step hook = HookCall(vk, up, at), raw = RawKey(vk, up, at, at + 2);
        s.push_back(rawFirst ? raw : hook);
        s.push_back(rawFirst ? hook : raw);
    }
}

struct Script {
    const char* what;
    uint32_t installedMs;
    std::vector<Step> steps;
    // Counts raw keys still without a hook call. Hook calls without a raw key don't show here: the
    // swallowed key's script leaves two of them and still expects 0.
    int waitingAtEnd;
};

std::vector<Script> Scripts() {
    std::vector<Script> scripts;
    {
        Script s{"hook first, as on Windows", kInstalledMs, {}, 0};
        Typed(s.steps, kA, 2000, false);
        s.steps.push_back(CheckAt(3000, 0, false));
        scripts.push_back(s);
    }
    {
        Script s{"raw input first", kInstalledMs, {}, 0};
        Typed(s.steps, kA, 2000, true);
        s.steps.push_back(CheckAt(3000, 0, false));
        scripts.push_back(s);
    }
    // A is stamped 16 ms later by the hook than by raw input, and B 40 ms earlier by raw input
    // than by the hook. Both must pair, so equal stamps can't be required.
    scripts.push_back({"stamps a clock step apart",
                       kInstalledMs,
                       {RawKey(kA, false, 2000, 2001), HookCall(kA, false, 2016), HookCall(kB, false, 2100),
                        RawKey(kB, false, 2060, 2101), CheckAt(3000, 0, false)},
                       0});
    // Here raw input's stamp is 300 ms after the hook's, and the two must pair in either order of
    // arrival.
    scripts.push_back({"raw input stamped after a slow hook before ours",
                       kInstalledMs,
                       {HookCall(kA, false, 2000), RawKey(kA, false, 2300, 2301), RawKey(kB, false, 2300, 2301),
                        HookCall(kB, false, 2000), CheckAt(3000, 0, false)},
                       0});
    // The same 300 ms the other way round must not pair: A stays unmatched and is reported as
    // missed. The tolerance between stamps is therefore not symmetric.
    scripts.push_back({"a hook call stamped well after the raw key is another key's",
                       kInstalledMs,
                       {RawKey(kA, false, 2000, 2001), HookCall(kA, false, 2300), CheckAt(3000, 1, true)},
                       0});
    scripts.push_back({"a key the hook swallowed never reaches raw input",
                       kInstalledMs,
                       {HookCall(kA, false, 2000), HookCall(kA, true, 2080), CheckAt(3000, 0, false)},
                       0});
    // The wait runs from the time each key was read. At 2400 the press has waited 399 ms and is
    // not due; at 2502 it has waited 501 ms and is, while the release, read at 2081, has waited
    // only 421. The release falls due at 2582. The last check finds nothing, since a key is
    // reported once.
    scripts.push_back({"the hook gone: found once the wait is over, not before",
                       kInstalledMs,
                       {RawKey(kA, false, 2000, 2001), CheckAt(2400, 0, false), RawKey(kA, true, 2080, 2081),
                        CheckAt(2502, 1, true), CheckAt(2582, 1, true), CheckAt(4000, 0, false)},
                       0});
    // Three hook calls pile up before raw input is read, so each has to be kept; remembering only
    // the latest would leave two of the raw keys unmatched.
    scripts.push_back({"a held key's repeats, hook first",
                       kInstalledMs,
                       {HookCall(kA, false, 2000), HookCall(kA, false, 2033), HookCall(kA, false, 2066),
                        RawKey(kA, false, 2000, 2070), RawKey(kA, false, 2033, 2071), RawKey(kA, false, 2066, 2072),
                        CheckAt(3000, 0, false)},
                       0});
    scripts.push_back({"a held key's repeats, raw input first",
                       kInstalledMs,
                       {RawKey(kA, false, 2000, 2001), RawKey(kA, false, 2033, 2034), RawKey(kA, false, 2066, 2067),
                        HookCall(kA, false, 2000), HookCall(kA, false, 2033), HookCall(kA, false, 2066),
                        CheckAt(3000, 0, false)},
                       0});
    // One hook call answers one raw key, not all the repeats of that key: three wait, one is
    // cleared and two are missed.
    scripts.push_back({"repeats whose hook calls stopped half-way",
                       kInstalledMs,
                       {RawKey(kA, false, 2000, 2001), RawKey(kA, false, 2033, 2034), RawKey(kA, false, 2066, 2067),
                        HookCall(kA, false, 2000), CheckAt(2400, 0, false), CheckAt(2600, 2, true)},
                       0});
    // Pairing goes by the stamps, which are equal here, and not by the read time, which is 3000 ms
    // later.
    scripts.push_back({"raw input read long after the hook's call",
                       kInstalledMs,
                       {HookCall(kA, false, 2000), HookCall(kA, true, 2080), RawKey(kA, false, 2000, 5000),
                        RawKey(kA, true, 2080, 5001), CheckAt(6000, 0, false)},
                       0});
    // The stamps are 3000 ms apart, so the old call must not cover for the later press.
    scripts.push_back({"a swallowed key's hook call stands for no later key",
                       kInstalledMs,
                       {HookCall(kA, false, 2000), RawKey(kA, false, 5000, 5001), CheckAt(6000, 1, true)},
                       0});
    // Stamped 10 ms before the install but read 2 ms after it: the stamp decides whether a key is
    // judged.
    scripts.push_back({"a key before the hook was installed",
                       kInstalledMs,
                       {RawKey(kA, false, 990, 1002), CheckAt(2000, 0, false)},
                       0});
    // The release's hook call must not clear the press that is still waiting, so press and release
    // are matched separately.
    scripts.push_back({"the key's release seen, its press gone by",
                       kInstalledMs,
                       {RawKey(kB, false, 2000, 2001), RawKey(kB, true, 2080, 2081), HookCall(kB, true, 2080),
                        CheckAt(3000, 1, true)},
                       0});
    // A plain comparison would put stamp 0x05 before the install at 0xFFFFFF00, though it comes
    // 261 ms after it; B's 0x200 comes 768 ms after.
    scripts.push_back({"stamps across the wrap of the millisecond clock",
                       0xFFFFFF00u,
                       // A matched 21 ms apart across the wrap; B unseen after it; a key
                       // from before the install, just before it, not judged.
                       {HookCall(kA, false, 0xFFFFFFF0u), RawKey(kA, false, 0x05, 2), RawKey(kB, false, 0x200, 3),
                        RawKey(kB, true, 0xFFFFFE00u, 4), CheckAt(1000, 1, true)},
                       0});
    scripts.push_back({"stopped: nothing is judged",
                       kInstalledMs,
                       {Stop(), RawKey(kA, false, 2000, 2001), CheckAt(3000, 0, false)},
                       0});
    // A's release is stamped 2080, before the reinstall at 2600, so it counts as missed but says
    // nothing about the new hook. B's release at 4080 comes after the reinstall and does report
    // the hook lost.
    scripts.push_back({"keys read late after a reinstall need no second one",
                       kInstalledMs,
                       {RawKey(kA, false, 2000, 2001), CheckAt(2600, 1, true), ReinstallAt(2600),
                        RawKey(kA, true, 2080, 2700), CheckAt(3300, 1, false), RawKey(kB, false, 4000, 4001),
                        HookCall(kB, false, 4000), RawKey(kB, true, 4080, 4081), CheckAt(4600, 1, true)},
                       0});
    // After 299 ms neither key is due, and a check that finds nothing must leave both waiting.
    scripts.push_back({"still waiting at the end",
                       kInstalledMs,
                       {RawKey(kA, false, 2000, 2001), RawKey(kB, false, 2000, 2001), CheckAt(2300, 0, false)},
                       2});
    return scripts;
}

TEST(HookWatchdog, FindsTheKeysThatWentPastTheHook) {
    for (const Script& script : Scripts()) {
        // A fresh watchdog for each script, so that nothing left waiting in one can change the
        // counts of the next.
        HookWatchdog watchdog(kFrequency);
        watchdog.OnHookInstalled(script.installedMs);
        int step = 0;
        for (const Step& s : script.steps) {
            ++step;
            switch (s.kind) {
                case Step::Hook:
                    watchdog.OnHookCall(s.vk, s.up, s.stampMs);
                    break;
                case Step::Raw:
                    watchdog.OnRawKey(s.vk, s.up, s.stampMs, Ms(s.readMs));
                    break;
                case Step::Check: {
                    // Taking also removes what was found, so each check in a script expects only
                    // the keys that fell due since the one before.
                    const HookWatchdog::Overdue found = watchdog.TakeOverdue(Ms(s.readMs));
                    EXPECT_EQ(found.missed, s.missed) << script.what << ", step " << step;
                    EXPECT_EQ(found.hookLost, s.hookLost) << script.what << ", step " << step;
                    break;
                }
                case Step::Reinstall:
                    // Unlike a first install, this keeps judging keys stamped before it; they only
                    // no longer count against the hook.
                    watchdog.OnHookReinstalled(s.stampMs);
                    break;
                case Step::Remove:
                    watchdog.OnHookRemoved();
                    break;
            }
        }
        EXPECT_EQ(watchdog.waiting(), script.waitingAtEnd) << script.what;
    }
}

TEST(HookWatchdog, AnInstallForgetsWhatWaited) {
    // Stop and Start: keys waiting from the hook before are no longer judged.
    HookWatchdog watchdog(kFrequency);
    watchdog.OnHookInstalled(kInstalledMs);
    watchdog.OnRawKey(kA, false, 2000, Ms(2001));
    watchdog.OnHookRemoved();
    watchdog.OnHookInstalled(2100);
    EXPECT_EQ(watchdog.waiting(), 0);
    // At 5000 the press read at 2001 would be long overdue, so a count of 0 shows it was dropped
    // and not merely still waiting.
    EXPECT_EQ(watchdog.TakeOverdue(Ms(5000)).missed, 0);
    EXPECT_TRUE(watchdog.armed());
}

// The hook reports left and right modifiers by their own codes, so raw input's general codes must
// be translated before the two can pair. Shift's side comes from the make code, whatever the
// prefix; that of Ctrl and Alt comes from the prefix. Other codes pass unchanged, even 0x13 with
// Ctrl's make code 0x1D.
TEST(HookWatchdog, RawInputNamesTheModifiersSideBySide) {
    struct Case {
        uint32_t vkey, makeCode;
        bool e0;
        uint32_t hookVk;
    };
    const Case cases[] = {
        {0x10, 0x2A, false, 0xA0}, {0x10, 0x36, false, 0xA1}, {0x10, 0x2A, true, 0xA0},  // fake shift
        {0x11, 0x1D, false, 0xA2}, {0x11, 0x1D, true, 0xA3},  {0x12, 0x38, false, 0xA4},
        {0x12, 0x38, true, 0xA5},  {0xA1, 0x36, false, 0xA1}, {0x41, 0x1E, false, 0x41},
        {0x24, 0x47, true, 0x24},  {0x13, 0x1D, false, 0x13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HookWatchdog::RawKeyVk(c.vkey, c.makeCode, c.e0), c.hookVk) << std::hex << c.vkey << " " << c.makeCode;
    }
}

}  // namespace
}  // namespace keyboard_tester
