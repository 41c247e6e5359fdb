/*
 * Drives timers on a manual clock, so that firing times can be compared exactly and no test has to
 * wait. The usual path is to make a timer, add it to a run loop for a mode, and let the driver
 * move the clock and run the loop; callbacks record the offset from the start or count firings.
 * The cases cover modes, rescheduling, late firing, invalidation, and who keeps a timer or its
 * target alive. Callbacks capture locals by reference, so the repeating ones are invalidated
 * before those locals go.
 */
#include "Platform/Foundation/Timer.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Support/TestModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

/// A private loop on a manual clock, driven from the test's thread.
class ManualLoop {
public:
    // The clock has to stay the first member: members are initialised in declaration order, the
    // loop and driver are built from it, and start is read from it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop loop{clock};
    RunLoopDriver driver{loop, clock};
    const MonotonicTime start = clock->now();
};

struct TimerCase {
    const char* name;
    Repeats repeats;
    RunLoopMode timerMode;
    RunLoopMode runMode;
    Duration runFor;
    int invalidateAfter;  // 0: never
    int expectedFirings;
};

class TimerTableTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTableTest, FiresAtEachIntervalInItsModes)
{
    const TimerCase& test = GetParam();
    ManualLoop manual;
    std::vector<Duration> firedAt;
    const auto timer = Timer::make(100ms, test.repeats, [&](Timer& self) {
        firedAt.push_back(manual.clock->now() - manual.start);
        // The firing is recorded before this comparison, so the size is at least 1 and a case with
        // 0 never invalidates.
        if (static_cast<int>(firedAt.size()) == test.invalidateAfter) self.invalidate();
    });
    manual.loop.addTimer(timer, test.timerMode);

    manual.driver.runFor(test.runFor, test.runMode);

    ASSERT_EQ(static_cast<int>(firedAt.size()), test.expectedFirings);
    // Firing number index is due at (index + 1) * 100ms. A run of 1s gives ten, at 100ms to
    // 1000ms, so a timer due exactly at the end of the run still fires.
    for (std::size_t index = 0; index < firedAt.size(); ++index)
        EXPECT_EQ(firedAt[index], 100ms * static_cast<int>(index + 1)) << "firing " << index;
    const bool stillRunning = test.repeats == Repeats::yes && test.invalidateAfter == 0;
    // A timer stays valid if it repeats and was not invalidated, or if it has not fired at all.
    // The second part covers the one-shot that is not yet due after 99ms.
    EXPECT_EQ(timer->isValid(), stillRunning || test.expectedFirings == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimerTableTest,
    ::testing::Values(
        TimerCase{"oneShotFiresOnce", Repeats::no, RunLoopMode::defaultMode, RunLoopMode::defaultMode, 1s, 0, 1},
        TimerCase{"oneShotNotYetDue", Repeats::no, RunLoopMode::defaultMode, RunLoopMode::defaultMode, 99ms, 0, 0},
        TimerCase{"repeatingFiresEachInterval", Repeats::yes, RunLoopMode::defaultMode, RunLoopMode::defaultMode, 1s, 0, 10},
        TimerCase{"repeatingInvalidatedInsideCallback", Repeats::yes, RunLoopMode::defaultMode, RunLoopMode::defaultMode, 1s, 3, 3},
        TimerCase{"oneShotInvalidatedInsideCallback", Repeats::no, RunLoopMode::defaultMode, RunLoopMode::defaultMode, 1s, 1, 1},
        TimerCase{"defaultModeTimerSilentWhileTracking", Repeats::yes, RunLoopMode::defaultMode, RunLoopMode::tracking, 1s, 0, 0},
        TimerCase{"commonModeTimerFiresWhileTracking", Repeats::yes, RunLoopMode::common, RunLoopMode::tracking, 1s, 0, 10},
        TimerCase{"commonModeTimerFiresInDefaultMode", Repeats::yes, RunLoopMode::common, RunLoopMode::defaultMode, 1s, 0, 10},
        TimerCase{"trackingTimerSilentInDefaultMode", Repeats::yes, RunLoopMode::tracking, RunLoopMode::defaultMode, 1s, 0, 0},
        TimerCase{"trackingTimerFiresWhileTracking", Repeats::yes, RunLoopMode::tracking, RunLoopMode::tracking, 1s, 0, 10}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(TimerTest, AddingForASecondModeAddsThatMode)
{
    ManualLoop manual;
    int firings = 0;
    const auto timer = Timer::make(100ms, Repeats::yes, [&](Timer&) { ++firings; });
    manual.loop.addTimer(timer, RunLoopMode::defaultMode);
    // The same timer is now in two modes but keeps one schedule: it fires five times up to 500ms
    // while tracking and five more up to 1000ms in the default mode. Ten in all also shows that
    // being added twice does not double a firing.
    manual.loop.addTimer(timer, RunLoopMode::tracking);

    manual.driver.runFor(500ms, RunLoopMode::tracking);
    manual.driver.runFor(500ms, RunLoopMode::defaultMode);

    EXPECT_EQ(firings, 10);
    timer->invalidate();
}

TEST(TimerTest, ReportsItsScheduleAndCanBeMoved)
{
    ManualLoop manual;
    std::vector<Duration> firedAt;
    const auto timer = Timer::make(250ms, Repeats::yes, [&](Timer&) { firedAt.push_back(manual.clock->now() - manual.start); });
    // A timer has no fire date until a loop takes it; adding it sets the date to the current time
    // plus the interval.
    EXPECT_FALSE(timer->fireDate().has_value());
    EXPECT_EQ(timer->interval(), 250ms);
    EXPECT_TRUE(timer->repeats());

    manual.loop.addTimer(timer);
    ASSERT_TRUE(timer->fireDate().has_value());
    EXPECT_EQ(*timer->fireDate(), manual.start + 250ms);

    // Later firings are counted from the moved date, not from the time of adding: 40ms, then 40 +
    // 250 = 290ms, which is still inside the 300ms run.
    timer->setFireDate(manual.start + 40ms);
    manual.driver.runFor(300ms);

    EXPECT_EQ(firedAt, (std::vector<Duration>{40ms, 290ms}));
    timer->invalidate();
}

TEST(TimerTest, RepeatingTimerLateByManyIntervalsFiresOnceAndKeepsItsPhase)
{
    ManualLoop manual;
    std::vector<Duration> firedAt;
    const auto timer = Timer::make(100ms, Repeats::yes, [&](Timer&) { firedAt.push_back(manual.clock->now() - manual.start); });
    manual.loop.addTimer(timer);

    // Advancing the clock directly lets time pass without running the loop, so the dates at 100,
    // 200, 300 and 400ms are all missed. They collapse into one firing at 450ms, and the next
    // comes at 500ms on the original grid, not at 550ms.
    manual.clock->advance(450ms);  // the loop was busy elsewhere
    manual.driver.runUntilIdle();
    manual.driver.runUntil(manual.start + 500ms);

    EXPECT_EQ(firedAt, (std::vector<Duration>{450ms, 500ms}));
    timer->invalidate();
}

TEST(TimerTest, ZeroIntervalRepeatingTimerIsClampedInsteadOfSpinning)
{
    // A repeating timer without an interval would be due again as soon as it had fired, so make()
    // raises the interval to the minimum.
    const auto timer = Timer::make(Duration::zero(), Repeats::yes, [](Timer&) {});
    EXPECT_EQ(timer->interval(), Timer::kMinimumRepeatInterval);
}

TEST(TimerTest, FireRunsTheCallbackNowAndEndsAOneShotTimer)
{
    int firings = 0;
    const auto oneShot = Timer::make(1s, Repeats::no, [&](Timer&) { ++firings; });
    // No loop is involved: fire() calls the callback directly. The first call ends the one-shot
    // timer, so the second finds it invalid and does nothing.
    oneShot->fire();
    oneShot->fire();
    EXPECT_EQ(firings, 1);
    EXPECT_FALSE(oneShot->isValid());
}

TEST(TimerTest, InvalidTimerIsNotAdded)
{
    ManualLoop manual;
    int firings = 0;
    const auto timer = Timer::make(10ms, Repeats::no, [&](Timer&) { ++firings; });
    timer->invalidate();
    manual.loop.addTimer(timer);
    manual.driver.runFor(1s);
    EXPECT_EQ(firings, 0);
    // The loop must not even hold a date for the timer, or it would have something to wait for
    // that can never fire.
    EXPECT_FALSE(manual.loop.nextTimerDate(RunLoopMode::defaultMode).has_value());
}

TEST(TimerTest, TargetedTimerInvalidatesItselfOnceTheTargetIsGone)
{
    ManualLoop manual;
    int firings = 0;
    auto song = make<qbtest::TestSong>();
    const Weak<qbtest::TestSong> weakSong(song);
    const auto timer = Timer::make(100ms, Repeats::yes,
                                   Timer::targeted<qbtest::TestSong>(*song, [&](qbtest::TestSong& target, Timer&) {
                                       ++firings;
                                       target.setName("tick");
                                   }));
    manual.loop.addTimer(timer);

    // Covers the firings at 100ms and 200ms; the next one is due at 300ms, after the target has
    // been released.
    manual.driver.runFor(250ms);
    EXPECT_EQ(firings, 2);
    EXPECT_EQ(song->name(), "tick");

    song = nullptr;  // the timer did not keep it alive
    EXPECT_TRUE(weakSong.expired());
    // The date at 300ms finds no target: the callback is not called, so the count stays at 2, and
    // the timer is invalidated instead of repeating for nothing.
    manual.driver.runFor(1s);
    EXPECT_EQ(firings, 2);
    EXPECT_FALSE(timer->isValid());
}

TEST(TimerTest, ScheduleAddsToTheCallingThreadsLoop)
{
    auto clock = std::make_shared<ManualClock>();
    RunLoopDriver driver(RunLoop::main(), clock);
    int firings = 0;
    // No loop is passed here. The timer fires under a driver of the main loop, which shows that
    // schedule() took the loop belonging to this thread.
    const auto timer = Timer::schedule(1s, Repeats::no, [&](Timer&) { ++firings; });

    driver.runFor(1s);

    EXPECT_EQ(firings, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST(TimerTest, CallbackMayDropTheLastHolder)
{
    ManualLoop manual;
    std::shared_ptr<Timer> holder;
    int firings = 0;
    holder = Timer::make(10ms, Repeats::no, [&](Timer&) {
        ++firings;
        // This gives up the test's only reference while the callback is still running. The timer,
        // and the closure being executed, must be kept alive by the firing side until the call
        // returns.
        holder = nullptr;
    });
    manual.loop.addTimer(holder);
    manual.driver.runFor(20ms);
    EXPECT_EQ(firings, 1);
    EXPECT_EQ(holder, nullptr);
}

}  // namespace
