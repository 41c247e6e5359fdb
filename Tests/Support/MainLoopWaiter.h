#pragma once
#include <chrono>
#include <functional>

namespace qbtest {

/// Waits on the main thread for a condition that other threads bring about while the main
/// run loop keeps turning (blocks they post to the main queue run meanwhile). Test thread
/// (the main thread).
class MainLoopWaiter {
public:
    /// Turns the main loop until `done` answers true (true) or `timeout` passed (false).
    static bool runUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
};

}  // namespace qbtest
