#pragma once
#include "Platform/Foundation/Clock.h"

#include <atomic>

namespace platform {

/// A clock that stands still until it is moved; tests install it in a run loop and move it
/// with a RunLoopDriver. Owned by the test (shared with the loop); read from any thread,
/// moved from the test's thread.
class PLATFORM_API ManualClock final : public Clock {
public:
    /// Starts at `start`; the default is an arbitrary point well after the clock's epoch.
    explicit ManualClock(MonotonicTime start = MonotonicTime(std::chrono::hours(1)));

    /// Any thread.
    MonotonicTime now() const noexcept override;
    bool isManual() const noexcept override { return true; }

    /// Moves the clock to `time`; a time earlier than now is refused (time never runs back).
    void set(MonotonicTime time);
    /// Moves the clock on by `span` (a negative span is refused).
    void advance(Duration span);

private:
    std::atomic<Duration::rep> _ticks;
};

}  // namespace platform
