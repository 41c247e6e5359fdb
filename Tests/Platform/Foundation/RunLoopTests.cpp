/*
 * Pins down the order and timing rules of the run loop: what one turn takes on, which modes
 * silence which timers, and which run a stop ends. The RunLoopTest cases use a manual clock, moved
 * directly or through a driver, so their dates are exact and nothing really waits. The
 * RunLoopRealClockTest cases run on real time, since they deal with limits, threads and waking a
 * waiting loop. Those that expect a stop allow 60 seconds, a bound reached only on failure.
 */
#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/Timer.h"
#include "Support/TestModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;
using qbtest::TestSong;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    // The declaration order matters: the loop is built on the clock and the driver on both, and
    // destruction goes the other way round.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop loop{clock};
    RunLoopDriver driver{loop, clock};
};

TEST_F(RunLoopTest, PerformWithZeroDelayRunsOnALaterTurnNeverInsideTheCallingOne)
{
    auto song = make<TestSong>();
    std::vector<std::string> events;
    loop.post([&] {
        loop.performAfterDelay<TestSong>(*song, Duration::zero(), [&](TestSong&) { events.push_back("perform"); });
        events.push_back("caller ends");
    });

    // A limit of now lets the turn do what is due without waiting. It returns true because the
    // posted block ran.
    EXPECT_TRUE(loop.runOnce(RunLoopMode::defaultMode, clock->now()));
    EXPECT_EQ(events, (std::vector<std::string>{"caller ends"}));
    // The perform is due already, yet it was held back from the turn that asked for it.
    EXPECT_TRUE(loop.hasDueWork(RunLoopMode::defaultMode));

    EXPECT_TRUE(loop.runOnce(RunLoopMode::defaultMode, clock->now()));
    EXPECT_EQ(events, (std::vector<std::string>{"caller ends", "perform"}));
}

TEST_F(RunLoopTest, PerformAfterDelayWaitsForItsDelay)
{
    auto song = make<TestSong>();
    loop.performAfterDelay<TestSong>(*song, 2s, [](TestSong& target) { target.setName("later"); });
    // One millisecond short of the 2s delay; the next runFor reaches it exactly.
    driver.runFor(1999ms);
    EXPECT_EQ(song->name(), "");
    driver.runFor(1ms);
    EXPECT_EQ(song->name(), "later");
}

TEST_F(RunLoopTest, CancelledPerformsDoNotRun)
{
    auto song = make<TestSong>();
    auto other = make<TestSong>();
    std::vector<std::string> ran;
    loop.performAfterDelay<TestSong>(*song, 1s, [&](TestSong&) { ran.push_back("song show"); }, "show");
    loop.performAfterDelay<TestSong>(*song, 1s, [&](TestSong&) { ran.push_back("song hide"); }, "hide");
    loop.performAfterDelay<TestSong>(*other, 1s, [&](TestSong&) { ran.push_back("other show"); }, "show");

    // Needs both the target and the name to match, so the same song's "hide" and the other song's
    // "show" survive.
    loop.cancelPerforms(*song, "show");
    driver.runFor(1s);
    EXPECT_EQ(ran, (std::vector<std::string>{"song hide", "other show"}));

    loop.performAfterDelay<TestSong>(*song, 1s, [&](TestSong&) { ran.push_back("again"); }, "show");
    loop.performAfterDelay<TestSong>(*song, 1s, [&](TestSong&) { ran.push_back("again"); }, "hide");
    // Without a name, every pending perform of this target goes. The count below therefore stays
    // at the two entries of the first round.
    loop.cancelPerforms(*song);
    driver.runFor(2s);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(RunLoopTest, PerformForATargetThatIsGoneIsSkipped)
{
    auto song = make<TestSong>();
    bool ran = false;
    loop.performAfterDelay<TestSong>(*song, 1s, [&](TestSong&) { ran = true; });
    // Lets go of the song while its perform is pending. The block has to be skipped, as there is
    // no target left to pass to it.
    song = nullptr;
    driver.runFor(2s);
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, PostedBlocksRunInOrderInAnyMode)
{
    std::vector<int> order;
    // The index is captured by value because the blocks run after the loop variable is gone.
    for (int index = 0; index < 5; ++index) loop.post([&order, index] { order.push_back(index); });
    // Posts are given no mode, so a tracking run must serve them too.
    driver.runUntilIdle(RunLoopMode::tracking);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(RunLoopTest, BlockPostedFromABlockWaitsForTheNextTurn)
{
    std::vector<std::string> events;
    loop.post([&] {
        loop.post([&] { events.push_back("inner"); });
        events.push_back("outer");
    });
    // A turn runs only the blocks that were waiting when it began, so a block that keeps posting
    // itself cannot hold one turn open forever.
    loop.runOnce(RunLoopMode::defaultMode, clock->now());
    EXPECT_EQ(events, (std::vector<std::string>{"outer"}));
    loop.runOnce(RunLoopMode::defaultMode, clock->now());
    EXPECT_EQ(events, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(RunLoopTest, TimersFireInDateOrderWithinATurn)
{
    std::vector<std::string> order;
    const auto late = Timer::make(30ms, Repeats::no, [&](Timer&) { order.push_back("late"); });
    const auto early = Timer::make(10ms, Repeats::no, [&](Timer&) { order.push_back("early"); });
    // Added in the opposite order to their dates, so firing by order of addition would give "late"
    // first.
    loop.addTimer(late);
    loop.addTimer(early);
    // Moves past both dates at once, making both timers due in the same turn.
    clock->advance(1s);
    loop.runOnce(RunLoopMode::defaultMode, clock->now());
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST_F(RunLoopTest, CallbackInvalidatingALaterTimerOfTheSameTurnStopsIt)
{
    // Declared ahead of the first timer, whose callback captures it by reference, and filled in
    // before anything can fire.
    std::shared_ptr<Timer> second;
    bool secondFired = false;
    // By now the second timer is due as well, so the loop must check that a timer is still valid
    // just before firing it.
    const auto first = Timer::make(10ms, Repeats::no, [&](Timer&) { second->invalidate(); });
    second = Timer::make(20ms, Repeats::no, [&](Timer&) { secondFired = true; });
    loop.addTimer(first);
    loop.addTimer(second);
    clock->advance(1s);
    driver.runUntilIdle();
    EXPECT_FALSE(secondFired);
}

TEST_F(RunLoopTest, NestedTrackingRunSilencesDefaultTimersAndPostsStillRun)
{
    int defaultFirings = 0;
    int commonFirings = 0;
    int defaultFiringsWhileTracking = -1;
    bool postedRan = false;
    const auto defaultTimer = Timer::make(100ms, Repeats::yes, [&](Timer&) { ++defaultFirings; });
    const auto commonTimer = Timer::make(100ms, Repeats::yes, [&](Timer&) { ++commonFirings; });
    // The default timer is eligible in the default mode alone; the common one fires in the default
    // and tracking modes alike.
    loop.addTimer(defaultTimer, RunLoopMode::defaultMode);
    loop.addTimer(commonTimer, RunLoopMode::common);

    loop.post([&] {
        // The tracking run a touch would start, driven from inside the outer turn.
        EXPECT_EQ(loop.currentMode(), RunLoopMode::defaultMode);
        // Posted from inside the outer block, this can run only in the nested run, and so sees the
        // tracking mode.
        loop.post([&] {
            postedRan = true;
            EXPECT_EQ(loop.currentMode(), RunLoopMode::tracking);
        });
        driver.runFor(1s, RunLoopMode::tracking);
        // Read before the outer turn resumes, because the overdue default timer fires after that.
        defaultFiringsWhileTracking = defaultFirings;
    });
    driver.runUntilIdle();

    EXPECT_TRUE(postedRan);
    // One second at 100ms intervals gives ten firings. The next date, 1.1s, is not reached, as
    // runUntilIdle leaves the clock alone.
    EXPECT_EQ(commonFirings, 10);
    EXPECT_EQ(defaultFiringsWhileTracking, 0);
    EXPECT_EQ(defaultFirings, 1);  // once, late, after tracking: no burst of missed firings
    defaultTimer->invalidate();
    commonTimer->invalidate();
}

TEST(RunLoopRealClockTest, RunUntilEndsAtItsLimit)
{
    RunLoop loop;
    bool fired = false;
    loop.addTimer(Timer::make(1ms, Repeats::no, [&](Timer&) { fired = true; }));
    // Taken before the run, so the test can tell that the run did not return early. The timer
    // firing on the way must not end it either.
    const MonotonicTime limit = loop.now() + 20ms;
    EXPECT_EQ(loop.runUntil(limit), RunLoopResult::timedOut);
    EXPECT_GE(loop.now(), limit);
    EXPECT_TRUE(fired);
}

TEST(RunLoopRealClockTest, StopFromAnotherThreadEndsRun)
{
    RunLoop loop;
    std::atomic<bool> running = false;
    // Set from a posted block, so the other thread asks for the stop only once the loop is inside
    // a run.
    loop.post([&] { running = true; });
    std::thread stopper([&] {
        while (!running) std::this_thread::yield();
        loop.stop();
    });
    EXPECT_EQ(loop.runUntil(loop.now() + 60s), RunLoopResult::stopped);
    stopper.join();
}

TEST(RunLoopRealClockTest, StopInsideACallbackEndsOnlyTheInnermostRun)
{
    RunLoop loop;
    std::vector<std::string> events;
    loop.post([&] {
        // Waits in the queue until the nested run below picks it up, and ends that run.
        loop.post([&] { loop.stop(); });
        events.push_back(loop.runUntil(loop.now() + 60s, RunLoopMode::tracking) == RunLoopResult::stopped ? "inner stopped"
                                                                                                          : "inner timed out");
        // The nested stop is used up by then. Without this second one the outer run would go on to
        // its 60s limit.
        loop.post([&] { loop.stop(); });
    });
    EXPECT_EQ(loop.runUntil(loop.now() + 60s), RunLoopResult::stopped);
    EXPECT_EQ(events, (std::vector<std::string>{"inner stopped"}));
    EXPECT_FALSE(loop.isRunning());
}

TEST(RunLoopRealClockTest, StopInsideASingleTurnDoesNotLeakIntoTheNextRun)
{
    RunLoop loop;
    loop.post([&] { loop.stop(); });
    // The stop asked for during this single turn ends with it. The run that follows must reach its
    // own 5ms limit rather than come back stopped.
    EXPECT_TRUE(loop.runOnce(RunLoopMode::defaultMode, loop.now()));
    EXPECT_EQ(loop.runUntil(loop.now() + 5ms), RunLoopResult::timedOut);
}

TEST(RunLoopRealClockTest, StopAskedForBeforeARunEndsThatRun)
{
    RunLoop loop;
    // Asked for outside any turn, a stop is remembered and ends the next run, unlike one made
    // within runOnce.
    loop.stop();
    EXPECT_EQ(loop.runUntil(loop.now() + 60s), RunLoopResult::stopped);
}

TEST(RunLoopRealClockTest, PostFromOtherThreadsWakesAWaitingLoop)
{
    RunLoop loop;
    std::atomic<int> received = 0;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 100;
    std::vector<std::thread> posters;
    for (int thread = 0; thread < kThreads; ++thread)
        posters.emplace_back([&] {
            for (int index = 0; index < kPerThread; ++index)
                loop.post([&] {
                    // Only the 400th block stops the loop, so no post can be left unserved when
                    // the run returns. This holds whether the blocks arrive before the run starts
                    // or while it waits.
                    if (++received == kThreads * kPerThread) loop.stop();
                });
        });
    EXPECT_EQ(loop.runUntil(loop.now() + 60s), RunLoopResult::stopped);
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(received.load(), kThreads * kPerThread);
}

TEST(RunLoopRealClockTest, EachThreadHasItsOwnCurrentLoop)
{
    RunLoop* mainLoop = &RunLoop::current();
    RunLoop* otherLoop = nullptr;
    bool otherFired = false;
    std::thread other([&] {
        otherLoop = &RunLoop::current();
        // The returned timer is dropped, so the loop itself has to keep it alive until it fires.
        Timer::schedule(1ms, Repeats::no, [&](Timer&) {
            otherFired = true;
            RunLoop::current().stop();
        });
        RunLoop::current().runUntil(RunLoop::current().now() + 60s);
    });
    // Joining first makes the plain variables written by the other thread readable here. Its loop
    // pointer is compared afterwards but not followed.
    other.join();
    EXPECT_EQ(mainLoop, &RunLoop::main());
    EXPECT_NE(otherLoop, mainLoop);
    EXPECT_TRUE(otherFired);
}

}  // namespace
