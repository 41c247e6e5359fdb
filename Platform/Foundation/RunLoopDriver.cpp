#include "Platform/Foundation/RunLoopDriver.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

RunLoopDriver::RunLoopDriver(RunLoop& loop, std::shared_ptr<ManualClock> clock) : _loop(loop), _clock(std::move(clock))
{
    QB_ASSERT(_clock != nullptr);
    _loop.setClock(_clock);
}

RunLoopDriver::~RunLoopDriver()
{
    _loop.setClock(nullptr);
}

MonotonicTime RunLoopDriver::now() const noexcept
{
    return _clock->now();
}

std::size_t RunLoopDriver::runUntilIdle(RunLoopMode mode)
{
    std::size_t turns = 0;
    while (_loop.runOnce(mode, _clock->now())) {
        if (!QB_VERIFY(++turns < kMaximumTurns)) break;
    }
    // A turn that only drained a wake-up handles nothing, yet work may have come with it.
    if (_loop.hasDueWork(mode)) turns += runUntilIdle(mode);
    return turns;
}

void RunLoopDriver::runUntil(MonotonicTime time, RunLoopMode mode)
{
    runUntilIdle(mode);
    while (const auto next = _loop.nextTimerDate(mode)) {
        if (*next > time) break;
        if (*next > _clock->now()) _clock->set(*next);
        runUntilIdle(mode);
    }
    if (time > _clock->now()) _clock->set(time);
    runUntilIdle(mode);
}

void RunLoopDriver::runFor(Duration span, RunLoopMode mode)
{
    runUntil(_clock->now() + span, mode);
}

}  // namespace platform
