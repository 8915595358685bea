// A single-producer, single-consumer queue of fixed capacity with its slots
// inside it, so that it can live in memory shared by two processes: the
// raw-input reader pushes, the report-rate window pops. Neither side ever
// waits or allocates; a push into a full queue fails and the producer counts
// it lost.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace mouse_tester {

template <class T, size_t Capacity>
class ReportQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "a power of two");
    static_assert(std::atomic<size_t>::is_always_lock_free, "shared between processes");

public:
    // Producer only.
    bool Push(const T& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= Capacity) return false;
        slots_[tail & (Capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only: moves up to `max` items to `out`, oldest first.
    size_t Pop(T* out, size_t max) {
        const size_t head = head_.load(std::memory_order_relaxed);
        const size_t available = tail_.load(std::memory_order_acquire) - head;
        const size_t n = available < max ? available : max;
        for (size_t i = 0; i < n; ++i) out[i] = slots_[(head + i) & (Capacity - 1)];
        head_.store(head + n, std::memory_order_release);
        return n;
    }

    static constexpr size_t capacity() { return Capacity; }

private:
    // Apart, so that the two sides do not share a cache line.
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
    alignas(64) std::array<T, Capacity> slots_{};
};

}  // namespace mouse_tester
