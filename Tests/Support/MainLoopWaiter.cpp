/*
 * Both waits ask the condition before the deadline, so one that already holds succeeds even with a
 * zero timeout.
 */
#include "Support/MainLoopWaiter.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <thread>

namespace qbtest {

bool MainLoopWaiter::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    platform::RunLoop& loop = platform::RunLoop::main();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Short turns of 2 ms bring the condition and the deadline up again soon.
        loop.runUntil(loop.now() + std::chrono::milliseconds(2));
    }
    return true;
}

bool MainLoopWaiter::runUntil(platform::RunLoopDriver& driver, const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // Real time bounds the wait, because the driver's manual clock stands still here.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (driver.runUntilIdle() == 0) std::this_thread::yield();
    }
    return true;
}

}  // namespace qbtest
