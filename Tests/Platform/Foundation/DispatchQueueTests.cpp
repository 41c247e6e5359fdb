/*
 * Tests the three kinds of queue: the main queue, whose blocks run as the main run loop turns,
 * serial queues that run one block at a time, and global queues that run blocks side by side. The
 * main-queue tests turn the loop themselves, with a manual clock where time matters, and the
 * others wait on a group, a semaphore or sync. Those waits also order memory, so many results are
 * plain variables that are read once the wait has returned.
 */
#include "Platform/Foundation/DispatchQueue.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchGroup.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr Duration kSafetyLimit = 60s;  // only ever reached when something is broken

/// Runs the main loop until `done` holds (or the safety limit passes).
template <class Predicate>
void runMainLoopUntil(Predicate done)
{
    // Turns the loop in slices of at most 10 ms, so the predicate is looked at again even if what
    // it watches doesn't wake the loop. Callers must check the outcome themselves, because running
    // into the limit returns just like success. It has to be called on the main thread.
    RunLoop& loop = RunLoop::main();
    const MonotonicTime limit = loop.now() + kSafetyLimit;
    while (!done() && loop.now() < limit) loop.runOnce(RunLoopMode::defaultMode, loop.now() + 10ms);
}

TEST(DispatchQueueTest, MainQueueRunsBlocksOnALaterTurnInOrder)
{
    // With a manual clock on the main loop, nothing moves until the driver runs it, so the
    // emptiness check below can't race with the blocks.
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    std::vector<int> order;
    for (int index = 0; index < 3; ++index) mainQueue().async([&order, index] { order.push_back(index); });
    EXPECT_TRUE(order.empty());

    driver.runUntilIdle();

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(DispatchQueueTest, MainQueueBlocksFromWorkersRunOnTheMainThreadInTheOrderPosted)
{
    // Needs no lock: the blocks append on the main thread, which is also where the predicate and
    // the checks read it.
    std::vector<int> order;
    std::atomic<bool> allOnMainThread = true;
    std::thread worker([&] {
        for (int index = 0; index < 100; ++index)
            mainQueue().async([&, index] {
                if (!isMainThread()) allOnMainThread = false;
                order.push_back(index);
            });
    });
    // Joining before the loop turns shows that async doesn't wait for its block: the 100 posts
    // finish while the main thread is blocked here.
    worker.join();
    runMainLoopUntil([&] { return order.size() == 100; });

    ASSERT_EQ(order.size(), 100u);
    for (int index = 0; index < 100; ++index) EXPECT_EQ(order[static_cast<std::size_t>(index)], index);
    EXPECT_TRUE(allOnMainThread);
}

// A thread still running while the process exits (a library scan, say) may post to the main
// queue after the exit handlers ran; the queue must still be there (AddressSanitizer saw it
// freed). In a child process, since the poster never stops.
TEST(DispatchQueueTest, MainQueueTakesBlocksWhileTheProcessExits)
{
    // This style runs the test binary afresh for the child instead of going on from a bare fork,
    // which matters in a process that may already have worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> posted{false};
            std::thread([&posted] {
                for (;;) {
                    mainQueue().async([] {});
                    // Tells the main thread that at least one block was posted, so that the exit
                    // starts with the queue in use. The thread may go on using this local flag,
                    // because std::exit doesn't unwind the stack of its caller.
                    posted.store(true, std::memory_order_release);
                }
            }).detach();
            while (!posted.load(std::memory_order_acquire)) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DispatchQueueTest, MainQueueSyncOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    // The main thread is the one that turns the loop, so waiting here for a later turn would block
    // for good. The block has to run inside the call.
    mainQueue().sync([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(mainQueue().isCurrent());
}

TEST(DispatchQueueTest, MainQueueSyncFromAnotherThreadReturnsOnlyOnceTheMainLoopRanIt)
{
    std::atomic<bool> ranOnMainThread = false;
    std::atomic<bool> sawResultAfterReturn = false;
    std::atomic<bool> finished = false;
    std::thread worker([&] {
        // Lives on the worker's stack and is written by the main thread. That works only because
        // sync holds the worker until the block has run.
        int result = 0;
        mainQueue().sync([&] {
            ranOnMainThread = isMainThread();
            result = 42;
        });
        sawResultAfterReturn = result == 42;
        finished = true;
    });
    // The loop must turn before the join. Joining first would deadlock: the worker waits in sync
    // for a main loop that nobody runs.
    runMainLoopUntil([&] { return finished.load(); });
    worker.join();

    EXPECT_TRUE(ranOnMainThread);
    EXPECT_TRUE(sawResultAfterReturn);
}

TEST(DispatchQueueTest, MainQueueAfterCountsOnTheMainLoopClockAndRunsWhileTracking)
{
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    bool ran = false;
    mainQueue().after(2s, [&] { ran = true; });

    // Stops one millisecond short of the 2 s delay; the next step brings the clock to exactly 2000
    // ms, where the block is due.
    driver.runFor(1999ms, RunLoopMode::tracking);
    EXPECT_FALSE(ran);
    driver.runFor(1ms, RunLoopMode::tracking);
    EXPECT_TRUE(ran);
}

TEST(DispatchQueueTest, SerialQueueRunsOneBlockAtATimeInOrder)
{
    const DispatchQueue queue = DispatchQueue::makeSerial("serial.order");
    // Deliberately unlocked: the queue's one-at-a-time rule is what protects it.
    std::vector<int> order;
    std::atomic<int> inside = 0;
    std::atomic<bool> overlapped = false;
    DispatchGroup group;
    for (int index = 0; index < 500; ++index)
        group.async(queue, [&, index] {
            // A block that enters while another is still inside raises the count to 2, which marks
            // the overlap.
            if (++inside > 1) overlapped = true;
            order.push_back(index);
            --inside;
        });
    ASSERT_TRUE(group.waitFor(kSafetyLimit));

    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 500u);
    for (int index = 0; index < 500; ++index) EXPECT_EQ(order[static_cast<std::size_t>(index)], index);
}

TEST(DispatchQueueTest, SerialQueueSyncWaitsForTheBlocksBeforeIt)
{
    const DispatchQueue queue = DispatchQueue::makeSerial("serial.sync");
    int count = 0;
    for (int index = 0; index < 100; ++index) queue.async([&] { ++count; });
    int seen = -1;
    // Queued behind the 100 blocks, so it sees their final count. The -1 it replaces would show
    // that it didn't run.
    queue.sync([&] { seen = count; });
    EXPECT_EQ(seen, 100);
}

TEST(DispatchQueueTest, SyncOntoASerialQueueFromItsOwnBlockRunsInsteadOfDeadlocking)
{
    const DispatchQueue queue = DispatchQueue::makeSerial("serial.reentrant");
    std::vector<std::string> events;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        // A block queued behind the running one could not start until that one ended, which in
        // turn would be waiting for it. Running it in place is why "inner" comes before "outer".
        queue.sync([&] { events.push_back("inner"); });
        events.push_back("outer");
    });
    EXPECT_EQ(events, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(queue.isCurrent());
}

TEST(DispatchQueueTest, SerialQueueFinishesItsBlocksAfterTheLastHandleIsGone)
{
    // Both semaphores are declared outside the inner scope because the blocks use them by
    // reference after the queue handle has gone.
    Semaphore gate;
    Semaphore done;
    {
        const DispatchQueue queue = DispatchQueue::makeSerial("serial.orphan");
        // Holds up the queue, so the second block is still pending when the handle is destroyed.
        queue.async([&] { gate.wait(); });
        queue.async([&] { done.signal(); });
    }
    gate.signal();
    EXPECT_TRUE(done.waitFor(kSafetyLimit));
}

TEST(DispatchQueueTest, GlobalQueueRunsBlocksSideBySide)
{
    // The blocks meet in the middle: the fourth to arrive signals four times, one for each waiter
    // including itself. With fewer than four running together, the early ones would sit in their
    // wait until the time limit.
    constexpr int kBlocks = 4;
    std::atomic<int> arrived = 0;
    Semaphore everyoneHere;
    std::atomic<int> metTheOthers = 0;
    DispatchGroup group;
    for (int index = 0; index < kBlocks; ++index)
        group.async(globalQueue(), [&] {
            // Each block waits for all the others to be running at the same time.
            if (++arrived == kBlocks)
                for (int other = 0; other < kBlocks; ++other) everyoneHere.signal();
            if (everyoneHere.waitFor(kSafetyLimit)) ++metTheOthers;
        });
    // Twice the limit of the wait inside the blocks, so that a failed meeting times out there
    // first and shows up as a low count below.
    ASSERT_TRUE(group.waitFor(kSafetyLimit * 2));
    EXPECT_EQ(metTheOthers.load(), kBlocks);
}

TEST(DispatchQueueTest, BlocksKnowTheirQueue)
{
    const DispatchQueue serial = DispatchQueue::makeSerial("serial.current", QueuePriority::low);
    EXPECT_EQ(serial.label(), "serial.current");
    EXPECT_EQ(serial.priority(), QueuePriority::low);
    bool serialIsCurrent = false;
    // Starts as true so that the check below also fails if the block didn't run.
    bool globalIsCurrent = true;
    serial.sync([&] {
        serialIsCurrent = serial.isCurrent();
        globalIsCurrent = globalQueue().isCurrent();
    });
    EXPECT_TRUE(serialIsCurrent);
    EXPECT_FALSE(globalIsCurrent);

    bool onBackground = false;
    DispatchGroup group;
    group.async(globalQueue(QueuePriority::background), [&] {
        onBackground = globalQueue(QueuePriority::background).isCurrent() && !mainQueue().isCurrent();
    });
    ASSERT_TRUE(group.waitFor(kSafetyLimit));
    EXPECT_TRUE(onBackground);
    EXPECT_FALSE(globalQueue(QueuePriority::high) == globalQueue(QueuePriority::background));
}

TEST(DispatchQueueTest, AfterOnASerialQueueRunsOnThatQueue)
{
    const DispatchQueue queue = DispatchQueue::makeSerial("serial.after");
    Semaphore done;
    bool onQueue = false;
    queue.after(5ms, [&] {
        // Written before the signal, which is what lets the test read it after the wait without a
        // lock.
        onQueue = queue.isCurrent();
        done.signal();
    });
    ASSERT_TRUE(done.waitFor(kSafetyLimit));
    EXPECT_TRUE(onQueue);
}

}  // namespace
