/*
 * Takes the place of pthread_mutex_lock, tallies the calls made on audio threads and forwards
 * every call to the real function. A counter only remembers the shared total at its construction
 * and reports the difference, so counters whose lifetimes overlap count the same locks.
 */
#include "Support/BlockingLockCounter.h"

#include "Platform/RealTime/AudioThreadScope.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<std::uint64_t> g_audioThreadLocks{0};

using LockFunction = int (*)(pthread_mutex_t*);

LockFunction realLock() noexcept
{
    // RTLD_NEXT skips the definition below; finding that one instead would make it call itself
    // forever.
    static const auto function = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return function;
}

}  // namespace

// Defined in the executable, so the libraries' calls come here first.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (platform::rt::isAudioThread()) g_audioThreadLocks.fetch_add(1, std::memory_order_relaxed);
    return realLock()(mutex);
}

namespace qbtest {

BlockingLockCounter::BlockingLockCounter() noexcept : _start(total()) {}

std::uint64_t BlockingLockCounter::count() const noexcept { return total() - _start; }

std::uint64_t BlockingLockCounter::total() noexcept { return g_audioThreadLocks.load(std::memory_order_relaxed); }

}  // namespace qbtest
