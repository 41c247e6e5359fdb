#pragma once

#include <atomic>
#include <cstdint>

namespace platform {
class Object;

namespace detail {

/// The counts of one object. The block outlives the object while weak references to it
/// exist, so a weak reference can always ask whether the object is still there.
struct ControlBlock {
    explicit ControlBlock(Object* target) noexcept : object(target) {}

    /// Takes a strong reference unless the object has already begun to die.
    bool tryRetain() noexcept
    {
        std::int64_t count = strong.load(std::memory_order_relaxed);
        while (count > 0) {
            if (strong.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
                return true;
        }
        return false;
    }
    void retainWeak() noexcept { weak.fetch_add(1, std::memory_order_relaxed); }
    void releaseWeak() noexcept
    {
        if (weak.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // A new object holds one reference for its maker, so that references taken inside its
    // constructor (an observation, `retained(this)`) cannot free it; `make` adopts that one.
    std::atomic<std::int64_t> strong{1};
    std::atomic<std::int64_t> weak{1};  // one held by the object itself while it lives
    Object* const object;
};

}  // namespace detail
}  // namespace platform
