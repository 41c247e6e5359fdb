/*
 * Holds the time as an atomic count of ticks, which set replaces and advance adds to; both refuse
 * to go backwards.
 */
#include "Platform/Foundation/ManualClock.h"

#include "Platform/Foundation/Assert.h"

namespace platform {

ManualClock::ManualClock(MonotonicTime start) : _ticks(start.time_since_epoch().count()) {}

MonotonicTime ManualClock::now() const noexcept
{
    return MonotonicTime(Duration(_ticks.load(std::memory_order_acquire)));
}

void ManualClock::set(MonotonicTime time)
{
    // Check and store are separate steps, which relies on a single moving thread. Setting the
    // current time again is allowed.
    if (!QB_VERIFY(time >= now()))
        return;
    _ticks.store(time.time_since_epoch().count(), std::memory_order_release);
}

void ManualClock::advance(Duration span)
{
    if (!QB_VERIFY(span >= Duration::zero()))
        return;
    _ticks.fetch_add(span.count(), std::memory_order_acq_rel);
}

}  // namespace platform
