// The gaps between key presses, as the keyboard hook records them, for
// reading how the keyboard reports: its polling rate and whether it splits
// chords over reports. Only gaps are kept, never which key was pressed nor
// in what order keys came: a histogram of the gaps modulo 8 ms, a histogram
// of the short gaps and a ring of the gaps inside chords. Everything is
// fixed in size; recording a press is a few compares, one multiply, one
// 32-bit division and a few stores. Portable, no platform headers.
//
// A press counts when it follows the press of another key: a key pressed
// twice in a row says more about the hand (or the switch's chatter) than
// about the keyboard's reports. Key-ups are left out: in rolled typing a
// release shares a report with the next press, and the zero gap would read
// as a chord.
#pragma once

#include <cstdint>

namespace keyboard_tester {

// Every polling rate Taplore names (125 Hz ... 8 kHz) has a period that
// divides 8 ms, so a gap modulo 8 ms tells how it fits each of them.
inline constexpr int kGapFoldUs = 8000;
// Gaps shorter than this may be two events of one report, or of reports the
// system handed over together; they fit every period and tell none.
inline constexpr int kRateGapMinUs = 2000;
// Gaps longer than this are left out of the rate: the keyboard's clock and
// the counter drift apart by tens of parts per million, a few microseconds
// over half a second.
inline constexpr int kRateGapMaxUs = 500000;
// The short gaps' histogram: 0 to 20 ms in 10 us bins.
inline constexpr int kShortGapBinUs = 10;
inline constexpr int kShortGapBins = 2000;
// Presses closer than this to the one before form a chord (4 polls at
// 125 Hz); the reading cuts chords finer once it knows the rate.
inline constexpr int kChordWindowUs = 32000;
inline constexpr int kChordMaxPresses = 8;
inline constexpr int kChordRingSize = 1024;
// KBDLLHOOKSTRUCT.time moves in steps of the timer tick (15.6 ms by default).
// A counter gap that differs from the stamps' by more than a step and a
// millisecond means the system held the event back: the gap is not the
// keyboard's.
inline constexpr int kHeldBackMs = 17;

// One chord: its presses and the gaps between them, in microseconds.
struct ChordGaps {
    uint16_t presses = 0;
    uint16_t gapsUs[kChordMaxPresses - 1] = {};
};

class KeyGaps {
public:
    explicit KeyGaps(int64_t frequency = 1000) { SetFrequency(frequency); }

    // `frequency`: counter ticks per second (> 0).
    void SetFrequency(int64_t frequency);
    void Reset();

    // One press of key `key` (not an auto-repeat, not injected) at counter
    // `ticks`, with the system's stamp `systemMs` (0 when there is none).
    void OnPress(int key, int64_t ticks, uint32_t systemMs) {
        const bool follows = havePress_ && key != lastKey_;
        const int64_t gapTicks = ticks - lastTicks_;
        const uint32_t lastSystemMs = lastSystemMs_;
        havePress_ = true;
        lastKey_ = key;
        lastTicks_ = ticks;
        lastSystemMs_ = systemMs;
        if (!follows || gapTicks < 0 || gapTicks >= maxGapTicks_) {
            CloseChord();
            return;
        }
        ++recorded_;
        const uint32_t us = static_cast<uint32_t>((static_cast<uint64_t>(gapTicks) * usScale_) >> 32);
        if (systemMs != 0 && lastSystemMs != 0) {
            const int32_t stampMs = static_cast<int32_t>(systemMs - lastSystemMs);
            const int32_t counterMs = static_cast<int32_t>(us / 1000);
            if (stampMs - counterMs > kHeldBackMs || counterMs - stampMs > kHeldBackMs) {
                ++heldBack_;
                CloseChord();
                return;
            }
        }
        if (us < kShortGapBinUs * kShortGapBins) ++shortGaps_[us / kShortGapBinUs];
        if (us >= kRateGapMinUs) {
            ++folded_[us % kGapFoldUs];
            ++rateGaps_;
        }
        if (us < kChordWindowUs) {
            if (open_.presses == 0) open_.presses = 1;
            open_.gapsUs[open_.presses - 1] = static_cast<uint16_t>(us);
            if (++open_.presses == kChordMaxPresses) CloseChord();
        } else {
            CloseChord();
        }
    }

    // --- reading (outside the hook)
    // Gaps seen so far, of every length up to kRateGapMaxUs: a window reads
    // the rate again only when this has changed.
    uint32_t recorded() const { return recorded_; }
    uint32_t rateGaps() const { return rateGaps_; }
    uint32_t heldBack() const { return heldBack_; }
    // Gaps from 2 to 500 ms, by their remainder modulo 8 ms (1 us bins).
    const uint32_t* folded() const { return folded_; }
    // Gaps from 0 to 20 ms, in 10 us bins.
    const uint32_t* shortGaps() const { return shortGaps_; }
    // The latest chords, the one still open last; at most kChordRingSize + 1.
    int chordCount() const;
    ChordGaps Chord(int i) const;

private:
    void CloseChord() {
        if (open_.presses >= 2) {
            ring_[chordsClosed_ % kChordRingSize] = open_;
            ++chordsClosed_;
        }
        open_.presses = 0;
    }

    uint64_t usScale_ = 0;     // microseconds per tick, times 2^32
    int64_t maxGapTicks_ = 0;  // kRateGapMaxUs in ticks
    bool havePress_ = false;
    int lastKey_ = -1;
    int64_t lastTicks_ = 0;
    uint32_t lastSystemMs_ = 0;
    uint32_t recorded_ = 0;
    uint32_t rateGaps_ = 0;
    uint32_t heldBack_ = 0;
    uint32_t chordsClosed_ = 0;
    ChordGaps open_;
    uint32_t folded_[kGapFoldUs] = {};
    uint32_t shortGaps_[kShortGapBins] = {};
    ChordGaps ring_[kChordRingSize] = {};
};

}  // namespace keyboard_tester
