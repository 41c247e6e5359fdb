#include "Platform/Foundation/Semaphore.h"

namespace platform {

void Semaphore::signal()
{
    // Notifying under the lock: a waiter that wakes may destroy the semaphore at once.
    const std::lock_guard guard(_lock);
    ++_count;
    _available.notify_one();
}

void Semaphore::wait()
{
    std::unique_lock guard(_lock);
    _available.wait(guard, [this] { return _count > 0; });
    --_count;
}

bool Semaphore::waitFor(Duration timeout)
{
    std::unique_lock guard(_lock);
    if (!_available.wait_for(guard, timeout, [this] { return _count > 0; })) return false;
    --_count;
    return true;
}

}  // namespace platform
