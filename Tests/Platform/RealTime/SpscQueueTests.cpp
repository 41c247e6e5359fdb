/*
 * Runs consecutive integers through a bounded queue, first on one thread and then from a producer
 * to a consumer thread. Because the numbers are consecutive, a lost, repeated or reordered element
 * shows as a mismatch with the next expected one.
 */
#include "Platform/RealTime/SpscQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(SpscQueueTest, KeepsOrderAcrossTheWrapAndAnswersFalseWhenEmpty)
{
    platform::rt::SpscQueue<int, 4> queue;
    int value = -1;
    EXPECT_FALSE(queue.tryPop(value));
    EXPECT_EQ(value, -1);
    int next = 0;
    for (int round = 0; round < 5; ++round) {   // pushes and pops run past the capacity
        // At most three elements wait at a time, so each push has to succeed.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.tryPush(next + i));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.tryPop(value));
            EXPECT_EQ(value, next + i);
        }
        next += 3;
    }
    EXPECT_FALSE(queue.tryPop(value));
    EXPECT_EQ(queue.droppedCount(), 0u);
}

TEST(SpscQueueTest, AConsumerOnAnotherThreadSeesEveryEventOnceInOrder)
{
    platform::rt::SpscQueue<std::int64_t, 16> queue;
    constexpr std::int64_t kEvents = 100000;
    std::atomic<bool> outOfOrder{false};
    std::thread consumer([&] {
        std::int64_t expected = 0;
        std::int64_t value = 0;
        while (expected < kEvents) {
            if (!queue.tryPop(value)) {
                std::this_thread::yield();
                continue;
            }
            if (value != expected) outOfOrder = true;
            ++expected;
        }
    });
    // A refused push is retried with the same number: skipping it would leave the consumer short
    // of kEvents pops and looping forever.
    for (std::int64_t i = 0; i < kEvents; ++i)
        while (!queue.tryPush(i)) std::this_thread::yield();
    consumer.join();
    EXPECT_FALSE(outOfOrder);
}

}  // namespace
