#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"

#include <atomic>
#include <cstdint>

namespace platform::rt {

/// How a thread other than the render thread waits for the render thread to let go: a few
/// spins, then yields, then short sleeps, so a long hold (a feeder decoding under the lock)
/// does not keep a core busy. Never on the render thread.
class PLATFORM_API YieldingBackoff {
public:
    void pause() noexcept;

private:
    std::uint32_t _rounds = 0;
};

/// A lock the render thread only tries and other threads take by polling (YieldingBackoff):
/// nobody ever sleeps in the kernel on it, so releasing it never has a sleeper to wake. A
/// std::mutex that the render thread releases while another thread waits costs the render
/// thread a system call (the futex wake). Holders keep it briefly. Satisfies Lockable, for
/// std::lock_guard and std::unique_lock. Owned by the object whose data it guards.
class PLATFORM_API YieldingLock {
public:
    YieldingLock() noexcept = default;
    YieldingLock(const YieldingLock&) = delete;
    YieldingLock& operator=(const YieldingLock&) = delete;

    /// Any thread; wait-free.
    QB_REALTIME bool try_lock() noexcept
    {
        return !_locked.load(std::memory_order_relaxed) && !_locked.exchange(true, std::memory_order_acquire);
    }
    /// Polls until the lock is free. Never on the render thread.
    void lock() noexcept;
    /// Any thread; wait-free, and never a system call.
    QB_REALTIME void unlock() noexcept { _locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> _locked{false};
};

}  // namespace platform::rt
