// The pressure of a press: the states each series of readings takes the recogniser through, when
// it takes the touch from its view, and the same read from the fingers a window hands it.
#include "Pellucor/screens/VQT3DTouchGestureRecognizer.h"

#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/TouchLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::TouchForce;
using State = VQT3DTouchGestureRecognizer::State;

// One press told as data: the threshold is set before the landing, each reading is fed in order as
// {force, most}, and the lift comes last, if there is one.
struct Case {
    std::string name;
    double threshold;
    std::vector<TouchForce> readings;
    bool lifted;
    /// The states its target was called with, from the landing on.
    std::vector<State> calls;
    /// Whether it takes the touch from its view after the last reading (before any lift).
    bool cancelsTouches;
};

TEST(VQT3DTouchGestureRecognizerTest, EachSeriesOfPressuresTakesItThroughItsStates)
{
    // Each reading that alters the share, force over most, gives one changed; the one that reaches
    // the threshold gives changed and then ended, with no lift needed. So 0.3, 0.6 and 1.0 out of
    // 1 make three changed and an ended, while 3.0 out of 6.0 is only 0.5 and must wait for 6.0.
    // Two readings of {0, 0} alter nothing, so only began comes before the lift.
    const std::vector<Case> cases{
        {"a pressure that never changes stays began, then the lift cancels", 1.0, {{0, 0}, {0, 0}}, true, {State::began, State::cancelled}, false},
        {"rising to the most is recognised at the threshold 1.0",
         1.0,
         {{0.3, 1}, {0.6, 1}, {1.0, 1}},
         false,
         {State::began, State::changed, State::changed, State::changed, State::ended},
         false},
        {"past 80 % of the most the touch is taken from the view", 1.0, {{0.81, 1}}, false, {State::began, State::changed}, true},
        {"80 % itself leaves the touch to the view", 1.0, {{0.8, 1}}, false, {State::began, State::changed}, false},
        {"lifted before the threshold is cancelled",
         1.0,
         {{0.5, 1}, {0.9, 1}},
         true,
         {State::began, State::changed, State::changed, State::cancelled},
         true},
        {"the same pressure again calls no one", 1.0, {{0.5, 1}, {0.5, 1}}, false, {State::began, State::changed}, false},
        {"a lower threshold is reached sooner", 0.5, {{0.5, 1}}, false, {State::began, State::changed, State::ended}, false},
        {"the most is the touch's own", 1.0, {{3.0, 6.0}, {6.0, 6.0}}, false, {State::began, State::changed, State::changed, State::ended}, false},
        {"after recognition it reads no more", 1.0, {{1.0, 1}, {0.2, 1}}, true, {State::began, State::changed, State::ended}, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<State> calls;
        // The state is copied inside the callback, so two states passed through in one reading
        // leave two entries; reading it after the call would show only the last.
        auto press = platform::make<VQT3DTouchGestureRecognizer>([&](VQT3DTouchGestureRecognizer& recognizer) { calls.push_back(recognizer.state()); });
        EXPECT_EQ(press->maximumForce(), 1.0);
        EXPECT_EQ(press->forceThreshold(), 1.0);
        EXPECT_TRUE(press->shouldRecognizeSimultaneously());
        EXPECT_FALSE(press->cancelsTouchesInView());
        press->setForceThreshold(each.threshold);
        press->touchesBegan();
        for (const TouchForce& reading : each.readings) press->touchesMoved(reading);
        // This has to be read before the lift, since lifting hands the touch back to the view and
        // the flag would be false in every case.
        EXPECT_EQ(press->cancelsTouchesInView(), each.cancelsTouches);
        if (each.lifted) press->touchesEnded();
        EXPECT_EQ(calls, each.calls);
        // Lifted or recognised, it leaves the view its touches again.
        if (each.lifted || press->state() == State::ended) {
            EXPECT_FALSE(press->cancelsTouchesInView());
        }
    }
}

TEST(VQT3DTouchGestureRecognizerTest, ThePressureIsTheLastReadingOutOfTheTouchsMost)
{
    auto press = platform::make<VQT3DTouchGestureRecognizer>();
    EXPECT_EQ(press->normalizedForce(), 0.0);
    press->touchesBegan();
    press->touchesMoved({1.5, 6.0});
    EXPECT_EQ(press->force(), 1.5);
    EXPECT_EQ(press->maximumForce(), 6.0);
    // 1.5 out of 6.0 is 0.25.
    EXPECT_EQ(press->normalizedForce(), 0.25);
    // A touch that reports no most has no share of it.
    press->touchesMoved({0.7, 0.0});
    EXPECT_EQ(press->normalizedForce(), 0.0);
    EXPECT_EQ(press->state(), State::changed);
    // A reading that is no number is left out; a share too large for one is none.
    press->touchesMoved({std::nan(""), 1.0});
    // Neither reading replaces the last good one, so the force below is still the 0.7 that came
    // with no most.
    press->touchesMoved({1.0, std::numeric_limits<double>::infinity()});
    EXPECT_EQ(press->force(), 0.7);
    // Both numbers are finite, but their quotient, about 1e608, overflows a double to infinity.
    // Taken as a share it would pass the threshold of 1.0 and end the press; counted as 0 it
    // leaves the state at changed.
    press->touchesMoved({1e308, 1e-300});
    EXPECT_EQ(press->normalizedForce(), 0.0);
    EXPECT_EQ(press->state(), State::changed);
}

// Sends touches through a real window to a row that logs what it hears, with the recogniser
// attached to that row, so both sides of one touch can be compared.
class PressureInAWindowTest : public qbtest::GuiApplicationSuite {
protected:
    PressureInAWindowTest()
    {
        window->addSubview(row);
        platform::GestureRecognizer::addToView(press, *row);
    }
    // The point lies inside the 300 by 40 row, and the clock moves on 0.02 at each call, so events
    // of one touch never share a time.
    void touch(platform::TouchPhase phase, TouchForce force) { window->injectTouch(3, phase, {50, 20}, time += 0.02, force); }

    platform::Ref<platform::Window> window = platform::make<platform::Window>(platform::Rect{0, 0, 300, 200});
    platform::Ref<qbtest::TouchLog> row = platform::make<qbtest::TouchLog>(platform::Rect{0, 0, 300, 40});
    // Declared before the recogniser, whose callback writes here: members are built in order and
    // destroyed in reverse, so the list outlives it.
    std::vector<State> calls;
    platform::Ref<VQT3DTouchGestureRecognizer> press =
        platform::make<VQT3DTouchGestureRecognizer>([this](VQT3DTouchGestureRecognizer& recognizer) { calls.push_back(recognizer.state()); });
    double time = 5.0;
};

TEST_F(PressureInAWindowTest, AFirmPressTakesTheTouchFromTheRowAndPressingThroughIsRecognised)
{
    // The landing's own 0.2 brings no changed: the three in the list below come from 0.5, 0.9 and
    // 1.0.
    touch(platform::TouchPhase::began, {0.2, 1.0});
    touch(platform::TouchPhase::moved, {0.5, 1.0});
    EXPECT_EQ(press->force(), 0.5);
    EXPECT_EQ(row->heard, (std::vector<std::string>{"began", "moved"}));
    touch(platform::TouchPhase::moved, {0.9, 1.0});
    EXPECT_EQ(row->heard, (std::vector<std::string>{"began", "moved", "cancelled"}));
    touch(platform::TouchPhase::moved, {1.0, 1.0});
    // The press has already ended at 1.0, so this lift adds no call.
    touch(platform::TouchPhase::ended, {0.0, 1.0});
    EXPECT_EQ(calls, (std::vector<State>{State::began, State::changed, State::changed, State::changed, State::ended}));
    // Ready for the next touch, which reports its own pressure.
    EXPECT_EQ(press->state(), State::possible);
    EXPECT_EQ(press->force(), 0.0);
}

TEST_F(PressureInAWindowTest, APointerThatReportsNoPressureLeavesItsClickToTheRow)
{
    // No force is passed, so the default reading stands throughout and the share never alters.
    window->injectTouch(0, platform::TouchPhase::began, {50, 20}, time += 0.02);
    window->injectTouch(0, platform::TouchPhase::moved, {52, 20}, time += 0.02);
    window->injectTouch(0, platform::TouchPhase::ended, {52, 20}, time += 0.02);
    EXPECT_EQ(calls, (std::vector<State>{State::began, State::cancelled}));
    // The recogniser's own cancel does not reach the row, which hears its touch through to the
    // end.
    EXPECT_EQ(row->heard, (std::vector<std::string>{"began", "moved", "ended"}));
}

}  // namespace
