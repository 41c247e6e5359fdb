#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace platform::rt {

/// A fixed-capacity queue of small plain events from one producing thread to one consuming
/// thread, wait-free on both sides. A full queue refuses the event and counts it as dropped:
/// the producer (typically the render thread) never waits and never allocates. Owned by the
/// object whose events it carries.
template <class T, std::size_t Capacity>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "events are copied bytewise across threads");
    static_assert(Capacity > 0, "a queue holds at least one event");

public:
    SpscQueue() noexcept = default;
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    static constexpr std::size_t capacity() noexcept { return Capacity; }

    /// Appends `event`, or counts it as dropped and answers false when the queue is full.
    /// Producer thread; wait-free.
    QB_REALTIME bool tryPush(const T& event) noexcept
    {
        const std::uint64_t tail = _tail.load(std::memory_order_relaxed);
        if (tail - _head.load(std::memory_order_acquire) >= Capacity) {
            _dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        _slots[tail % Capacity] = event;
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Takes the oldest event into `event`; false (and `event` untouched) when the queue is
    /// empty. Consumer thread; wait-free.
    bool tryPop(T& event) noexcept
    {
        const std::uint64_t head = _head.load(std::memory_order_relaxed);
        if (head == _tail.load(std::memory_order_acquire)) return false;
        event = _slots[head % Capacity];
        _head.store(head + 1, std::memory_order_release);
        return true;
    }

    /// Events refused because the queue was full, since it was made. Any thread.
    std::uint64_t droppedCount() const noexcept { return _dropped.load(std::memory_order_relaxed); }

private:
    // The producer's counters and the consumer's apart, so that their writes do not share a
    // cache line.
    alignas(64) std::atomic<std::uint64_t> _tail{0};
    std::atomic<std::uint64_t> _dropped{0};
    alignas(64) std::atomic<std::uint64_t> _head{0};
    std::array<T, Capacity> _slots{};
};

}  // namespace platform::rt
