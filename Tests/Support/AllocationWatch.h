#pragma once

#include <cstddef>
#include <optional>

namespace qbtest {

/// Sees every allocation of the process, where the build can: the sanitizers' allocators
/// call a hook after each one, and the test programs' operator new tells it of a request
/// before the allocator sees it (for a block of gigabytes the sanitizer's own set-up of it
/// takes longer than a watcher may wait). Any thread.
class AllocationWatch {
public:
    /// Called with the size of every allocation, on the thread that made it; it must not
    /// allocate, block or throw. It may see an allocation by operator new twice: when it is
    /// asked for and when it is made.
    using Watcher = void (*)(std::size_t bytes);

    /// Whether this build sees allocations at all (under AddressSanitizer or ThreadSanitizer).
    static bool seesAllocations() noexcept;
    /// Calls `watcher` after every allocation from now on, replacing the one before; null
    /// stops. Does nothing where seesAllocations() is false.
    static void watch(Watcher watcher) noexcept;
    /// Operator new is about to ask the allocator for `bytes`: the watcher sees it now.
    static void requested(std::size_t bytes) noexcept;
};

/// The largest single allocation of any thread while it lives. One at a time.
class LargestAllocation {
public:
    LargestAllocation() noexcept;
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    /// The bytes of the largest allocation so far; nothing where the build cannot see them.
    std::optional<std::size_t> bytes() const noexcept;
};

}  // namespace qbtest
