#pragma once
#include <cstdint>

namespace qbtest {

/// Counts the waiting mutex locks (pthread_mutex_lock, which std::mutex::lock ends in) taken
/// on threads flagged as audio threads (platform::rt::setAudioThread) while it lives; tries
/// are not counted. A test binary that uses it interposes the lock function for the whole
/// process. Any thread may read the count.
class BlockingLockCounter {
public:
    BlockingLockCounter() noexcept;
    /// Waiting locks on audio threads since this counter was made.
    std::uint64_t count() const noexcept;
    /// Waiting locks on audio threads since the process started.
    static std::uint64_t total() noexcept;

private:
    std::uint64_t _start;
};

}  // namespace qbtest
