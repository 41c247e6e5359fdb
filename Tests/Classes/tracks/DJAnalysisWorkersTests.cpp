/*
 * Queues jobs on a small thread pool and checks that waitForAll returns only when they have all
 * run, whether the pool has no threads, one or three. The jobs record what they see in locals of
 * the test body, guarded by a mutex, and the test reads them after the wait. Further tests look at
 * the name and priority of the workers and at how many threads a given core count yields.
 */
#include "Classes/tracks/DJAnalysisWorkers.h"

#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

struct WorkerCase {
    std::size_t threads;
    bool onTheCaller;  // whether every job runs on the thread that queued it
};

class DJAnalysisWorkersTest : public ::testing::TestWithParam<WorkerCase> {};

TEST_P(DJAnalysisWorkersTest, EveryJobHasRunWhenTheWaitReturns)
{
    const WorkerCase& c = GetParam();
    DJAnalysisWorkers workers("DJAnalysisWorkersTest", c.threads);
    EXPECT_EQ(workers.threadCount(), c.threads);
    std::mutex lock;
    std::set<std::thread::id> threads;
    int ran = 0;
    // The rounds share one pool, so the totals of 50, 100 and 150 also show that it takes new jobs
    // after a wait.
    for (int round = 1; round <= 3; ++round) {
        for (int job = 0; job < 50; ++job)
            workers.run([&] {
                const std::lock_guard guard(lock);
                threads.insert(std::this_thread::get_id());
                ++ran;
            });
        workers.waitForAll();
        const std::lock_guard guard(lock);
        EXPECT_EQ(ran, 50 * round);
    }
    if (c.onTheCaller)
        EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    else
        EXPECT_LE(threads.size(), c.threads + 1);  // the caller takes jobs too while it waits
}

INSTANTIATE_TEST_SUITE_P(Threads, DJAnalysisWorkersTest,
                         ::testing::Values(WorkerCase{0, true}, WorkerCase{1, false}, WorkerCase{3, false}));

TEST(DJAnalysisWorkersTest, WorkersAreNamedForTheirOwnerAndRunAtIdlePriority)
{
    DJAnalysisWorkers workers("DJAnalysisWorkersTest", 2);
    const std::thread::id caller = std::this_thread::get_id();
    // Two jobs that wait for each other cannot both run on the caller: one runs on a worker.
    std::latch bothStarted(2);
    std::mutex lock;
    std::set<std::string> workerNames;
    bool workersIdle = true;
    for (int job = 0; job < 2; ++job)
        workers.run([&] {
            // This has to come before the mutex is taken: a job holding the mutex here would keep
            // the other from getting past it if the order were reversed, and the latch would never
            // open.
            bothStarted.arrive_and_wait();
            // The caller may take one of the jobs during the wait, and its own name and priority
            // say nothing about the workers.
            if (std::this_thread::get_id() == caller)
                return;
            const std::lock_guard guard(lock);
            workerNames.insert(platform::Thread::currentName());
            workersIdle = workersIdle && platform::Thread::isCurrentBackgroundPriority();
        });
    workers.waitForAll();
    const std::lock_guard guard(lock);
    // Equal names collapse in the set, so this holds whether one or both jobs ran on workers, and
    // fails if none did.
    EXPECT_EQ(workerNames, std::set<std::string>{platform::Thread::nameForClass("DJAnalysisWorkersTest")});
    EXPECT_TRUE(workersIdle);
}

TEST(DJAnalysisWorkersTest, TheThreadCountLeavesTheOwnersCoreAndStaysSmall)
{
    // The expected values follow the core count less one, capped at 3: 4 cores give 3 and so do
    // 64. A count of 0 gives 0 and does not wrap round.
    EXPECT_EQ(DJAnalysisWorkers::threadCountFor(0), 0u);
    EXPECT_EQ(DJAnalysisWorkers::threadCountFor(1), 0u);
    EXPECT_EQ(DJAnalysisWorkers::threadCountFor(2), 1u);
    EXPECT_EQ(DJAnalysisWorkers::threadCountFor(4), 3u);
    EXPECT_EQ(DJAnalysisWorkers::threadCountFor(64), 3u);
}

}  // namespace
