/*
 * Checks the order in which the pool runs work, its thread limit, and how it behaves when waited
 * on, destroyed or left running at process exit. Tests hold workers back with semaphores or flags
 * to bring the pool into a known state, then let them go and look at the results.
 */
#include "Platform/Foundation/WorkerPool.h"

#include "Platform/Foundation/Semaphore.h"
#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Bounds each wait that uses it, so a pool that never runs the work fails the test instead of
// hanging it.
constexpr Duration kSafetyLimit = 60s;

TEST(WorkerPoolTest, TakesHigherPrioritiesFirst)
{
    // With a single worker, jobs run one after another and their order can be compared exactly.
    WorkerPool pool(1);
    Semaphore gate;
    Semaphore busy;
    std::vector<std::string> order;
    std::mutex lock;
    const auto record = [&](const char* name) {
        // The name is captured by value because the parameter is gone once record returns, while
        // the job runs later.
        return [&, name] {
            const std::lock_guard guard(lock);
            order.emplace_back(name);
        };
    };
    pool.submit(QueuePriority::standard, [&] {
        busy.signal();
        gate.wait();
    });
    busy.wait();  // the only worker is taken, so everything below queues up
    pool.submit(QueuePriority::background, record("background"));
    pool.submit(QueuePriority::low, record("low"));
    pool.submit(QueuePriority::standard, record("standard"));
    pool.submit(QueuePriority::high, record("high"));
    pool.submit(QueuePriority::high, record("high again"));
    Semaphore done;
    // Submitted last at the lowest priority, so by the time it signals, all the recorded jobs have
    // run.
    pool.submit(QueuePriority::background, [&] { done.signal(); });
    gate.signal();
    ASSERT_TRUE(done.waitFor(kSafetyLimit));

    const std::lock_guard guard(lock);
    // The two high entries also show that equal priorities keep the order of submission.
    EXPECT_EQ(order, (std::vector<std::string>{"high", "high again", "standard", "low", "background"}));
}

TEST(WorkerPoolTest, DelayedWorkRunsInDateOrder)
{
    WorkerPool pool(1);
    std::vector<int> order;
    std::mutex lock;
    Semaphore done;
    const MonotonicTime now = std::chrono::steady_clock::now();
    // The later job is submitted first, so running by submission would give 2, 1. Its signal can
    // end the wait for both, since the job due at 10 ms comes before it on the one worker.
    pool.submitAt(now + 20ms, QueuePriority::standard, [&] {
        {
            // The inner scope frees the lock before the signal, so the woken test need not wait
            // for it.
            const std::lock_guard guard(lock);
            order.push_back(2);
        }
        done.signal();
    });
    pool.submitAt(now + 10ms, QueuePriority::standard, [&] {
        const std::lock_guard guard(lock);
        order.push_back(1);
    });
    ASSERT_TRUE(done.waitFor(kSafetyLimit));
    const std::lock_guard guard(lock);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(WorkerPoolTest, DestructionRunsTheWorkAlreadySubmitted)
{
    std::atomic<int> count = 0;
    {
        // The pool's destructor runs at the end of this scope, while count is still alive for the
        // jobs it has to finish.
        WorkerPool pool(2);
        for (int index = 0; index < 200; ++index) pool.submit(QueuePriority::low, [&] { ++count; });
    }
    EXPECT_EQ(count.load(), 200);
}

TEST(WorkerPoolTest, WaitingUntilIdleEndsOnceTheRunningWorkHasEnded)
{
    WorkerPool pool(2);
    std::atomic<bool> release = false;
    std::atomic<int> done = 0;
    // Three jobs for two workers leave one queued, so becoming idle takes the queue as well as the
    // running jobs.
    for (int index = 0; index < 3; ++index)
        pool.submit(QueuePriority::low, [&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
        });
    // Delayed work not yet due does not hold the wait up.
    pool.submitAt(std::chrono::steady_clock::now() + std::chrono::hours(1), QueuePriority::low, [] {});
    EXPECT_FALSE(pool.waitUntilIdle(std::chrono::milliseconds(50)));
    release = true;
    EXPECT_TRUE(pool.waitUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(done.load(), 3);
}

TEST(WorkerPoolTest, GrowsOnlyToItsMaximum)
{
    WorkerPool pool(3);
    Semaphore gate;
    std::atomic<int> finished = 0;
    // Each job blocks at the gate, so demand stays above the limit while the threads are counted.
    for (int index = 0; index < 10; ++index)
        pool.submit(QueuePriority::standard, [&] {
            gate.wait();
            ++finished;
        });
    EXPECT_LE(pool.threadCount(), 3u);
    EXPECT_EQ(pool.maximumThreads(), 3u);
    for (int index = 0; index < 10; ++index) gate.signal();
}

TEST(WorkerPoolTest, WorkersAreNamed)
{
    std::string name;
    Semaphore done;
    WorkerPool::shared().submit(QueuePriority::standard, [&] {
        // Written on the worker and read by the test only after the semaphore wait, which orders
        // the two accesses.
        name = currentThreadName();
        done.signal();
    });
    ASSERT_TRUE(done.waitFor(kSafetyLimit));
    EXPECT_EQ(name, "com.corvandine.WorkerPool");
    EXPECT_GE(WorkerPool::shared().maximumThreads(), 4u);
}

// Work still running as the process exits (a scan, an analysis) neither holds the exit up nor
// meets a destroyed pool, and neither does a thread that goes on submitting. In a child
// process, since neither ever ends.
TEST(WorkerPoolTest, TheSharedPoolOutlivesTheExitHandlers)
{
    // The threadsafe style starts the test binary afresh for the child, instead of just forking a
    // process that may already have pool threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(60);   // a pool that joined its workers at exit would wait for ever
            std::atomic<bool> running{false};
            WorkerPool::shared().submit(QueuePriority::standard, [&running] {
                // Tells the main thread that this job is truly running before it calls exit; the
                // release pairs with the acquire load there.
                running.store(true, std::memory_order_release);
                for (;;) std::this_thread::sleep_for(1s);
            });
            std::thread([] {
                for (;;) WorkerPool::shared().submit(QueuePriority::low, [] {});
            }).detach();
            while (!running.load(std::memory_order_acquire)) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
