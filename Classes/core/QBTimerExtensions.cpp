#include "Classes/core/QBTimerExtensions.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoopMode.h"

std::shared_ptr<platform::Timer> QBTimerExtensions::scheduleOnTarget(
    platform::Object& target, double interval, bool repeats,
    std::function<void(platform::Object&, platform::Timer&)> call)
{
    // An interval that is not a number or out of range would overflow the conversion.
    constexpr double kLongestInterval = 1e9;   // seconds: some thirty years
    if (!(interval > 0.0)) interval = 0.0;
    if (interval > kLongestInterval) interval = kLongestInterval;
    // The common modes: the timer also fires while the loop tracks a touch or a drag.
    return platform::Timer::schedule<platform::Object>(target, platform::secondsToDuration(interval),
                                                       repeats ? platform::Repeats::yes : platform::Repeats::no,
                                                       std::move(call), platform::RunLoopMode::common);
}
