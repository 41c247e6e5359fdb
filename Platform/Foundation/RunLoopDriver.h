#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/RunLoopMode.h"

#include <cstddef>

namespace platform {

class ManualClock;
class RunLoop;

/// Drives a run loop on a manual clock, so that timer code runs at once and the same way
/// every time: runs what is due, and moves the clock from one timer's date to the next.
/// Made by a test on the loop's thread, for the length of the test.
class PLATFORM_API RunLoopDriver {
public:
    /// Installs `clock` in `loop`. The destructor gives the loop the clock of the newest driver
    /// of it still alive, or the real clock when none is.
    RunLoopDriver(RunLoop& loop, std::shared_ptr<ManualClock> clock);
    ~RunLoopDriver();
    RunLoopDriver(const RunLoopDriver&) = delete;
    RunLoopDriver& operator=(const RunLoopDriver&) = delete;

    /// Runs turns in `mode` until one handles nothing, without moving the clock. Returns the
    /// number of turns that handled something.
    std::size_t runUntilIdle(RunLoopMode mode = RunLoopMode::defaultMode);
    /// Moves the clock to each timer date up to `time`, running what is due at each, and ends
    /// with the clock at `time`.
    void runUntil(MonotonicTime time, RunLoopMode mode = RunLoopMode::defaultMode);
    /// runUntil(now + span).
    void runFor(Duration span, RunLoopMode mode = RunLoopMode::defaultMode);

    ManualClock& clock() noexcept { return *_clock; }
    MonotonicTime now() const noexcept;

    /// Turns after which runUntilIdle() gives up: work that keeps re-posting itself.
    static constexpr std::size_t kMaximumTurns = 100000;

private:
    RunLoop& _loop;
    std::shared_ptr<ManualClock> _clock;
};

}  // namespace platform
