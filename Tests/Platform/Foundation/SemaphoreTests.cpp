/*
 * Tests the semaphore as a counter: each signal adds one, each successful wait takes one, and a
 * timed wait reports false when none comes. Zero-length waits read the count without blocking.
 */
#include "Platform/Foundation/Semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

TEST(SemaphoreTest, InitialCountIsAvailableAtOnce)
{
    Semaphore semaphore(2);
    EXPECT_TRUE(semaphore.waitFor(Duration::zero()));
    EXPECT_TRUE(semaphore.waitFor(Duration::zero()));
    EXPECT_FALSE(semaphore.waitFor(Duration::zero()));
}

TEST(SemaphoreTest, SignalFromAnotherThreadWakesAWaiter)
{
    Semaphore semaphore;
    std::thread signaller([&] { semaphore.signal(); });
    semaphore.wait();
    signaller.join();
    // The signal may come before or after the wait begins. Either way that wait used it up,
    // leaving nothing.
    EXPECT_FALSE(semaphore.waitFor(Duration::zero()));
}

TEST(SemaphoreTest, CountsEverySignal)
{
    Semaphore semaphore;
    std::vector<std::thread> signallers;
    for (int thread = 0; thread < 4; ++thread)
        signallers.emplace_back([&] {
            for (int index = 0; index < 25; ++index) semaphore.signal();
        });
    // With every signaller finished, all 4 × 25 = 100 signals are in, so exactly 100 zero-length
    // waits succeed.
    for (auto& signaller : signallers) signaller.join();
    for (int index = 0; index < 100; ++index) EXPECT_TRUE(semaphore.waitFor(Duration::zero())) << index;
    EXPECT_FALSE(semaphore.waitFor(Duration::zero()));
}

TEST(SemaphoreTest, WaitForGivesUpWithoutASignal)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.waitFor(1ms));
}

}  // namespace
