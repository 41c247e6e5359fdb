/*
 * Drives timed animations on a run loop whose clock is moved by hand, so elapsed times are exact
 * and nothing really waits. A recording delegate notes the order of callbacks, while the tests
 * start, stop, refuse and restart animations and read their progress between steps. Many tests use
 * 4 frames a second, so that steps fall every 250 ms and progress takes round values. The curve
 * function is checked apart from any timing.
 */
#include "Classes/core/QBAnimation.h"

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

// Is a platform object as well as a delegate, because the tests need its reference count and its
// disappearance.
class RecordingDelegate : public platform::Object, public QBAnimationDelegate {
public:
    bool animationShouldStart(QBAnimation&) override
    {
        events.push_back("shouldStart");
        return allowStart;
    }
    void animationDidStop(QBAnimation&) override { events.push_back("didStop"); }
    void animationDidEnd(QBAnimation& animation) override
    {
        events.push_back("didEnd");
        // Read inside the callback, since reading it later could not show what the delegate sees
        // at that moment.
        progressAtEnd = animation.currentProgress();
    }

    bool allowStart = true;
    // No real progress is negative, so -1 would reveal that the end was not reported.
    float progressAtEnd = -1.0f;
    std::vector<std::string> events;
};

class QBAnimationTest : public ::testing::Test {
protected:
    // Installed for each test on the current thread's loop; runFor moves the manual clock and lets
    // due steps run.
    platform::RunLoopDriver driver{platform::RunLoop::current(), std::make_shared<platform::ManualClock>()};
};

struct CurveCase {
    std::int32_t curve;
    double x;
    double expected;
};

class QBAnimationCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(QBAnimationCurveTest, ShapesTheProgress)
{
    EXPECT_NEAR(QBAnimation::applyCurve(GetParam().curve, GetParam().x), GetParam().expected, 1e-12);
}

// Ease-in-out applies x²(3 - 2x) twice: 0.25 first gives 0.15625, which goes through the formula
// again. At 0.5, kEaseIn is ahead of linear at 0.875, which is 1 - 0.5³, and kEaseOut is behind at
// 0.125, which is 0.5³. The unknown curve 42 falls back to linear.
INSTANTIATE_TEST_SUITE_P(Table, QBAnimationCurveTest,
                         ::testing::Values(CurveCase{QBAnimation::kEaseInOut, 0.5, 0.5},
                                           CurveCase{QBAnimation::kEaseInOut, 0.25, 0.15625 * 0.15625 * (3 - 2 * 0.15625)},
                                           CurveCase{QBAnimation::kEaseIn, 0.5, 0.875},
                                           CurveCase{QBAnimation::kEaseOut, 0.5, 0.125},
                                           CurveCase{QBAnimation::kLinear, 0.3, 0.3},
                                           CurveCase{42, 0.3, 0.3},
                                           CurveCase{QBAnimation::kEaseInOut, 1.0, 1.0},
                                           CurveCase{QBAnimation::kEaseIn, 1.0, 1.0},
                                           CurveCase{QBAnimation::kEaseOut, 1.0, 1.0},
                                           CurveCase{QBAnimation::kEaseInOut, 0.0, 0.0}));

TEST_F(QBAnimationTest, APlainAnimationStepsAtSixtyFramesASecond)
{
    auto animation = platform::make<QBAnimation>(1.0);
    EXPECT_EQ(animation->frameRate(), 60.0f);
    EXPECT_EQ(animation->animationCurve(), QBAnimation::kLinear);
    animation->startAnimation();
    // One frame lasts about 16.7 ms, so 17 ms holds exactly one step. The tolerance is tight
    // enough to tell the step's 1/60 from the 0.017 of the clock.
    driver.runFor(17ms);
    EXPECT_NEAR(animation->currentProgress(), 1.0f / 60, 1e-4);
    // A running animation keeps itself alive, and the loop it steps on is shared with the tests
    // that follow.
    animation->stopAnimation();
}

TEST_F(QBAnimationTest, RunsToItsEndAndTellsTheDelegate)
{
    auto delegate = platform::make<RecordingDelegate>();
    auto animation = platform::make<QBAnimation>(1.0);
    animation->setFrameRate(4.0f);
    animation->setDelegate(delegate.get());
    animation->startAnimation();
    EXPECT_TRUE(animation->isAnimating());
    // At 4 frames a second the second step falls at 500 ms, exactly half of the one-second
    // duration.
    driver.runFor(500ms);
    EXPECT_FLOAT_EQ(animation->currentProgress(), 0.5f);
    // Brings the total to 1100 ms, past the last step at one second.
    driver.runFor(600ms);
    EXPECT_FALSE(animation->isAnimating());
    // A natural end reports didEnd alone; didStop belongs to an explicit stop.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"shouldStart", "didEnd"}));
    EXPECT_EQ(delegate->progressAtEnd, 0.0f);   // cleaned up before the delegate hears of the end
}

TEST_F(QBAnimationTest, AZeroDurationEndsOnTheFirstStep)
{
    auto delegate = platform::make<RecordingDelegate>();
    auto animation = platform::make<QBAnimation>(0.0);
    animation->setDelegate(delegate.get());
    animation->startAnimation();
    // Enough for one step at the default 60 frames a second, which must already find the animation
    // finished.
    driver.runFor(20ms);
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_EQ(delegate->events.back(), "didEnd");
}

TEST_F(QBAnimationTest, StoppingTellsDidStopNotDidEnd)
{
    auto delegate = platform::make<RecordingDelegate>();
    auto animation = platform::make<QBAnimation>(1.0);
    animation->setDelegate(delegate.get());
    animation->stopAnimation();   // idle: nothing
    animation->startAnimation();
    driver.runFor(100ms);
    animation->stopAnimation();
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_EQ(animation->currentProgress(), 0.0f);
    // Runs well past the original end, to show that a stopped animation does not report an end
    // later.
    driver.runFor(2s);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"shouldStart", "didStop"}));
}

TEST_F(QBAnimationTest, ARefusingDelegateKeepsItIdleAndAStartWhileRunningChangesNothing)
{
    auto delegate = platform::make<RecordingDelegate>();
    delegate->allowStart = false;
    auto animation = platform::make<QBAnimation>(1.0);
    animation->setDelegate(delegate.get());
    // The delegate is asked and says no, which leaves one event and no running animation.
    animation->startAnimation();
    EXPECT_FALSE(animation->isAnimating());

    delegate->allowStart = true;
    animation->setFrameRate(4.0f);
    animation->startAnimation();
    driver.runFor(500ms);
    animation->startAnimation();   // already running: the start time stays
    driver.runFor(250ms);
    // 750 ms after the first start. Had the second start reset the time, only 250 ms would count
    // and progress would be 0.25.
    EXPECT_FLOAT_EQ(animation->currentProgress(), 0.75f);
    // One shouldStart from the refused start and one from the accepted start; the start while
    // running did not ask again.
    EXPECT_EQ(delegate->events.size(), 2u);
    animation->stopAnimation();
}

TEST_F(QBAnimationTest, AnIdleAnimationCanRunAgain)
{
    auto animation = platform::make<QBAnimation>(0.5);
    animation->setFrameRate(4.0f);
    animation->startAnimation();
    driver.runFor(1s);
    EXPECT_FALSE(animation->isAnimating());
    animation->startAnimation();
    // Time counts from the second start: 250 ms of a 500 ms duration is half, whatever the first
    // run used.
    driver.runFor(250ms);
    EXPECT_FLOAT_EQ(animation->currentProgress(), 0.5f);
    animation->stopAnimation();
}

TEST_F(QBAnimationTest, TheDelegateIsNotRetainedAndMayGoAway)
{
    auto delegate = platform::make<RecordingDelegate>();
    auto animation = platform::make<QBAnimation>(1.0);
    animation->setDelegate(delegate.get());
    // Still one reference, the test's own, so setting the delegate took none.
    EXPECT_EQ(delegate->retainCount(), 1);
    animation->startAnimation();
    // Drops the last reference while the animation runs; its delegate must then read as null
    // instead of dangling.
    delegate = nullptr;
    EXPECT_EQ(animation->delegate(), nullptr);
    driver.runFor(2s);   // ends without a delegate
    EXPECT_FALSE(animation->isAnimating());
}

TEST_F(QBAnimationTest, ARunningAnimationKeepsItselfAliveUntilItEnds)
{
    auto delegate = platform::make<RecordingDelegate>();
    {
        auto animation = platform::make<QBAnimation>(0.5);
        animation->setDelegate(delegate.get());
        // The block's end drops the only outside reference. The delegate lives outside the block
        // because the animation would not keep it alive.
        animation->startAnimation();
    }
    driver.runFor(1s);
    EXPECT_EQ(delegate->events.back(), "didEnd");
}

TEST_F(QBAnimationTest, ItStepsWhileTheLoopTracksATouch)
{
    auto animation = platform::make<QBAnimation>(1.0);
    animation->setFrameRate(4.0f);
    animation->startAnimation();
    // A loop in tracking mode serves only what is registered for that mode, so progress here shows
    // that the steps are.
    driver.runFor(500ms, platform::RunLoopMode::tracking);
    EXPECT_FLOAT_EQ(animation->currentProgress(), 0.5f);
    animation->stopAnimation();
}

}  // namespace

namespace {

class QBAnimationRateTest : public ::testing::TestWithParam<float> {};

TEST_P(QBAnimationRateTest, ARateThatIsNoPositiveNumberStepsAtSixty)
{
    // Made in the body because this suite derives from the parameter base and not from the fixture
    // with the driver.
    platform::RunLoopDriver driver{platform::RunLoop::current(), std::make_shared<platform::ManualClock>()};
    auto animation = platform::make<QBAnimation>(1.0);
    animation->setFrameRate(GetParam());
    animation->startAnimation();
    driver.runFor(std::chrono::milliseconds(17));
    EXPECT_NEAR(animation->currentProgress(), 1.0f / 60, 1e-4);
    animation->stopAnimation();
}

// NaN makes every ordered comparison false, so a test for "zero or less" would let it through, and
// infinity would give a frame length of zero. Both have to end at 60, like zero and the negative
// rate.
INSTANTIATE_TEST_SUITE_P(Table, QBAnimationRateTest,
                         ::testing::Values(0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity()));

}  // namespace
