// The hook watchdog: raw keyboard input, read beside the low-level hook,
// shows the keys that went past the hook. A key that raw input saw, and that
// no hook call saw within kWaitForHookMs of it, means that the system skipped
// the hook or removed it; the window then reinstalls the hook.
//
// Portable. Keys are matched by the event's own time stamp (the system's
// millisecond clock, which the hook's event and the raw input message both
// carry) and by (virtual-key code, down or up). Only per-key counters are
// kept, never the order of keys. Nothing here allocates.
#pragma once

#include <cstdint>

namespace keyboard_tester {

class HookWatchdog {
public:
    // How long a key that raw input saw may wait for its hook call, from the
    // moment the window read it. Both reach the same thread: the hook call as
    // a sent message, which the thread takes before any posted message, the
    // raw input as a posted WM_INPUT. So once the thread has read a key's raw
    // input, that key's hook call, if the system makes it at all, has come
    // already or comes at the thread's next look at its queue; a hook call
    // the system gave up on (LowLevelHooksTimeout: 200 to 1,000 ms on
    // Windows, 2,000 ms under Wine) is never made later. 500 ms leaves room
    // for a handler that keeps the thread busy after a key (a layout switch
    // reloads a picture, a window opens) on a loaded machine, and still tells
    // the operator within about half a second.
    static constexpr int kWaitForHookMs = 500;
    // The stamps of one key event, from the hook and from raw input. Raw
    // input is posted once the hooks of the chain have answered, so its
    // stamp may come later than the hook's event by the hooks' time (up to
    // the wait above is taken); it never comes earlier than by the clock's
    // step (10 to 16 ms on Windows), for which kSameEventMs leaves room.
    static constexpr uint32_t kSameEventMs = 50;
    static constexpr uint32_t kRawAfterHookMs = kWaitForHookMs;
    // (virtual-key code, down or up).
    static constexpr int kSlots = 256 * 2;

    explicit HookWatchdog(int64_t frequency = 1000);

    // The hook was installed (`nowMs`: the system's millisecond clock then):
    // from now on every key of raw input is judged; keys stamped before it
    // were never the hook's to see.
    void OnHookInstalled(uint32_t nowMs);
    // The hook was removed on purpose (Stop, close): raw input is not judged.
    void OnHookRemoved();
    // The watchdog put the hook back at `nowMs`. The keys still waiting are
    // kept: they went past the hook that was there before.
    void OnHookReinstalled(uint32_t nowMs) { reinstalledMs_ = nowMs; }
    bool armed() const { return armed_; }

    // One hook call of a key event: `vk` and `keyUp` as the hook got them,
    // `eventMs` the event's stamp. Called inside the hook: counters only.
    void OnHookCall(uint32_t vk, bool keyUp, uint32_t eventMs);
    // One key of raw input, `vk` already as the hook names it (RawKeyVk),
    // `eventMs` its message's stamp, `ticks` the counter when it was read.
    void OnRawKey(uint32_t vk, bool keyUp, uint32_t eventMs, int64_t ticks);

    // Keys of raw input whose hook call is overdue at `ticks`, counted as
    // missed and forgotten. `hookLost`: one of them came after the hook was
    // last put in, so the hook in place now is gone or was skipped; keys from
    // before the last reinstall, read late, need no second one.
    struct Overdue {
        int missed = 0;
        bool hookLost = false;
    };
    Overdue TakeOverdue(int64_t ticks);
    // Keys of raw input still waiting for their hook call (the window checks
    // again while any wait).
    int waiting() const { return waiting_; }

    // Raw input names the modifier keys without their side (VK_SHIFT,
    // VK_CONTROL, VK_MENU); the hook names each side. The side comes from
    // the scan code (right Shift 0x36) or the E0 prefix (right Ctrl, right Alt).
    static uint32_t RawKeyVk(uint32_t vkey, uint32_t makeCode, bool e0);

private:
    struct Slot {
        // Raw input keys not yet matched by a hook call: their stamps' range
        // and when the first and the last of them were read.
        uint16_t raw = 0;
        uint32_t rawFirstMs = 0, rawLastMs = 0;
        int64_t rawReadTicks = 0;
        // Hook calls not yet matched by raw input (on Windows a key the hook
        // swallowed never reaches raw input): their stamps' range.
        uint16_t hook = 0;
        uint32_t hookFirstMs = 0, hookLastMs = 0;
    };
    static int SlotOf(uint32_t vk, bool keyUp) { return static_cast<int>((vk & 0xFFu) * 2u + (keyUp ? 1u : 0u)); }
    void Clear();

    int64_t frequency_;
    bool armed_ = false;
    uint32_t installedMs_ = 0;
    uint32_t reinstalledMs_ = 0;  // the hook's latest installation
    int waiting_ = 0;  // sum of the slots' raw counts
    Slot slots_[kSlots];
};

}  // namespace keyboard_tester
