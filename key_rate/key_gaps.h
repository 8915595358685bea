// The key presses, as the keyboard hook records them, for reading how the
// keyboard reports: its polling rate (or the interval it reports on) and
// whether it splits chords over reports. Of each press only its time, how
// many other keys were down and whether it is of the key pressed before are
// kept, in a ring of the latest kPressRing presses: never which key it was,
// so neither the text typed nor the order of keys can be told from it.
// Everything is fixed in size; recording a press is a few compares and
// stores. Portable, no platform headers.
//
// The hook's own time. A key event that comes while the hook is still busy
// with the one before (drawing the key, setting the status line, starting
// its sound) waits for it, and the counter read at its entry is then the
// previous call's end, not the event's arrival. The hook therefore tells
// each call's entry (OnCall) and its end (OnExit): a call that begins within
// kQueuedUs of the last one's end waited for it. Its press is kept at the
// entry of the last call that did not wait (it came no earlier: events are
// handed over in order), with the wait as its uncertainty, so that every
// kept time is that of an event as it came and the gaps between them stay
// whole polls whatever the hook costs.
#pragma once

#include <cstdint>

namespace keyboard_tester {

// Gaps shorter than this may be two events of one report, or of reports the
// system handed over together; they fit every period and tell none.
inline constexpr int kRateGapMinUs = 2000;
// Gaps longer than this are left out of the rate: the keyboard's clock and
// the counter drift apart by tens of parts per million, tens of
// microseconds over a second.
inline constexpr int kRateGapMaxUs = 500000;
// Presses closer than this to the one before, while another key is down,
// form a chord (4 polls at 125 Hz).
inline constexpr int kChordWindowUs = 32000;
// KBDLLHOOKSTRUCT.time moves in steps of the timer tick (15.6 ms by default).
// A counter gap that differs from the stamps' by more than a step and a
// millisecond means the system held the event back: the gap is not the
// keyboard's.
inline constexpr int kHeldBackMs = 17;
// A hook call that begins this soon after the last one ended waited for it.
// The system passes a queued event on within microseconds; one that truly
// came in that instant only loses the exactness of its own time.
inline constexpr int kQueuedUs = 50;
// The presses kept: the latest, 16 bytes each. More than a reading needs
// (a few hundred gaps) and more than a timing log of a long test holds.
inline constexpr int kPressRing = 4096;

// PressStamp::flags
inline constexpr uint8_t kPressSameKey = 1;   // of the key pressed before
inline constexpr uint8_t kPressHeldBack = 2;  // the system held it back: its gap is not the keyboard's
inline constexpr uint8_t kPressAfterBreak = 4;  // the press before is lost, or more than 0.5 s away

struct PressStamp {
    int64_t ticks = 0;     // when it came (for a press that waited: no later than this)
    uint16_t waitUs = 0;   // it waited for the hook: it came within this after `ticks`
    uint8_t held = 0;      // other keys down at the press, up to 255
    uint8_t flags = 0;
};

class KeyGaps {
public:
    explicit KeyGaps(int64_t frequency = 1000) { SetFrequency(frequency); }

    // `frequency`: counter ticks per second (> 0).
    void SetFrequency(int64_t frequency);
    int64_t frequency() const { return frequency_; }
    void Reset();

    // Every hook call, at its entry (before the event is looked at), and at
    // its end: bookkeeping only.
    void OnCall(int64_t entryTicks) {
        callTicks_ = entryTicks;
        queued_ = haveExit_ && entryTicks >= lastExit_ && entryTicks - lastExit_ < queuedTicks_;
        if (!queued_) anchorTicks_ = entryTicks;
    }
    void OnExit(int64_t exitTicks) {
        lastExit_ = exitTicks;
        haveExit_ = true;
    }

    // One press of key `key` (not an auto-repeat, not injected) at counter
    // `ticks` (the entry of its call), with the system's stamp `systemMs` (0
    // when there is none) and `held` other keys down.
    void OnPress(int key, int64_t ticks, uint32_t systemMs, int held = 0) {
        PressStamp s;
        s.ticks = ticks;
        if (queued_ && callTicks_ == ticks && anchorTicks_ <= ticks) {
            s.ticks = anchorTicks_;
            const int64_t wait = (ticks - anchorTicks_) * 1000000 / frequency_;
            s.waitUs = static_cast<uint16_t>(wait < 65535 ? wait : 65535);
        }
        s.held = static_cast<uint8_t>(held < 0 ? 0 : held > 255 ? 255 : held);
        if (!havePress_ || s.ticks < lastTicks_ || s.ticks - lastTicks_ > maxGapTicks_) {
            s.flags |= kPressAfterBreak;
        } else if (key == lastKey_) {
            s.flags |= kPressSameKey;
        }
        if (havePress_ && systemMs != 0 && lastSystemMs_ != 0 && (s.flags & kPressAfterBreak) == 0) {
            const int32_t stampMs = static_cast<int32_t>(systemMs - lastSystemMs_);
            const int64_t counterMs = (s.ticks - lastTicks_) * 1000 / frequency_;
            if (stampMs - counterMs > kHeldBackMs || counterMs - stampMs > kHeldBackMs) {
                s.flags |= kPressHeldBack;
                ++heldBack_;
            }
        }
        havePress_ = true;
        lastKey_ = key;
        lastTicks_ = s.ticks;
        lastSystemMs_ = systemMs;
        ring_[presses_ % kPressRing] = s;
        ++presses_;
    }

    // --- reading (outside the hook)
    // Presses seen so far: a window reads again only when this has changed.
    uint32_t recorded() const { return presses_; }
    uint32_t heldBack() const { return heldBack_; }
    // The presses kept, oldest first: at most kPressRing. The first kept
    // press after the ring has wrapped is marked kPressAfterBreak.
    int stampCount() const { return static_cast<int>(presses_ < kPressRing ? presses_ : kPressRing); }
    PressStamp Stamp(int i) const;

private:
    int64_t frequency_ = 1000;
    int64_t maxGapTicks_ = 0;  // kRateGapMaxUs in ticks
    int64_t queuedTicks_ = 0;  // kQueuedUs in ticks
    int64_t callTicks_ = 0;
    int64_t anchorTicks_ = 0;
    int64_t lastExit_ = 0;
    bool haveExit_ = false;
    bool queued_ = false;
    bool havePress_ = false;
    int lastKey_ = -1;
    int64_t lastTicks_ = 0;
    uint32_t lastSystemMs_ = 0;
    uint32_t presses_ = 0;
    uint32_t heldBack_ = 0;
    PressStamp ring_[kPressRing] = {};
};

}  // namespace keyboard_tester
