// A preallocated single-producer, single-consumer queue: the raw-input
// reader thread pushes, the window's thread pops. Neither side ever waits or
// allocates; a push into a full queue fails and the producer counts it lost.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace mouse_tester {

template <class T>
class ReportQueue {
public:
    // `capacity` is rounded up to a power of two.
    explicit ReportQueue(size_t capacity) : slots_(RoundUp(capacity)), mask_(slots_.size() - 1) {}

    // Producer only.
    bool Push(const T& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= slots_.size()) return false;
        slots_[tail & mask_] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only: moves up to `max` items to `out`, oldest first.
    size_t Pop(T* out, size_t max) {
        const size_t head = head_.load(std::memory_order_relaxed);
        const size_t available = tail_.load(std::memory_order_acquire) - head;
        const size_t n = available < max ? available : max;
        for (size_t i = 0; i < n; ++i) out[i] = slots_[(head + i) & mask_];
        head_.store(head + n, std::memory_order_release);
        return n;
    }

    size_t capacity() const { return slots_.size(); }

private:
    static size_t RoundUp(size_t n) {
        size_t p = 1;
        while (p < n) p <<= 1;
        return p;
    }

    std::vector<T> slots_;
    size_t mask_;
    // Apart, so that the two threads do not share a cache line.
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace mouse_tester
