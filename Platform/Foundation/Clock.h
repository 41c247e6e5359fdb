#pragma once
#include "Platform/Foundation/Export.h"

#include <chrono>
#include <memory>

namespace platform {

/// A point on the monotonic time line that run loops and queues schedule against.
using MonotonicTime = std::chrono::steady_clock::time_point;
/// A span of monotonic time.
using Duration = std::chrono::steady_clock::duration;

/// A span given in seconds, as the program's classes state delays and intervals.
inline Duration secondsToDuration(double seconds) noexcept
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

/// Where a run loop reads the time. This base reads std::chrono::steady_clock; tests install
/// a ManualClock instead so that timers fire deterministically. Shared by its run loops;
/// read from any thread.
class PLATFORM_API Clock {
public:
    virtual ~Clock();
    /// The current time. Any thread; never blocks.
    virtual MonotonicTime now() const noexcept;
    /// Whether time only moves when someone advances it (a loop then never waits for a timer).
    virtual bool isManual() const noexcept { return false; }

    /// The process-wide real clock. Any thread.
    static std::shared_ptr<const Clock> steady();
};

}  // namespace platform
