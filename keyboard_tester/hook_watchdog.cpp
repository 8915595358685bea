#include "hook_watchdog.h"

namespace keyboard_tester {

namespace {

// The millisecond clock wraps after 49.7 days: stamps are compared by their
// difference.
bool NotBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

// Whether `ms` lies in [first - before, last + after].
bool Within(uint32_t ms, uint32_t first, uint32_t last, uint32_t before, uint32_t after) {
    return NotBefore(ms, first - before) && NotBefore(last + after, ms);
}

// Widens [first, last] to take `ms`; `count` is how many it holds now.
void Widen(uint16_t count, uint32_t ms, uint32_t& first, uint32_t& last) {
    if (count == 0) {
        first = last = ms;
        return;
    }
    if (!NotBefore(ms, first)) first = ms;
    if (NotBefore(ms, last)) last = ms;
}

void Add(uint16_t& count) {
    if (count != UINT16_MAX) ++count;
}

}  // namespace

HookWatchdog::HookWatchdog(int64_t frequency) : frequency_(frequency > 0 ? frequency : 1000) {}

void HookWatchdog::Clear() {
    for (Slot& s : slots_) s = Slot{};
    waiting_ = 0;
}

void HookWatchdog::OnHookInstalled(uint32_t nowMs) {
    Clear();
    armed_ = true;
    installedMs_ = reinstalledMs_ = nowMs;
}

void HookWatchdog::OnHookRemoved() {
    Clear();
    armed_ = false;
}

void HookWatchdog::OnHookCall(uint32_t vk, bool keyUp, uint32_t eventMs) {
    if (!armed_) return;
    Slot& s = slots_[SlotOf(vk, keyUp)];
    // Raw input came first (under Wine it may): this call is its key's.
    if (s.raw > 0 && Within(eventMs, s.rawFirstMs, s.rawLastMs, kRawAfterHookMs, kSameEventMs)) {
        --s.raw;
        --waiting_;
        return;
    }
    Widen(s.hook, eventMs, s.hookFirstMs, s.hookLastMs);
    Add(s.hook);
}

void HookWatchdog::OnRawKey(uint32_t vk, bool keyUp, uint32_t eventMs, int64_t ticks) {
    // Before the hook was installed its keys were not the hook's to see.
    if (!armed_ || !NotBefore(eventMs, installedMs_)) return;
    Slot& s = slots_[SlotOf(vk, keyUp)];
    if (s.hook > 0) {
        if (Within(eventMs, s.hookFirstMs, s.hookLastMs, kSameEventMs, kRawAfterHookMs)) {
            --s.hook;
            return;
        }
        // A key newer than every hook call kept here: those calls were of
        // keys that never reach raw input (swallowed by the hook, on
        // Windows), and must not stand for this one.
        if (NotBefore(eventMs, s.hookLastMs)) s.hook = 0;
    }
    Widen(s.raw, eventMs, s.rawFirstMs, s.rawLastMs);
    if (s.raw != UINT16_MAX) {
        ++s.raw;
        ++waiting_;
    }
    // Several keys of one slot wait from the last of them: a late one is
    // found later, never one in time too early.
    s.rawReadTicks = ticks;
}

HookWatchdog::Overdue HookWatchdog::TakeOverdue(int64_t ticks) {
    Overdue found;
    if (waiting_ == 0) return found;
    const int64_t wait = frequency_ * kWaitForHookMs / 1000;
    for (Slot& s : slots_) {
        if (s.raw == 0 || ticks - s.rawReadTicks <= wait) continue;
        found.missed += s.raw;
        if (NotBefore(s.rawLastMs, reinstalledMs_)) found.hookLost = true;
        waiting_ -= s.raw;
        s.raw = 0;
    }
    return found;
}

uint32_t HookWatchdog::RawKeyVk(uint32_t vkey, uint32_t makeCode, bool e0) {
    constexpr uint32_t kShift = 0x10, kControl = 0x11, kMenu = 0x12;
    constexpr uint32_t kRightShiftScan = 0x36;
    switch (vkey) {
        case kShift:
            return makeCode == kRightShiftScan ? 0xA1 : 0xA0;  // VK_RSHIFT, VK_LSHIFT
        case kControl:
            return e0 ? 0xA3 : 0xA2;  // VK_RCONTROL, VK_LCONTROL
        case kMenu:
            return e0 ? 0xA5 : 0xA4;  // VK_RMENU, VK_LMENU
        default:
            return vkey & 0xFFu;
    }
}

}  // namespace keyboard_tester
