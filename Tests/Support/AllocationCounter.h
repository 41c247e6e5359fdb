#pragma once

#include <cstdint>

namespace qbtest {

/// Counts the allocations (operator new) made on threads flagged as audio threads
/// (platform::rt::setAudioThread) while it lives. The test binaries replace the global
/// operator new to count; any thread may read the count.
class AllocationCounter {
public:
    AllocationCounter() noexcept;
    /// Allocations on audio threads since this counter was made.
    std::uint64_t count() const noexcept;
    /// Allocations on audio threads since the process started.
    static std::uint64_t total() noexcept;

private:
    std::uint64_t _start;
};

}  // namespace qbtest
