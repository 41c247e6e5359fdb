/*
 * Calls back once per frame by means of a repeating timer on a run loop. Changes to the loop,
 * pause, rate or validity go through reschedule(), which drops the old timer and starts another
 * only if the link is valid, running and has a loop. Each firing reaches tick(), which updates the
 * timestamp and frame count before the callback.
 */
#include "Platform/UI/DisplayLink.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& DisplayLink::staticClassInfo()
{
    static const auto info = ClassInfo::describe<DisplayLink>("DisplayLink", Object::staticClassInfo());
    return info;
}

DisplayLink::DisplayLink(Callback callback) : _callback(std::move(callback)) {}

DisplayLink::~DisplayLink()
{
    if (_timer) _timer->invalidate();
}

Ref<DisplayLink> DisplayLink::make(Callback callback)
{
    // Qualified because the member named make hides the free function.
    return platform::make<DisplayLink>(std::move(callback));
}

int DisplayLink::maximumFramesPerSecond()
{
    return Screen::mainMaximumFramesPerSecond();
}

double DisplayLink::framesPerSecond() const
{
    const double maximum = maximumFramesPerSecond();
    if (_preferredFramesPerSecond <= 0 || _preferredFramesPerSecond >= maximum) return maximum;
    // The rate is the maximum divided by a whole number, so it may exceed the request: with a
    // maximum of 60, 25 gives 2.4, rounded to 2, hence 30.
    const double divisor = std::max(1.0, std::round(maximum / _preferredFramesPerSecond));
    return maximum / divisor;
}

void DisplayLink::addToRunLoop(RunLoop& loop, RunLoopMode mode)
{
    QB_ASSERT_MAIN_THREAD();
    if (!_valid) return;
    _loop = &loop;
    _mode = mode;
    reschedule();
}

void DisplayLink::invalidate()
{
    // Cleared before rescheduling so that no new timer starts; later calls to addToRunLoop()
    // return at once.
    _valid = false;
    _loop = nullptr;
    reschedule();
}

void DisplayLink::setPaused(bool paused)
{
    if (_paused == paused) return;
    _paused = paused;
    reschedule();
}

void DisplayLink::setPreferredFramesPerSecond(int framesPerSecond)
{
    // Negative rates become 0, which selects the maximum. Clamping first lets the comparison below
    // skip a needless restart.
    framesPerSecond = std::max(framesPerSecond, 0);
    if (_preferredFramesPerSecond == framesPerSecond) return;
    _preferredFramesPerSecond = framesPerSecond;
    reschedule();
}

void DisplayLink::reschedule()
{
    if (_timer) {
        _timer->invalidate();
        _timer.reset();
    }
    if (!_valid || _paused || !_loop) return;
    _timer = Timer::make(secondsToDuration(duration()), Repeats::yes,
                         Timer::targeted<DisplayLink>(*this, [](DisplayLink& link, Timer&) {
                             if (link._loop) link.tick(link._loop->now());
                         }));
    _loop->addTimer(_timer, _mode);
}

void DisplayLink::tick(MonotonicTime now)
{
    // The callback may pause or invalidate the link, so a late firing is dropped here.
    if (!_valid || _paused) return;
    _timestamp = std::chrono::duration<double>(now.time_since_epoch()).count();
    ++_frameCount;
    // The callback may drop the owner's last reference to this link.
    const Ref<DisplayLink> keep = retained(this);
    if (_callback) _callback(*this);
}

}  // namespace platform
