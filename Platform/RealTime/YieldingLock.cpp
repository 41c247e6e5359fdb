/*
 * Takes the lock by polling: lock() retries try_lock() and pauses after each failure through a
 * YieldingBackoff of its own, so every wait starts again with the cheap spins.
 */
#include "Platform/RealTime/YieldingLock.h"

#include <chrono>
#include <thread>

namespace platform::rt {

namespace {
constexpr std::uint32_t kSpins = 64;
constexpr std::uint32_t kYields = 1024;
constexpr auto kSleep = std::chrono::microseconds(50);
}  // namespace

void YieldingBackoff::pause() noexcept
{
    if (_rounds < kSpins) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    } else if (_rounds < kSpins + kYields) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(kSleep);
    }
    // Stops at 1088 (64 + 1024), so a very long wait stays in the sleeping stage and the count
    // cannot wrap round to spinning.
    if (_rounds < kSpins + kYields) ++_rounds;
}

void YieldingLock::lock() noexcept
{
    YieldingBackoff backoff;
    while (!try_lock()) backoff.pause();
}

}  // namespace platform::rt
