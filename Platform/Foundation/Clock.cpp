/*
 * Supplies the real clock: now() reads steady_clock, and steady() hands every caller the same
 * instance.
 */
#include "Platform/Foundation/Clock.h"

namespace platform {

Clock::~Clock() = default;

MonotonicTime Clock::now() const noexcept
{
    return std::chrono::steady_clock::now();
}

std::shared_ptr<const Clock> Clock::steady()
{
    static const auto clock = std::make_shared<const Clock>();
    return clock;
}

}  // namespace platform
