#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>

/// Timers of the interface, MIDI and controller code that keep firing while the user touches
/// the screen: scheduled on the calling thread's run loop in the default and the tracking
/// modes. Class operations only; the calling thread's loop.
class QBTimerExtensions {
public:
    QBTimerExtensions() = delete;

    /// Schedules a timer calling `action` on `target` with the timer and `userInfo` every
    /// `interval` seconds (once when `repeats` is false). The target is held weakly: the timer
    /// stops once the target is gone. The run loop keeps the timer; the result lets the
    /// caller invalidate it.
    template <class T>
    static std::shared_ptr<platform::Timer> scheduleTimerForSelectorTargetIntervalUserInfoRepeats(
        void (T::*action)(platform::Timer&, const platform::Value&), T& target, double interval,
        platform::Value userInfo, bool repeats)
    {
        return scheduleOnTarget(target, interval, repeats,
                                [action, userInfo = std::move(userInfo)](platform::Object& object, platform::Timer& timer) {
                                    (static_cast<T&>(object).*action)(timer, userInfo);
                                });
    }

private:
    static std::shared_ptr<platform::Timer> scheduleOnTarget(platform::Object& target, double interval, bool repeats,
                                                             std::function<void(platform::Object&, platform::Timer&)> call);
};
