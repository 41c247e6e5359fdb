#include "Platform/Foundation/RunLoopDriver.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

/// The drivers alive, oldest first. A loop runs on the clock of its newest driver, so a driver
/// that goes while a newer one lives (two rigs of one test, freed in the order they were made)
/// leaves the newer one's clock in place, and the last one to go gives the real clock back.
struct InstalledDrivers {
    std::mutex lock;
    std::vector<const RunLoopDriver*> drivers;
};

InstalledDrivers& installedDrivers()
{
    static InstalledDrivers installed;
    return installed;
}

}  // namespace

RunLoopDriver::RunLoopDriver(RunLoop& loop, std::shared_ptr<ManualClock> clock) : _loop(loop), _clock(std::move(clock))
{
    QB_ASSERT(_clock != nullptr);
    InstalledDrivers& installed = installedDrivers();
    const std::lock_guard guard(installed.lock);
    installed.drivers.push_back(this);
    _loop.setClock(_clock);
}

RunLoopDriver::~RunLoopDriver()
{
    InstalledDrivers& installed = installedDrivers();
    const std::lock_guard guard(installed.lock);
    std::erase(installed.drivers, this);
    const auto newest = std::find_if(installed.drivers.rbegin(), installed.drivers.rend(),
                                     [this](const RunLoopDriver* driver) { return &driver->_loop == &_loop; });
    if (newest != installed.drivers.rend()) {
        _loop.setClock((*newest)->_clock);
    } else {
        _loop.setClock(nullptr);
    }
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
