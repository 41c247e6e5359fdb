/*
 * Checks that a RunLoopDriver puts a manual clock into a loop, moves it from one due date to the
 * next without real waiting, and gives the loop its former clock back when destroyed. Each test
 * adds timers or posts to the fixture's loop, drives it, then compares firings and clock readings
 * with start.
 */
#include "Platform/Foundation/RunLoopDriver.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

class RunLoopDriverTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Built without the manual clock, so that a test can see the driver install it and take it out
    // again.
    RunLoop loop;
    const MonotonicTime start = clock->now();
};

TEST_F(RunLoopDriverTest, InstallsItsClockAndGivesTheRealOneBack)
{
    {
        RunLoopDriver driver(loop, clock);
        EXPECT_EQ(loop.now(), start);
        clock->advance(5s);
        EXPECT_EQ(loop.now(), start + 5s);
    }
    EXPECT_NE(loop.now(), start + 5s);  // the steady clock again
}

TEST_F(RunLoopDriverTest, ADriverThatGoesFirstLeavesTheNewerDriversClockInPlace)
{
    auto first = std::make_unique<RunLoopDriver>(loop, clock);
    const auto later = std::make_shared<ManualClock>(start + 1000s);
    auto second = std::make_unique<RunLoopDriver>(loop, later);

    // The first driver must not put back the clock it found, because the second one's clock is in
    // use by now.
    first.reset();  // freed in the order they were made, as a test's list of rigs is
    ASSERT_EQ(loop.now(), start + 1000s);
    bool fired = false;
    loop.addTimer(Timer::make(1s, Repeats::no, [&](Timer&) { fired = true; }));
    // The timer is due at start + 1001s, which is where this moves the second driver's clock.
    second->runFor(1s);  // on the real clock this turn would wait for the far manual date
    EXPECT_TRUE(fired);

    second.reset();
    EXPECT_NE(loop.now(), start + 1001s);  // the steady clock again
}

TEST_F(RunLoopDriverTest, RunUntilIdleRunsWhatIsDueWithoutMovingTheClock)
{
    RunLoopDriver driver(loop, clock);
    int posted = 0;
    bool timerFired = false;
    loop.post([&] { ++posted; loop.post([&] { ++posted; }); });
    loop.addTimer(Timer::make(1ms, Repeats::no, [&](Timer&) { timerFired = true; }));

    // Counts the outer block and the one it posts. The 1ms timer stays pending because time stands
    // still here.
    EXPECT_EQ(driver.runUntilIdle(), 2u);

    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(timerFired);
    EXPECT_EQ(clock->now(), start);
}

TEST_F(RunLoopDriverTest, RunUntilStepsTheClockFromTimerToTimer)
{
    RunLoopDriver driver(loop, clock);
    std::vector<Duration> seenAt;
    const auto record = [&](Timer&) { seenAt.push_back(clock->now() - start); };
    loop.addTimer(Timer::make(300ms, Repeats::no, record));
    loop.addTimer(Timer::make(100ms, Repeats::no, [&](Timer& timer) {
        record(timer);
        // Work a timer starts is stepped through as well.
        loop.addTimer(Timer::make(50ms, Repeats::no, record));
    }));

    driver.runUntil(start + 1s);

    // The timer at 100ms adds one of 50ms, due at 150ms, which comes ahead of the 300ms one. The
    // clock then goes on to the 1s limit although nothing is due there.
    EXPECT_EQ(seenAt, (std::vector<Duration>{100ms, 150ms, 300ms}));
    EXPECT_EQ(clock->now(), start + 1s);
}

TEST_F(RunLoopDriverTest, RunForStopsShortOfLaterTimers)
{
    RunLoopDriver driver(loop, clock);
    int firings = 0;
    const auto timer = Timer::make(1s, Repeats::yes, [&](Timer&) { ++firings; });
    loop.addTimer(timer);

    driver.runFor(3500ms);
    EXPECT_EQ(firings, 3);
    // 3.5s covers the dates at 1s, 2s and 3s, and the following one stays scheduled at 4s.
    EXPECT_EQ(*loop.nextTimerDate(RunLoopMode::defaultMode), start + 4s);
    timer->invalidate();
}

}  // namespace
