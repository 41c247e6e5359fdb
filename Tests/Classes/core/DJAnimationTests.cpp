/*
 * Checks an animation that moves numeric properties of objects, found by key, from a start to an
 * end value. A run loop driver with a manual clock supplies the time, so the steps of a run are
 * predictable. On each step the progress, shaped by a curve or by the delegate, is turned into a
 * value for each entry and written to its target. The target records the level writes and the
 * delegate records how the run ended, so both values and order can be checked.
 */
#include "Classes/core/DJAnimation.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records every value written to its "level" and "gain".
class AnimatedTarget : public platform::Object {
    QB_OBJECT(AnimatedTarget)
public:
    float level() const { return _level; }
    void setLevel(float level)
    {
        _level = level;
        writes.push_back(level);
    }
    float gain() const { return _gain; }
    void setGain(float gain) { _gain = gain; }

    // Holds the level writes in order; for gain only the latest value is kept.
    std::vector<float> writes;

private:
    // Negative, and so outside the ranges animated here, which makes a property that was never
    // written easy to recognise.
    float _level = -1.0f;
    float _gain = -1.0f;
};

const platform::ClassInfo& AnimatedTarget::staticClassInfo()
{
    // Ties each key to its getter and setter, which is how the animation reaches setLevel from the
    // string "level". The static is built once, on the first call.
    static const auto info = platform::ClassInfo::describe<AnimatedTarget>("AnimatedTarget", platform::Object::staticClassInfo())
                                 .property("level", &AnimatedTarget::level, &AnimatedTarget::setLevel)
                                 .property("gain", &AnimatedTarget::gain, &AnimatedTarget::setGain);
    return info;
}

// Logs the stop and end events and can reshape the progress. It holds the target by reference, so
// the target must outlive it.
class EndDelegate : public platform::Object, public QBAnimationDelegate {
public:
    explicit EndDelegate(AnimatedTarget& target) : _target(target) {}
    void animationDidStop(QBAnimation&) override { events.push_back("didStop"); }
    void animationDidEnd(QBAnimation&) override
    {
        events.push_back("didEnd");
        // Reading the level at this moment shows whether a reset was written before the event was
        // sent.
        levelAtEnd = _target.level();
    }
    float animationValueForProgress(QBAnimation&, float progress) override
    {
        return squared ? progress * progress : progress;
    }

    bool squared = false;
    float levelAtEnd = 0.0f;
    std::vector<std::string> events;

private:
    AnimatedTarget& _target;
};

class DJAnimationTest : public ::testing::Test {
protected:
    platform::RunLoopDriver driver{platform::RunLoop::current(), std::make_shared<platform::ManualClock>()};
    platform::Ref<AnimatedTarget> target = platform::make<AnimatedTarget>();
};

TEST_F(DJAnimationTest, HalfASecondWritesAboutThirtyRisingValuesEndingAtOne)
{
    auto animation = DJAnimation::animationWithDuration(0.5);
    EXPECT_EQ(animation->frameRate(), 60.0f);
    animation->addObject(target.get(), "level", 0.0f, 1.0f);
    animation->startAnimation();
    driver.runFor(1s);
    EXPECT_FALSE(animation->isAnimating());
    const auto& writes = target->writes;
    // Half a second at 60 steps per second is 30 writes; one more or less is allowed for step
    // timing. The strict rise checked below also means the end value is not written twice.
    EXPECT_GE(writes.size(), 29u);
    EXPECT_LE(writes.size(), 31u);
    for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_GT(writes[i], writes[i - 1]);
    EXPECT_EQ(writes.back(), 1.0f);
}

struct CurveCase {
    std::int32_t curve;
    float halfWay;
};

// WithParamInterface adds only the parameter, because DJAnimationTest already brings in
// ::testing::Test; TestWithParam would add it a second time.
class DJAnimationCurveTest : public DJAnimationTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(DJAnimationCurveTest, WritesTheCurvedValueAtHalfTheDuration)
{
    auto animation = platform::make<DJAnimation>(1.0);
    // Four steps per second put a step exactly at 0.5 seconds, so the last value written is the
    // one at half-way.
    animation->setFrameRate(4.0f);
    animation->setAnimationCurve(GetParam().curve);
    animation->addObject(target.get(), "level", 0.0f, 1.0f);
    animation->startAnimation();
    driver.runFor(500ms);
    EXPECT_FLOAT_EQ(target->level(), GetParam().halfWay);
    // The run is only half over, so it is stopped here and does not stay active on the run loop
    // after the test.
    animation->stopAnimation();
}

// At half the duration kEaseOut has covered just 0.125 of the way, behind linear, while kEaseIn is
// ahead at 0.875. They mirror each other, so swapping the two would fail here.
INSTANTIATE_TEST_SUITE_P(Table, DJAnimationCurveTest,
                         ::testing::Values(CurveCase{QBAnimation::kEaseInOut, 0.5f}, CurveCase{QBAnimation::kEaseOut, 0.125f},
                                           CurveCase{QBAnimation::kEaseIn, 0.875f}, CurveCase{QBAnimation::kLinear, 0.5f}));

struct WindowCase {
    std::optional<float> in;
    std::optional<float> out;
    std::vector<float> writes;   // steps at 0.1, 0.2, … 1.0 of the progress, from 0 to 10
};

class DJAnimationWindowTest : public DJAnimationTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(DJAnimationWindowTest, MovesOnlyInsideItsWindowAndArrivesOnce)
{
    auto animation = platform::make<DJAnimation>(1.0);
    animation->setFrameRate(10.0f);
    // The false leaves the entry without a reset to its start value; the last two arguments are
    // the in and out points, where nullopt means no limit on that side.
    animation->addObject(target.get(), "level", 0.0f, 10.0f, false, GetParam().in, GetParam().out);
    animation->startAnimation();
    driver.runFor(2s);
    // Has to be an ASSERT, because the loop below indexes both vectors by the same count.
    ASSERT_EQ(target->writes.size(), GetParam().writes.size());
    for (std::size_t i = 0; i < target->writes.size(); ++i)
        EXPECT_NEAR(target->writes[i], GetParam().writes[i], 1e-4) << "write " << i;
}

// Inside a window the value is (progress - in) / (out - in) of the range. With 0.25 to 0.75,
// progress 0.3 gives 0.05 / 0.5, a tenth of 10, so 1; progress 0.8 is past the window and gives
// 10. The in point itself counts as inside, hence the leading 0 in the third case.
INSTANTIATE_TEST_SUITE_P(
    Table, DJAnimationWindowTest,
    ::testing::Values(
        // 0.25 to 0.75: untouched before, the end value once on the step that passes 0.75
        WindowCase{0.25f, 0.75f, {1, 3, 5, 7, 9, 10}},
        // only an out point: arrives at half-way, not written after
        WindowCase{std::nullopt, 0.5f, {2, 4, 6, 8, 10}},
        // only an in point: moves from 0.5 to the end
        WindowCase{0.5f, std::nullopt, {0, 2, 4, 6, 8, 10}},
        // an in point after the out point: the window is dropped
        WindowCase{0.6f, 0.4f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}));

TEST_F(DJAnimationTest, AWindowedEntryArrivesAgainOnTheNextRun)
{
    auto animation = platform::make<DJAnimation>(1.0);
    animation->setFrameRate(10.0f);
    animation->addObject(target.get(), "level", 0.0f, 10.0f, false, 0.0f, 0.35f);
    animation->startAnimation();
    driver.runFor(2s);
    // A new run has to forget that the entry has already arrived, or its end value would be
    // missing the second time.
    animation->startAnimation();
    driver.runFor(2s);
    // Steps 0.1, 0.2 and 0.3 fall inside the window of 0.35, the first giving about 2.86. Step 0.4
    // is past it and writes the end value, so a run makes four writes.
    const std::vector<float> oneRun = {10 * 0.1f / 0.35f, 10 * 0.2f / 0.35f, 10 * 0.3f / 0.35f, 10};
    ASSERT_EQ(target->writes.size(), 2 * oneRun.size());
    for (std::size_t i = 0; i < target->writes.size(); ++i)
        EXPECT_NEAR(target->writes[i], oneRun[i % oneRun.size()], 1e-4) << "write " << i;
}

TEST_F(DJAnimationTest, AResetReturnsToTheStartAfterTheEndValueBeforeDidEnd)
{
    auto delegate = platform::make<EndDelegate>(*target);
    auto animation = platform::make<DJAnimation>(0.5);
    animation->setDelegate(delegate.get());
    animation->addObject(target.get(), "level", 0.2f, 0.8f, true);
    animation->startAnimation();
    driver.runFor(1s);
    ASSERT_GE(target->writes.size(), 2u);
    // The end value is still written, and the reset follows as a separate write.
    EXPECT_EQ(target->writes[target->writes.size() - 2], 0.8f);
    EXPECT_EQ(target->writes.back(), 0.2f);
    EXPECT_EQ(delegate->levelAtEnd, 0.2f);
    // A run that finishes by itself sends didEnd alone, without didStop.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didEnd"});
}

TEST_F(DJAnimationTest, StoppingSendsDidStopAndStillResets)
{
    auto delegate = platform::make<EndDelegate>(*target);
    auto animation = platform::make<DJAnimation>(1.0);
    animation->setDelegate(delegate.get());
    animation->addObject(target.get(), "level", 0.0f, 1.0f, true);
    animation->addObject(target.get(), "gain", 0.0f, 1.0f);
    animation->startAnimation();
    driver.runFor(300ms);
    animation->stopAnimation();
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didStop"});
    EXPECT_EQ(target->level(), 0.0f);
    // Stopped at about 0.3 of the run, gain stays where it was because its entry has no reset
    // flag, while level went back to 0.
    EXPECT_GT(target->gain(), 0.0f);
    EXPECT_LT(target->gain(), 1.0f);
}

TEST_F(DJAnimationTest, StoppingAnIdleAnimationSendsNothingButResets)
{
    auto delegate = platform::make<EndDelegate>(*target);
    auto animation = platform::make<DJAnimation>(1.0);
    animation->setDelegate(delegate.get());
    animation->addObject(target.get(), "level", 0.5f, 1.0f, true);
    animation->stopAnimation();
    EXPECT_TRUE(delegate->events.empty());
    // The animation never ran, so the one write is the reset to the start value.
    EXPECT_EQ(target->writes, std::vector<float>{0.5f});
}

TEST_F(DJAnimationTest, TheDelegatesValueReshapesWhatEveryEntrySees)
{
    auto delegate = platform::make<EndDelegate>(*target);
    delegate->squared = true;
    auto animation = platform::make<DJAnimation>(1.0);
    animation->setFrameRate(4.0f);
    animation->setDelegate(delegate.get());
    animation->addObject(target.get(), "level", 0.0f, 1.0f);
    animation->addObject(target.get(), "gain", 0.0f, 2.0f);
    animation->startAnimation();
    driver.runFor(500ms);
    // Progress 0.5 is squared to 0.25 before the entries use it: level gets 0.25 of 1, gain gets
    // 0.25 of 2, and currentValue reports the reshaped progress.
    EXPECT_FLOAT_EQ(target->level(), 0.25f);
    EXPECT_FLOAT_EQ(target->gain(), 0.5f);
    EXPECT_FLOAT_EQ(animation->currentValue(), 0.25f);
    animation->stopAnimation();
}

TEST_F(DJAnimationTest, EntriesAreAddedOnlyWhole)
{
    auto animation = platform::make<DJAnimation>();
    EXPECT_EQ(animation->duration(), 1.0);
    animation->addObject(nullptr, "level", 0.0f, 1.0f);
    animation->addObject(target.get(), "", 0.0f, 1.0f);
    // A null object and an empty key are each ignored, so neither call adds an entry.
    EXPECT_EQ(animation->animationObjectCount(), 0u);
    animation->addObject(target.get(), "level", 0.0f, 1.0f);
    EXPECT_EQ(animation->animationObjectCount(), 1u);
}

TEST_F(DJAnimationTest, RemovingAnEntryRemovesEveryEntryEqualToTheLastOneFound)
{
    auto other = platform::make<AnimatedTarget>();
    auto animation = platform::make<DJAnimation>();
    animation->addObject(target.get(), "level", 0.0f, 1.0f);
    animation->addObject(other.get(), "level", 0.0f, 1.0f);
    animation->addObject(target.get(), "level", 0.0f, 1.0f);
    animation->addObject(target.get(), "level", 0.0f, 0.5f);
    // The last entry with this object and key is looked up, and then every entry equal to it goes.
    // Here only one runs from 0 to 0.5, so four entries become three. The next call finds 0 to 1,
    // which the first entry equals, and removes both; the entry of the other object stays.
    animation->removeObject(target.get(), "level");   // the last one: 0 to 0.5
    EXPECT_EQ(animation->animationObjectCount(), 3u);
    animation->removeObject(target.get(), "level");   // now 0 to 1, twice
    EXPECT_EQ(animation->animationObjectCount(), 1u);
    animation->removeObject(target.get(), "gain");
    EXPECT_EQ(animation->animationObjectCount(), 1u);
}

TEST_F(DJAnimationTest, EndValueForKeyPathTakesTheFirstEntryWhateverItsObject)
{
    auto other = platform::make<AnimatedTarget>();
    auto animation = platform::make<DJAnimation>();
    animation->addObject(other.get(), "level", 0.0f, 0.7f);
    animation->addObject(target.get(), "level", 0.0f, 0.9f);
    // The search goes by key path alone in the order of adding, so the other object's 0.7 comes
    // before the target's 0.9.
    EXPECT_EQ(animation->endValueForKeyPath("level"), 0.7f);
    EXPECT_FALSE(animation->endValueForKeyPath("gain"));
}

TEST_F(DJAnimationTest, KeepsUserData)
{
    auto animation = platform::make<DJAnimation>();
    animation->setUserData(platform::ValueDictionary{{"animationType", "rampingAnimation"}});
    EXPECT_EQ(animation->userData()["animationType"], platform::Value("rampingAnimation"));
}

}  // namespace
