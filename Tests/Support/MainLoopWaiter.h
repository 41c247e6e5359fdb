#pragma once
#include <chrono>
#include <functional>

namespace platform {
class RunLoopDriver;
}

namespace qbtest {

/// Waits on the main thread for a condition that other threads bring about while the main
/// run loop keeps turning (blocks they post to the main queue run meanwhile). Test thread
/// (the main thread).
class MainLoopWaiter {
public:
    /// Turns the main loop until `done` answers true (true) or `timeout` passed (false). The
    /// default bound is for a machine whose every core is busy: waiting long costs nothing
    /// when the condition comes, and a wait that ends too soon fails a sound test.
    static bool runUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
    /// The same while `driver` holds the main loop on a manual clock: turns what is due
    /// without moving the clock, so the work of other threads arrives but no timer fires.
    static bool runUntil(platform::RunLoopDriver& driver, const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
};

}  // namespace qbtest
