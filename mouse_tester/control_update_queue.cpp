/*
 * Passes window updates from one producer thread to one consumer thread through a ring without
 * locks. The producer's calls each become an Update that Push stores and publishes by advancing
 * head_; Apply takes everything between tail_ and head_, replays it on the window and the trace,
 * then advances tail_ to give the slots back. Both counters run freely through 32 bits and are
 * masked only to index the ring. This holds only while one thread pushes and one other applies.
 */
#include "control_update_queue.h"

#include <array>

namespace mouse_tester {

// A power of two lets kMask replace a modulo, and keeps slot numbers continuous when the counters
// wrap at 2^32.
static_assert((ControlUpdateQueue::kCapacity & (ControlUpdateQueue::kCapacity - 1)) == 0);
// With 8 buttons a poll makes at most 1 + 6 + 5 + 32 = 44 updates, so 704 slots are the least
// accepted.
static_assert(ControlUpdateQueue::kCapacity >= 16 * ControlUpdateQueue::kUpdatesPerPollAtMost);

namespace {
constexpr uint32_t kMask = ControlUpdateQueue::kCapacity - 1;
constexpr uint32_t kNone = UINT32_MAX;
}  // namespace

ControlUpdateQueue::ControlUpdateQueue(MouseControls& window, TraceCanvas& trace)
    : window_(window), trace_(trace), ring_(std::make_unique<Update[]>(kCapacity)) {}

void ControlUpdateQueue::Push(const Update& update) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    // Unsigned subtraction stays right across the wrap: head 2 and tail 0xFFFFFFFE give 4 in use.
    // The acquire pairs with the release in Apply, so a slot is not overwritten while it is still
    // being read.
    if (head - tail_.load(std::memory_order_acquire) == kCapacity) {
        // On a full ring the new update is dropped and counted; those already queued stay intact.
        lost_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ring_[head & kMask] = update;
    head_.store(head + 1, std::memory_order_release);  // publishes the slot
}

bool ControlUpdateQueue::HasRoomForPoll() const {
    const uint32_t used = head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire);
    // The consumer can only free slots, so a true answer holds until the producer itself pushes.
    return kCapacity - used >= kUpdatesPerPollAtMost + 1;
}

void ControlUpdateQueue::SetText(int id, const char* text) {
    Update update{Kind::kText, id, 0, 0, 0, {}};
    // The {} above zeroes the text, and the loop stops one short of the end, so a longer text is
    // cut to 15 characters and still terminated.
    for (uint32_t i = 0; i + 1 < kTextSize && text[i] != '\0'; ++i) update.text[i] = text[i];
    Push(update);
}

// The message is delivered later, so its real answer is not available, and a pointer in lParam
// would have to stay valid until Apply.
intptr_t ControlUpdateQueue::Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Push(Update{Kind::kMessage, id, message, wParam, lParam, {}});
    return 0;
}

void ControlUpdateQueue::SetVisibleStyle(int id, bool visible) {
    Push(Update{Kind::kStyle, id, 0, visible ? 1u : 0u, 0, {}});
}

void ControlUpdateQueue::Invalidate(int id) { Push(Update{Kind::kInvalidate, id, 0, 0, 0, {}}); }

void ControlUpdateQueue::Open() { Push(Update{Kind::kOpen, 0, 0, 0, 0, {}}); }

// The point travels in wParam and lParam.
void ControlUpdateQueue::MoveTo(int32_t x, int32_t y) {
    // Going through uint32_t keeps a negative x intact: -5 travels as 0xFFFFFFFB and Apply casts
    // it back to -5.
    Push(Update{Kind::kMoveTo, 0, 0, static_cast<uintptr_t>(static_cast<uint32_t>(x)), y, {}});
}

void ControlUpdateQueue::LineTo(int32_t x, int32_t y) {
    Push(Update{Kind::kLineTo, 0, 0, static_cast<uintptr_t>(static_cast<uint32_t>(x)), y, {}});
}

void ControlUpdateQueue::Close() { Push(Update{Kind::kClose, 0, 0, 0, 0, {}}); }

// Works in two passes over one snapshot: the first finds the last text of each control, the second
// carries the updates out in order.
uint32_t ControlUpdateQueue::Apply() {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    // Updates pushed after this load wait for the next call, so both passes see the same range.
    const uint32_t head = head_.load(std::memory_order_acquire);  // the slots up to here are filled
    // The last text of each control among the updates taken now.
    std::array<uint32_t, kTextIds> lastText;
    lastText.fill(kNone);
    for (uint32_t i = tail; i != head; ++i) {
        const Update& u = ring_[i & kMask];
        if (u.kind == Kind::kText && u.id >= kFirstTextId && u.id < kFirstTextId + kTextIds) {
            // Later entries overwrite earlier ones: texts "3", "7" and "9" for one control leave
            // the index of "9", the only one set below.
            lastText[static_cast<size_t>(u.id - kFirstTextId)] = i;
        }
    }
    for (uint32_t i = tail; i != head; ++i) {
        const Update& u = ring_[i & kMask];
        switch (u.kind) {
            case Kind::kText: {
                // A text whose id lies outside 1000..1063 has no entry in lastText and is always
                // set.
                const bool coalesced = u.id >= kFirstTextId && u.id < kFirstTextId + kTextIds;
                if (!coalesced || lastText[static_cast<size_t>(u.id - kFirstTextId)] == i) {
                    window_.SetText(u.id, u.text);
                }
                break;
            }
            case Kind::kMessage:
                window_.Send(u.id, u.message, u.wParam, u.lParam);
                break;
            case Kind::kStyle:
                window_.SetVisibleStyle(u.id, u.wParam != 0);
                break;
            case Kind::kInvalidate:
                window_.Invalidate(u.id);
                break;
            case Kind::kOpen:
                trace_.Open();
                break;
            case Kind::kMoveTo:
                // The pen is a member because a trace may continue over several calls of Apply.
                penX_ = static_cast<int32_t>(static_cast<uint32_t>(u.wParam));
                penY_ = static_cast<int32_t>(u.lParam);
                trace_.MoveTo(penX_, penY_);
                break;
            case Kind::kLineTo: {
                const auto x = static_cast<int32_t>(static_cast<uint32_t>(u.wParam));
                const auto y = static_cast<int32_t>(u.lParam);
                if (x == penX_ && y == penY_) break;  // no length: nothing to draw
                trace_.LineTo(x, y);
                penX_ = x;
                penY_ = y;
                break;
            }
            case Kind::kClose:
                trace_.Close();
                break;
        }
    }
    // Must follow the last use of a slot, since SetText is handed a pointer into the ring.
    tail_.store(head, std::memory_order_release);  // the producer may fill these slots again
    return head - tail;
}

}  // namespace mouse_tester
