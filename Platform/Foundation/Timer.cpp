/*
 * Holds a timer's callback, interval and next date; the run loop drives it through fireOnLoop(),
 * which sets the next date and then calls fire().
 */
#include "Platform/Foundation/Timer.h"

#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace platform {

// The floor for repeating timers also keeps the division in fireOnLoop() from dividing by zero; a
// negative one-shot interval becomes zero.
Timer::Timer(Duration interval, Repeats repeats, Callback callback)
    : _callback(std::move(callback)),
      _interval(repeats == Repeats::yes ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, Duration::zero())),
      _repeats(repeats)
{
}

std::shared_ptr<Timer> Timer::make(Duration interval, Repeats repeats, Callback callback)
{
    return std::make_shared<Timer>(interval, repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::schedule(Duration interval, Repeats repeats, Callback callback, RunLoopMode mode)
{
    auto timer = make(interval, repeats, std::move(callback));
    RunLoop::current().addTimer(timer, mode);
    return timer;
}

void Timer::fire()
{
    if (!isValid() || !_callback) return;
    const auto keepAlive = weak_from_this().lock();  // the callback may drop the last holder
    _callback(*this);
    // Comes after the callback, which therefore still sees a one-shot timer as valid.
    if (_repeats == Repeats::no) invalidate();
}

void Timer::setFireDate(MonotonicTime date)
{
    _fireDate = date;
    if (_loop) _loop->wakeUp();
}

void Timer::fireOnLoop(MonotonicTime now)
{
    if (_repeats == Repeats::yes) {
        // Firings missed while the loop was busy are dropped, not made up in a burst.
        MonotonicTime next = *_fireDate + _interval;
        // Due at 0 with interval 10 and now 35: next is 10, plus 10 * (25 / 10 + 1), so 40.
        if (next <= now) next += _interval * ((now - next) / _interval + 1);
        // Stored before fire(), so a date the callback sets itself wins.
        _fireDate = next;
    }
    fire();
}

}  // namespace platform
