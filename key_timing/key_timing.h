// Key timing: how well each key works, from the timestamps of its events.
// Per key (records 0..130 and the keys beyond the table) it counts presses, auto-repeats, chatter (a press that
// follows the same key's release by less than the threshold), hold times and
// phantom releases; across keys it follows how many are held at once.
//
// The low-level hook feeds it every key event with the QueryPerformanceCounter
// ticks read at hook entry and the system's own millisecond stamp of the
// event. Everything is preallocated: recording an event
// never allocates, waits or touches a window. Only per-key aggregates are
// kept, never the order in which keys were pressed. Portable, no platform
// headers; the GUI thread is the only thread that touches it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "key_gaps.h"
#include "key_table.h"

namespace keyboard_tester {

// Events the system marks as injected (SendInput, keybd_event) say nothing
// about the keyboard: KBDLLHOOKSTRUCT.flags bit 4, LLKHF_INJECTED.
inline constexpr uint32_t kLlkhfInjected = 0x10;

// Key records 0..130 and the keys beyond the table (131..135 stay unused).
inline constexpr int kTimedKeyCount = keymap::kLastKeyIndex + 1;
inline constexpr int kMinChatterThresholdMs = 1;
inline constexpr int kMaxChatterThresholdMs = 200;
inline constexpr int kDefaultChatterThresholdMs = 30;
// The median hold is taken over a key's most recent holds.
inline constexpr int kHoldSamples = 512;
// A key held longer than this is marked as held in the timing window.
inline constexpr int kLongHoldMs = 5000;
// The system's stamp of a key event (KBDLLHOOKSTRUCT.time) moves in steps of
// the timer tick, 15.6 ms by default on Windows: two stamps d ms apart say
// only that the events were more than d - 16 ms apart.
inline constexpr int kSystemStampStepMs = 16;

// The held keys as one bit per key record.
struct KeySet {
    uint64_t bits[3] = {};
    bool Has(int key) const { return (bits[key >> 6] >> (key & 63)) & 1u; }
    void Set(int key) { bits[key >> 6] |= uint64_t{1} << (key & 63); }
    void Clear(int key) { bits[key >> 6] &= ~(uint64_t{1} << (key & 63)); }
    void Add(const KeySet& other) {
        for (int i = 0; i < 3; ++i) bits[i] |= other.bits[i];
    }
};

// One key's statistics as the window and the report show them; times in ms,
// negative when there is nothing to show.
struct KeyTimingRow {
    int key = 0;  // key index
    uint32_t presses = 0;
    uint32_t repeats = 0;
    uint32_t chatter = 0;
    double shortestChatterGapMs = -1;  // only when chatter > 0
    double medianHoldMs = -1;          // over completed holds
    double longestHoldMs = -1;
    uint32_t phantomReleases = 0;
    bool heldNow = false;
    bool heldLong = false;  // held for more than kLongHoldMs now
};

class KeyTiming {
public:
    // `frequency`: QueryPerformanceFrequency, ticks per second (> 0).
    explicit KeyTiming(int64_t frequency = 1000);

    void SetFrequency(int64_t frequency);
    int64_t frequency() const { return frequency_; }

    // One key event from the hook: `keyIndex` from the key search (135 when
    // no record matched), `down` for a key-down, `flags` as reported, `ticks`
    // the counter read at hook entry, `systemMs` the event's own stamp
    // (KBDLLHOOKSTRUCT.time; 0 for every event when there is none). An
    // injected event only raises the ignored count.
    //
    // Chatter is judged on the counter's gap, which is exact as long as the
    // hook runs when the key moves. While the GUI thread is busy the system
    // holds input back and then hands it over at once, and the counter's gap
    // shrinks to the hook's own pace; the system stamps keep the real gap,
    // coarsely. A press is judged on the longer of the counter's gap and the
    // least gap the stamps allow (their difference less one step), so the
    // stamps can clear a press but never condemn one.
    void OnKeyEvent(int keyIndex, bool down, uint32_t flags, int64_t ticks, uint32_t systemMs = 0) {
        // Every call's entry, whatever the event: a press after it may wait for it.
        gaps_.OnCall(ticks);
        if ((flags & kLlkhfInjected) != 0) {
            ++ignoredEvents_;
            return;
        }
        if (!keymap::IsKey(keyIndex)) return;
        // One key, one row: keypad 5 under its second code is keypad 5.
        keyIndex = keymap::KeyOf(keyIndex);
        if (down) {
            OnKeyDown(keyIndex, ticks, systemMs);
        } else {
            OnKeyUp(keyIndex, ticks, systemMs);
        }
    }

    // The counter at the end of the hook call that brought the last event:
    // a call that begins right after it waited for it (key_gaps.h).
    void OnHookExit(int64_t ticks) { gaps_.OnExit(ticks); }

    // Keys that may be down though the timing did not see them go down (read
    // when the hook is installed, or when keys come back to the keyboard
    // window): the first event of each, if a release, counts as neither a
    // phantom release nor a hold. Keys the timing holds are left as they are.
    // `keys` may name more keys than are down (a code that two keys share):
    // a press spends the mark too.
    void MarkDownUnseen(const KeySet& keys);

    // Clears every statistic. With `keepHeld` the keys held now stay held (a
    // restart while keys are down), and those that may be down unseen stay
    // so, so that their releases are no phantoms;
    // their holds began before the reset and are not recorded.
    void Reset(bool keepHeld);

    // 1..200 ms; values outside are clamped. Recounts the chatter of every
    // key from the gaps already recorded.
    void SetThresholdMs(int ms);
    int thresholdMs() const { return thresholdMs_; }

    // --- reading (GUI thread, outside the hook)
    bool Chattered(int keyIndex) const {
        return keyIndex >= 0 && keyIndex < kTimedKeyCount && keys_[keyIndex].chatter != 0;
    }
    // A key tested since the last reset: pressed (a release alone, such as
    // that of the key that started the program, tests nothing), or for the
    // two KR keys, which send only a release, released.
    bool Tested(int keyIndex) const;
    int heldNow() const { return heldNow_; }
    int mostHeld() const { return mostHeld_; }
    const KeySet& mostHeldKeys() const { return mostHeldKeys_; }
    const KeySet& heldKeys() const { return held_; }
    uint64_t ignoredEvents() const { return ignoredEvents_; }
    // The hook watchdog, for this unit: the times the hook was reinstalled
    // and the key events that raw input saw and the hook did not.
    void CountHookReinstall() { ++hookReinstalls_; }
    void CountEventsMissedByHook(uint32_t events) { eventsMissedByHook_ += events; }
    uint64_t hookReinstalls() const { return hookReinstalls_; }
    uint64_t eventsMissedByHook() const { return eventsMissedByHook_; }
    // The presses' times, for the report rate and the chord splits
    // (key_rate.h reads them); a timing log replaces them (key_log.h).
    const KeyGaps& gaps() const { return gaps_; }
    KeyGaps& gaps() { return gaps_; }
    uint32_t totalPhantomReleases() const;
    int chatteringKeyCount() const;
    // `nowTicks` decides which held keys are held long.
    KeyTimingRow Row(int keyIndex, int64_t nowTicks) const;

    double TicksToMs(int64_t ticks) const;

private:
    // Gaps from 0 to 199.999 ms, by whole milliseconds: a gap is below a
    // threshold of T ms exactly when its bucket is below T.
    static constexpr int kGapBuckets = kMaxChatterThresholdMs;

    struct KeyStats {
        bool down = false;
        bool holdOpen = false;  // the press time below belongs to this hold
        bool released = false;  // lastReleaseTicks is valid
        bool downUnseen = false;  // may be down since before the timing saw it
        uint32_t presses = 0;
        uint32_t repeats = 0;
        uint32_t chatter = 0;   // under the current threshold
        uint32_t phantomReleases = 0;
        uint32_t holds = 0;     // completed holds, all of them
        int64_t pressTicks = 0;
        int64_t lastReleaseTicks = 0;
        uint32_t lastReleaseSystemMs = 0;
        int64_t shortestGapTicks = -1;  // shortest judged gap below 200 ms
        int64_t longestHoldTicks = -1;
        uint32_t gapBuckets[kGapBuckets] = {};
        uint32_t holdTicks[kHoldSamples] = {};  // ring of the latest holds, clamped
    };

    void OnKeyDown(int key, int64_t ticks, uint32_t systemMs);
    void OnKeyUp(int key, int64_t ticks, uint32_t systemMs);
    // The gap a press is judged on: the counter's, or longer where the
    // system stamps show it was.
    int64_t JudgedGapTicks(const KeyStats& k, int64_t ticks, uint32_t systemMs) const;
    void Release(int key);  // no longer held
    void RecountChatter(KeyStats& k) const;

    int64_t frequency_;
    int64_t gapLimitTicks_;  // 200 ms in ticks: longer gaps are never chatter
    int thresholdMs_ = kDefaultChatterThresholdMs;
    KeyStats keys_[kTimedKeyCount];
    KeySet held_;
    int heldNow_ = 0;
    int mostHeld_ = 0;
    KeySet mostHeldKeys_;
    uint64_t ignoredEvents_ = 0;
    uint64_t hookReinstalls_ = 0;
    uint64_t eventsMissedByHook_ = 0;
    KeyGaps gaps_;
};

}  // namespace keyboard_tester
