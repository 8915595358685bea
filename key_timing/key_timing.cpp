/*
 * Turns key presses and releases into per-key statistics kept in fixed arrays. A release stores
 * its counter ticks and system stamp, and the key's next press is judged against them and filed in
 * a one-millisecond gap bucket. The held set, the held count and each key's down flag describe the
 * same state and change together. Because gaps stay in buckets, a new threshold recounts chatter
 * without the events, and a row's figures are worked out only when it is read.
 */
#include "key_timing.h"

#include <algorithm>

namespace keyboard_tester {

namespace {

// A zero or negative frequency becomes 1000, one tick per millisecond, so the divisions by it
// cannot divide by zero.
int64_t SafeFrequency(int64_t frequency) { return frequency > 0 ? frequency : 1000; }

}  // namespace

KeyTiming::KeyTiming(int64_t frequency)
    : frequency_(SafeFrequency(frequency)),
      gapLimitTicks_(frequency_ * kMaxChatterThresholdMs / 1000),
      gaps_(frequency_) {}

// Ticks already stored are not rescaled and would be read at the new rate, so this belongs before
// the first event or beside a Reset.
void KeyTiming::SetFrequency(int64_t frequency) {
    frequency_ = SafeFrequency(frequency);
    gapLimitTicks_ = frequency_ * kMaxChatterThresholdMs / 1000;
    gaps_.SetFrequency(frequency_);
}

int64_t KeyTiming::JudgedGapTicks(const KeyStats& k, int64_t ticks, uint32_t systemMs) const {
    const int64_t gap = ticks - k.lastReleaseTicks;
    // The stamps' difference is taken unsigned, as they wrap after 49.7
    // days; a press stamped no later than its release says nothing.
    const int32_t stampGapMs = static_cast<int32_t>(systemMs - k.lastReleaseSystemMs);
    if (stampGapMs <= kSystemStampStepMs) return gap;
    // At 10,000,000 ticks per second, stamps 94 ms apart allow at least 78 ms, or 780,000 ticks. A
    // counter gap of 5 ms is then judged as 78 ms, which is no chatter at a threshold of 30.
    const int64_t leastTicks = (int64_t{stampGapMs} - kSystemStampStepMs) * frequency_ / 1000;
    return std::max(gap, leastTicks);
}

void KeyTiming::OnKeyDown(int key, int64_t ticks, uint32_t systemMs) {
    KeyStats& k = keys_[key];
    k.downUnseen = false;
    if (k.down) {
        // Auto-repeat: the key was down already.
        ++k.repeats;
        return;
    }
    k.down = true;
    k.holdOpen = true;
    k.pressTicks = ticks;
    ++k.presses;
    // Passed before this press is counted, so the held count covers only the other keys.
    gaps_.OnPress(key, ticks, systemMs, heldNow_);
    if (k.released) {
        const int64_t gap = JudgedGapTicks(k, ticks, systemMs);
        // Only gaps below 200 ms can ever be chatter; the division is done
        // for those alone.
        if (gap >= 0 && gap < gapLimitTicks_) {
            // The limit above keeps the bucket within 0..199. At 10,000,000 ticks per second,
            // 299,999 ticks fall in bucket 29 and count as chatter at threshold 30; 300,000 fall
            // in bucket 30 and do not.
            const int64_t bucket = gap * 1000 / frequency_;
            ++k.gapBuckets[bucket];
            if (bucket < thresholdMs_) ++k.chatter;
            if (k.shortestGapTicks < 0 || gap < k.shortestGapTicks) k.shortestGapTicks = gap;
        }
    }
    held_.Set(key);
    // Only a new high replaces the set, so on a tie the first combination to reach it stays.
    if (++heldNow_ > mostHeld_) {
        mostHeld_ = heldNow_;
        mostHeldKeys_ = held_;
    }
}

// The key must be down, or the count would fall out of step with the held set.
void KeyTiming::Release(int key) {
    KeyStats& k = keys_[key];
    k.down = false;
    held_.Clear(key);
    --heldNow_;
}

void KeyTiming::OnKeyUp(int key, int64_t ticks, uint32_t systemMs) {
    KeyStats& k = keys_[key];
    const bool downUnseen = k.downUnseen;
    k.downUnseen = false;
    if (!k.down && keymap::SendsOnlyRelease(key)) {
        // The KR keys' release is their whole keystroke: a press without a
        // hold, and no phantom.
        ++k.presses;
        return;
    }
    if (!k.down && !downUnseen) {
        ++k.phantomReleases;
        return;
    }
    // Stored even when the press went unseen, so the next press still has a gap to be judged on.
    k.released = true;
    k.lastReleaseTicks = ticks;
    k.lastReleaseSystemMs = systemMs;
    if (!k.down) return;  // pressed before the timing saw it: no hold to take
    Release(key);
    // A reset that kept the key held has cleared its press time, so no hold length can be taken.
    if (!k.holdOpen) return;
    k.holdOpen = false;
    const int64_t hold = std::max<int64_t>(0, ticks - k.pressTicks);
    if (hold > k.longestHoldTicks) k.longestHoldTicks = hold;
    // The 513th hold overwrites slot 0, leaving the latest 512.
    k.holdTicks[k.holds % kHoldSamples] = static_cast<uint32_t>(std::min<int64_t>(hold, UINT32_MAX));
    ++k.holds;
}

void KeyTiming::MarkDownUnseen(const KeySet& keys) {
    for (int key = 0; key < kTimedKeyCount; ++key) {
        if (keys.Has(key) && !keys_[key].down) keys_[key].downUnseen = true;
    }
}

void KeyTiming::Reset(bool keepHeld) {
    for (int key = 0; key < kTimedKeyCount; ++key) {
        KeyStats& k = keys_[key];
        const bool down = keepHeld && k.down;
        const bool downUnseen = keepHeld && k.downUnseen;
        k = KeyStats{};
        k.down = down;
        k.downUnseen = downUnseen;
    }
    if (!keepHeld) held_ = KeySet{};
    // Counted again from the rebuilt flags, so the new maximum starts at the keys still held.
    // Threshold and frequency survive the reset.
    heldNow_ = 0;
    for (int key = 0; key < kTimedKeyCount; ++key) heldNow_ += keys_[key].down ? 1 : 0;
    mostHeld_ = heldNow_;
    mostHeldKeys_ = held_;
    ignoredEvents_ = 0;
    hookReinstalls_ = eventsMissedByHook_ = 0;
    gaps_.Reset();
}

void KeyTiming::RecountChatter(KeyStats& k) const {
    k.chatter = 0;
    for (int bucket = 0; bucket < thresholdMs_; ++bucket) k.chatter += k.gapBuckets[bucket];
}

void KeyTiming::SetThresholdMs(int ms) {
    thresholdMs_ = std::clamp(ms, kMinChatterThresholdMs, kMaxChatterThresholdMs);
    for (KeyStats& k : keys_) RecountChatter(k);
}

bool KeyTiming::Tested(int keyIndex) const {
    return keyIndex >= 0 && keyIndex < kTimedKeyCount && keys_[keyIndex].presses != 0;
}

uint32_t KeyTiming::totalPhantomReleases() const {
    uint32_t total = 0;
    for (const KeyStats& k : keys_) total += k.phantomReleases;
    return total;
}

int KeyTiming::chatteringKeyCount() const {
    int count = 0;
    for (const KeyStats& k : keys_) count += k.chatter != 0 ? 1 : 0;
    return count;
}

double KeyTiming::TicksToMs(int64_t ticks) const {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency_);
}

KeyTimingRow KeyTiming::Row(int keyIndex, int64_t nowTicks) const {
    KeyTimingRow row;
    row.key = keyIndex;
    if (keyIndex < 0 || keyIndex >= kTimedKeyCount) return row;
    const KeyStats& k = keys_[keyIndex];
    row.presses = k.presses;
    row.repeats = k.repeats;
    row.chatter = k.chatter;
    row.phantomReleases = k.phantomReleases;
    // The shortest gap of all is a chatter gap whenever any press chattered.
    if (k.chatter != 0) row.shortestChatterGapMs = TicksToMs(k.shortestGapTicks);
    if (k.longestHoldTicks >= 0) row.longestHoldMs = TicksToMs(k.longestHoldTicks);
    const uint32_t samples = std::min<uint32_t>(k.holds, kHoldSamples);
    if (samples != 0) {
        uint32_t sorted[kHoldSamples];
        // Sorted in a copy, as the ring must keep its order for the next overwrite.
        std::copy(k.holdTicks, k.holdTicks + samples, sorted);
        std::sort(sorted, sorted + samples);
        const double middle = static_cast<double>(sorted[samples / 2]);
        // Holds of 80, 90, 100 and 120 ticks give (90 + 100) / 2 = 95.
        const double median =
            samples % 2 != 0 ? middle : (static_cast<double>(sorted[samples / 2 - 1]) + middle) / 2.0;
        row.medianHoldMs = median * 1000.0 / static_cast<double>(frequency_);
    }
    row.heldNow = k.down;
    row.heldLong = k.down && k.holdOpen && TicksToMs(nowTicks - k.pressTicks) > kLongHoldMs;
    return row;
}

}  // namespace keyboard_tester
