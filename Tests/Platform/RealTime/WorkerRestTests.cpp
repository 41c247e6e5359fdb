#include "Platform/RealTime/WorkerRest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(WorkerRestTest, ARestThatIsCutShortAtOnceAnswersSoWithoutResting)
{
    int looks = 0;
    EXPECT_TRUE(platform::rt::restFor(std::chrono::hours(1), [&] { return ++looks > 0; }));
    EXPECT_EQ(looks, 1);
}

TEST(WorkerRestTest, ARestRunsOutWhenNothingCutsItShort)
{
    int looks = 0;
    EXPECT_FALSE(platform::rt::restFor(std::chrono::milliseconds(2), [&] {
        ++looks;
        return false;
    }));
    EXPECT_GE(looks, 1);
}

// Another thread raises the flag, as a render thread asks a worker to stop: the rest ends
// although it was meant to last an hour.
TEST(WorkerRestTest, AFlagRaisedByAnotherThreadEndsTheRest)
{
    std::atomic<bool> stop{false};
    std::thread other([&] { stop.store(true, std::memory_order_release); });
    EXPECT_TRUE(platform::rt::restFor(std::chrono::hours(1), [&] { return stop.load(std::memory_order_acquire); }));
    other.join();
}

}  // namespace
