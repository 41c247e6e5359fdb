#include "Support/MainLoopWaiter.h"

#include "Platform/Foundation/RunLoop.h"

namespace qbtest {

bool MainLoopWaiter::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    platform::RunLoop& loop = platform::RunLoop::main();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        loop.runUntil(loop.now() + std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace qbtest
