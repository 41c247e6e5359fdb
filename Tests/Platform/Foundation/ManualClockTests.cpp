/*
 * Checks that a hand-moved clock stands still between calls to advance and set, and that the
 * steady clock never goes backwards.
 */
#include "Platform/Foundation/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;
using namespace std::chrono_literals;

namespace {

TEST(ManualClockTest, StandsStillUntilMoved)
{
    ManualClock clock;
    const MonotonicTime start = clock.now();
    EXPECT_EQ(clock.now(), start);
    EXPECT_TRUE(clock.isManual());

    clock.advance(250ms);
    EXPECT_EQ(clock.now(), start + 250ms);
    // Takes an absolute time: 2 s after the start, not 2 s after the 250 ms already added.
    clock.set(start + 2s);
    EXPECT_EQ(clock.now(), start + 2s);
}

TEST(ManualClockTest, StartsWhereItIsTold)
{
    const MonotonicTime start(10s);
    EXPECT_EQ(ManualClock(start).now(), start);
}

TEST(ManualClockTest, RealClockIsNotManualAndNeverRunsBack)
{
    const auto real = Clock::steady();
    EXPECT_FALSE(real->isManual());
    const MonotonicTime first = real->now();
    EXPECT_GE(real->now(), first);
}

}  // namespace
