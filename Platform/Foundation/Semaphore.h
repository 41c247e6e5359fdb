#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

/// A counting semaphore: signal() adds one, wait() takes one, waiting while there is none.
/// Shared by the threads that use it (owned by whoever outlives them). Not for the render
/// thread: wait() blocks and signal() takes a lock.
class PLATFORM_API Semaphore {
public:
    explicit Semaphore(std::int64_t initialCount = 0) noexcept : _count(initialCount) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    /// Adds one and wakes one waiter. Any thread; never waits for long.
    void signal();
    /// Takes one, blocking until there is one.
    void wait();
    /// Takes one if it comes within `timeout` (real time); false when the time ran out.
    bool waitFor(Duration timeout);

private:
    std::mutex _lock;
    std::condition_variable _available;
    std::int64_t _count;
};

}  // namespace platform
