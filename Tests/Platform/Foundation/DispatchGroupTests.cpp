/*
 * Tests a group that counts outstanding work, entered and left by hand or through async, and that
 * lets a caller block until the count is zero or have a block queued at that moment. Enters and
 * leaves must balance for a wait to succeed. Blocks hand results back through a semaphore, an
 * atomic or the main run loop.
 */
#include "Platform/Foundation/DispatchGroup.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr Duration kSafetyLimit = 60s;

TEST(DispatchGroupTest, WaitReturnsOnceAllWorkHasLeft)
{
    DispatchGroup group;
    // Atomic because blocks on the global queue may run at the same time.
    std::atomic<int> count = 0;
    for (int index = 0; index < 50; ++index) group.async(globalQueue(), [&] { ++count; });
    group.wait();
    EXPECT_EQ(count.load(), 50);
}

TEST(DispatchGroupTest, NotifyWaitsForTheLastLeave)
{
    DispatchGroup group;
    const DispatchQueue queue = DispatchQueue::makeSerial("group.notify");
    std::atomic<bool> notified = false;
    Semaphore done;
    group.enter();
    group.enter();
    // Registered while two enters are open, so the first leave below must not release it.
    group.notify(queue, [&] {
        notified = true;
        done.signal();
    });
    group.leave();
    queue.sync([] {});  // anything the notify had queued would have run by now
    EXPECT_FALSE(notified);

    group.leave();
    ASSERT_TRUE(done.waitFor(kSafetyLimit));
    EXPECT_TRUE(notified);
}

TEST(DispatchGroupTest, NotifyOnAnEmptyGroupRunsOnItsQueue)
{
    DispatchGroup group;
    const DispatchQueue queue = DispatchQueue::makeSerial("group.empty");
    Semaphore done;
    // A plain bool is enough: the block writes it before it signals, and the test reads it after
    // the wait.
    bool onQueue = false;
    group.notify(queue, [&] {
        onQueue = queue.isCurrent();
        done.signal();
    });
    ASSERT_TRUE(done.waitFor(kSafetyLimit));
    EXPECT_TRUE(onQueue);
}

TEST(DispatchGroupTest, WaitForGivesUpWhileWorkRemains)
{
    DispatchGroup group;
    group.enter();
    EXPECT_FALSE(group.waitFor(1ms));
    group.leave();
    // A zero timeout only polls, so this passes only if the leave has already taken effect.
    EXPECT_TRUE(group.waitFor(Duration::zero()));
}

TEST(DispatchGroupTest, NotifyOnTheMainQueueRunsOnTheMainThread)
{
    DispatchGroup group;
    bool ranOnMain = false;
    bool ran = false;
    group.async(globalQueue(), [] {});
    group.notify(mainQueue(), [&] {
        ran = true;
        ranOnMain = isMainThread();
        RunLoop::main().stop();
    });
    // The stopped result shows that the notify block ended the loop; reaching the time limit would
    // give another result.
    EXPECT_EQ(RunLoop::main().runUntil(RunLoop::main().now() + kSafetyLimit), RunLoopResult::stopped);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ranOnMain);
}

TEST(DispatchGroupTest, CopiesShareOneGroup)
{
    DispatchGroup group;
    const DispatchGroup copy = group;
    // Entered through the copy and left through the original: the pair balances only if both
    // handles share one count.
    copy.enter();
    EXPECT_FALSE(group.waitFor(Duration::zero()));
    group.leave();
    EXPECT_TRUE(copy.waitFor(Duration::zero()));
}

}  // namespace
