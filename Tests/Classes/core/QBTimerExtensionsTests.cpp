/*
 * Checks timers scheduled through QBTimerExtensions by moving a manual clock, so that no test
 * waits in real time. Firings are gathered in a small target object, whose list shows how often
 * and with what value it was called. The tests cover the run loop's modes, one-shot use, a target
 * that goes away and intervals that no clock can hold.
 */
#include "Classes/core/QBTimerExtensions.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class Ticker : public platform::Object {
public:
    void tick(platform::Timer&, const platform::Value& userInfo) { ticks.push_back(userInfo.toString()); }
    std::vector<std::string> ticks;
};

class QBTimerExtensionsTest : public ::testing::Test {
protected:
    platform::RunLoopDriver driver{platform::RunLoop::current(), std::make_shared<platform::ManualClock>()};
    platform::Ref<Ticker> ticker = platform::make<Ticker>();
};

TEST_F(QBTimerExtensionsTest, KeepsFiringWhileTheLoopTracksATouch)
{
    auto timer = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(&Ticker::tick, *ticker, 0.25,
                                                                                          "info", true);
    // A 0.25 second interval fits twice into each half second, so either mode brings two ticks. A
    // timer scheduled for the default mode alone would miss the first two.
    driver.runFor(500ms, platform::RunLoopMode::tracking);
    driver.runFor(500ms, platform::RunLoopMode::defaultMode);
    EXPECT_EQ(ticker->ticks, (std::vector<std::string>{"info", "info", "info", "info"}));
    timer->invalidate();
    driver.runFor(1s);
    EXPECT_EQ(ticker->ticks.size(), 4u);
}

TEST_F(QBTimerExtensionsTest, AOneShotTimerFiresOnce)
{
    auto timer = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(&Ticker::tick, *ticker, 0.1,
                                                                                          platform::Value(), false);
    driver.runFor(1s);
    EXPECT_EQ(ticker->ticks.size(), 1u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(QBTimerExtensionsTest, StopsOnceTheTargetIsGone)
{
    auto timer = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(&Ticker::tick, *ticker, 0.1,
                                                                                          platform::Value(), true);
    EXPECT_EQ(ticker->retainCount(), 1);   // not retained by the timer
    // This was the sole reference, so the ticker is destroyed here; the timer has to notice that
    // and end itself, not call into it.
    ticker = nullptr;
    driver.runFor(300ms);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(QBTimerExtensionsTest, AnIntervalOutOfRangeIsClampedNotOverflowed)
{
    // 1e300 seconds becomes a far-off time and the timer stays valid, while the NaN below fires
    // within the second that is run.
    auto never = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(&Ticker::tick, *ticker, 1e300,
                                                                                          "never", false);
    auto soon = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(
        &Ticker::tick, *ticker, std::numeric_limits<double>::quiet_NaN(), "soon", false);
    driver.runFor(1s);
    EXPECT_EQ(ticker->ticks, std::vector<std::string>{"soon"});
    EXPECT_TRUE(never->isValid());
    // Still pending on the current run loop, so it is ended by hand.
    never->invalidate();
}

}  // namespace
