/*
 * Passes the sizes of allocations to one process-wide watcher function in sanitizer builds; in
 * others the calls do nothing. Sizes come in from the sanitizer's hook and from requested(), and
 * both go through noteAllocation. LargestAllocation uses this: it resets a shared maximum,
 * installs noteLargest as the watcher and takes it out again when it dies.
 */
#include "Support/AllocationWatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QBTEST_SEES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QBTEST_SEES_ALLOCATIONS 1
#endif
#endif

#ifdef QBTEST_SEES_ALLOCATIONS
// The sanitizers' allocators call these after every allocation and free of the program.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace qbtest {

namespace {

std::atomic<AllocationWatch::Watcher> g_watcher{nullptr};
std::atomic<std::size_t> g_largest{0};

[[maybe_unused]] void noteAllocation(const volatile void*, std::size_t bytes)
{
    // Read once into a local, so a watcher cleared by another thread between the test and the call
    // can't lead to a call through null.
    if (const AllocationWatch::Watcher watcher = g_watcher.load(std::memory_order_acquire)) watcher(bytes);
}

void noteLargest(std::size_t bytes)
{
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads `largest`, so the loop gives up once another thread has stored as
    // much: a request of 200 stops when 300 got in first.
    while (bytes > largest && !g_largest.compare_exchange_weak(largest, bytes, std::memory_order_relaxed)) {
    }
}

}  // namespace

bool AllocationWatch::seesAllocations() noexcept
{
#ifdef QBTEST_SEES_ALLOCATIONS
    return true;
#else
    return false;
#endif
}

void AllocationWatch::watch(Watcher watcher) noexcept
{
#ifdef QBTEST_SEES_ALLOCATIONS
    // The sanitizers keep a handful of hooks, never to be removed: one is installed, once.
    static std::once_flag installed;
    std::call_once(installed, [] { __sanitizer_install_malloc_and_free_hooks(noteAllocation, nullptr); });
    g_watcher.store(watcher, std::memory_order_release);
#else
    (void)watcher;
#endif
}

void AllocationWatch::requested(std::size_t bytes) noexcept
{
#ifdef QBTEST_SEES_ALLOCATIONS
    noteAllocation(nullptr, bytes);
#else
    (void)bytes;
#endif
}

LargestAllocation::LargestAllocation() noexcept
{
    // Reset before the watcher goes in; the other way round would wipe a size just noted.
    g_largest.store(0, std::memory_order_relaxed);
    AllocationWatch::watch(noteLargest);
}

LargestAllocation::~LargestAllocation() { AllocationWatch::watch(nullptr); }

std::optional<std::size_t> LargestAllocation::bytes() const noexcept
{
    // Without this, a build that sees nothing would answer 0, as if nothing had been allocated.
    if (!AllocationWatch::seesAllocations()) return std::nullopt;
    return g_largest.load(std::memory_order_relaxed);
}

}  // namespace qbtest
