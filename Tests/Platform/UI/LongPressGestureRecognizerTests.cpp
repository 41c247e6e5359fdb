// A press held still on the main loop's manual clock: when it begins, what the view under the
// finger hears, and the presses that are not long presses.
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TouchLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using platform::GestureRecognizerState;
using platform::make;
using platform::TouchPhase;

using qbtest::TouchLog;

// The target the recogniser reports to. It notes the sender's state and place while the call is
// running, so entry i of both lists belongs to the same call.
class PressListener : public platform::Object {
public:
    std::vector<GestureRecognizerState> states;
    std::vector<platform::Point> places;
    void pressed(platform::GestureRecognizer& sender)
    {
        states.push_back(sender.state());
        places.push_back(sender.locationInView(sender.view().get()));
    }
};

// The window holds outer and outer holds inner. The recogniser sits on outer while the fingers
// land on inner, which covers x 70 to 270 and y 70 to 170 of the window, so a test sees both what
// the target hears and what the touched view is told.
class LongPressGestureRecognizerTest : public qbtest::GuiApplicationSuite {
protected:
    LongPressGestureRecognizerTest()
    {
        window->addSubview(outer);
        outer->addSubview(inner);
        press->addTarget(*listener, &PressListener::pressed);
        platform::GestureRecognizer::addToView(press, *outer);
    }
    // The stamp on a touch runs by itself, 0.02 seconds a touch from 10.0. It does not move the
    // manual clock, which advances in wait().
    void touch(int finger, TouchPhase phase, double x, double y) { window->injectTouch(finger, phase, {x, y}, time += 0.02); }
    void wait(double seconds) { driver.runFor(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds))); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    // Needs the clock when it is built, so it has to stay declared below it: members are
    // initialised in order of declaration.
    platform::RunLoopDriver driver{platform::RunLoop::main(), clock};
    platform::Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 400, 300});
    platform::Ref<platform::View> outer = make<platform::View>(platform::Rect{50, 50, 300, 200});
    platform::Ref<TouchLog> inner = make<TouchLog>(platform::Rect{20, 20, 200, 100});
    platform::Ref<platform::LongPressGestureRecognizer> press = make<platform::LongPressGestureRecognizer>();
    platform::Ref<PressListener> listener = make<PressListener>();
    double time = 10.0;
};

TEST_F(LongPressGestureRecognizerTest, AFingerHeldStillBeginsAfterHalfASecondAndTakesTheFingerFromTheView)
{
    touch(0, TouchPhase::began, 100, 100);
    wait(0.3);
    touch(0, TouchPhase::moved, 106, 100);  // a tremble within the allowance
    wait(0.15);
    EXPECT_TRUE(listener->states.empty()) << "not before the press has lasted half a second";
    // Brings the clock to 0.55 seconds after the touch; the two waits before it came to 0.45.
    wait(0.1);
    ASSERT_EQ(listener->states, std::vector{GestureRecognizerState::began});
    // Window x 106 less the 50 at which outer starts; inner's own offset of 20 plays no part.
    EXPECT_DOUBLE_EQ(listener->places[0].x, 56.0);  // in the recogniser's view
    EXPECT_DOUBLE_EQ(listener->places[0].y, 50.0);
    // Once the press has begun, a move of 34 points no longer fails it but is reported as a
    // change.
    touch(0, TouchPhase::moved, 140, 120);
    touch(0, TouchPhase::ended, 140, 120);
    EXPECT_EQ(listener->states, (std::vector{GestureRecognizerState::began, GestureRecognizerState::changed, GestureRecognizerState::ended}));
    EXPECT_EQ(inner->heard, (std::vector<std::string>{"began", "moved", "cancelled"})) << "the view's tap is broken off";
    EXPECT_EQ(press->state(), GestureRecognizerState::possible);

    // The next press is timed afresh.
    touch(0, TouchPhase::began, 100, 100);
    wait(0.6);
    touch(0, TouchPhase::ended, 100, 100);
    // Three calls from the first press, then began and ended from this one.
    EXPECT_EQ(listener->states.size(), 5u);
}

struct NotALongPress {
    const char* what;
    double moveTo;     // x the finger moves to before lifting
    double heldFor;    // seconds before the lift
    bool secondFinger;
};

// The fixture is a gtest Test already, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class PressesThatFail : public LongPressGestureRecognizerTest, public ::testing::WithParamInterface<NotALongPress> {};

TEST_P(PressesThatFail, TheViewKeepsItsTouchesAndNoTargetHears)
{
    // Hides the fixture's recogniser of the same name for the rest of this body.
    const NotALongPress& press = GetParam();
    touch(0, TouchPhase::began, 100, 100);
    if (press.secondFinger) touch(1, TouchPhase::began, 120, 100);
    if (press.moveTo != 100) touch(0, TouchPhase::moved, press.moveTo, 100);
    wait(press.heldFor);
    touch(0, TouchPhase::ended, press.moveTo, 100);
    if (press.secondFinger) touch(1, TouchPhase::ended, 120, 100);
    EXPECT_TRUE(listener->states.empty()) << press.what;
    EXPECT_EQ(inner->heard.back(), "ended") << press.what;
    // Runs the clock well past half a second after the lift, so a timer still pending would fire
    // here.
    wait(1.0);
    EXPECT_TRUE(listener->states.empty()) << press.what << ": the timer went with the press";
}

// The last two are held for 0.8 seconds, long enough to begin, so the move of 15 points or the
// second finger alone has to stop them.
INSTANTIATE_TEST_SUITE_P(LongPress, PressesThatFail,
                         ::testing::Values(NotALongPress{"a tap", 100, 0.1, false}, NotALongPress{"a press lifted too soon", 100, 0.45, false},
                                           NotALongPress{"a press that moved beyond the allowance", 115, 0.8, false},
                                           NotALongPress{"two fingers where one is asked for", 100, 0.8, true}));

TEST_F(LongPressGestureRecognizerTest, ItsDurationAndFingersCanBeSetAndOffItTimesNothing)
{
    press->setMinimumPressDuration(std::chrono::milliseconds(200));
    press->setNumberOfTouchesRequired(2);
    touch(0, TouchPhase::began, 100, 100);
    // Longer than the 0.2 seconds now asked for, so the missing finger is what holds the press
    // back.
    wait(0.3);
    EXPECT_TRUE(listener->states.empty()) << "one finger of two";
    touch(1, TouchPhase::began, 140, 100);
    wait(0.25);
    ASSERT_EQ(listener->states, std::vector{GestureRecognizerState::began});
    // Midway between window x 100 and 140 is 120, less the 50 of outer.
    EXPECT_DOUBLE_EQ(listener->places[0].x, 70.0);  // the centre of both
    touch(0, TouchPhase::ended, 100, 100);
    touch(1, TouchPhase::ended, 140, 100);

    press->setEnabled(false);
    touch(0, TouchPhase::began, 100, 100);
    touch(1, TouchPhase::began, 140, 100);
    wait(0.5);
    touch(0, TouchPhase::ended, 100, 100);
    touch(1, TouchPhase::ended, 140, 100);
    EXPECT_EQ(listener->states.size(), 2u) << "began and ended of the first press only";
}

}  // namespace
