#pragma once
#include "Platform/Foundation/RunLoop.h"

#include <chrono>

namespace bench {

/// Turns the main loop until `done` holds or `timeout` passed (false then): loading and the
/// players' events run through the main queue.
template <class Condition>
bool runMainLoopUntil(Condition done, std::chrono::seconds timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    platform::RunLoop& loop = platform::RunLoop::main();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        loop.runUntil(loop.now() + std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace bench
