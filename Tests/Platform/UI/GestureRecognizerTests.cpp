/*
 * Plays finger touches into a window and checks how a pan recogniser on an outer view shares them
 * with the inner view under the finger. The fixture wires one listener as both target and
 * delegate, so it can veto the gesture and record what the pan reports, while the inner view logs
 * the touches it hears. The order of touches matters, since a pan goes from possible through began
 * and changed to ended or cancelled; the tests then compare the two records.
 */
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TouchLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::GestureRecognizerState;
using platform::make;
using platform::Rect;
using platform::TouchPhase;

using qbtest::TouchLog;

/// A pan's target and delegate: the states it saw and the translation at each.
class PanListener : public platform::Object, public platform::GestureRecognizerDelegate {
public:
    std::vector<GestureRecognizerState> states;
    // Grows together with states, so the same index in both belongs to one call.
    std::vector<platform::Point> translations;
    bool mayBegin = true;
    bool takesFingers = true;
    void panned(platform::GestureRecognizer& sender)
    {
        states.push_back(sender.state());
        // The cast holds because this action is only added to a pan; the translation is measured
        // in the view the pan sits on.
        translations.push_back(static_cast<platform::PanGestureRecognizer&>(sender).translationInView(sender.view().get()));
    }
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer&) override { return mayBegin; }
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, platform::Touch&) override { return takesFingers; }
};

class GestureRecognizerTest : public qbtest::GuiApplicationSuite {
protected:
    GestureRecognizerTest()
    {
        window->addSubview(outer);
        outer->addSubview(inner);
        pan->addTarget(*listener, &PanListener::panned);
        pan->setDelegate(listener.get());
        platform::GestureRecognizer::addToView(pan, *outer);
    }
    // The clock advances before the touch goes out, so consecutive touches lie 0.02 s apart, which
    // the velocity check relies on.
    void touch(int finger, TouchPhase phase, double x, double y) { window->injectTouch(finger, phase, {x, y}, time += 0.02); }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 400, 300});
    platform::Ref<platform::View> outer = make<platform::View>(Rect{50, 50, 300, 200});
    // In window coordinates this covers x 70–270 and y 70–170, so the fingers that come down at
    // (100, 100) and (130, 140) land on it.
    platform::Ref<TouchLog> inner = make<TouchLog>(Rect{20, 20, 200, 100});
    platform::Ref<platform::PanGestureRecognizer> pan = make<platform::PanGestureRecognizer>();
    platform::Ref<PanListener> listener = make<PanListener>();
    double time = 10.0;
};

TEST_F(GestureRecognizerTest, APanOnAViewAroundTheFingerTakesItFromTheViewOnceItMoves)
{
    touch(0, TouchPhase::began, 100, 100);
    touch(0, TouchPhase::moved, 104, 100);   // within the hysteresis: the view still has it
    touch(0, TouchPhase::moved, 130, 90);
    touch(0, TouchPhase::moved, 150, 80);
    touch(0, TouchPhase::ended, 150, 80);
    // The move to 130 starts the pan, so the view hears a cancel in its place and nothing
    // afterwards.
    EXPECT_EQ(inner->heard, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_EQ(listener->states, (std::vector{GestureRecognizerState::began, GestureRecognizerState::changed, GestureRecognizerState::ended}));
    // Counted from where the finger came down, not from where the pan began: 150 − 100 = 50 and 80
    // − 100 = −20.
    EXPECT_DOUBLE_EQ(listener->translations[1].x, 50.0);
    EXPECT_DOUBLE_EQ(listener->translations[1].y, -20.0);
    EXPECT_EQ(pan->state(), GestureRecognizerState::possible);   // reset for the next gesture
    EXPECT_EQ(pan->numberOfTouches(), 0u);
    // 20 points in 0.02 s between the last two moves.
    touch(0, TouchPhase::began, 100, 100);
    touch(0, TouchPhase::moved, 120, 100);
    EXPECT_NEAR(pan->velocityInView(nullptr).x, 1000.0, 1e-6);
    touch(0, TouchPhase::cancelled, 120, 100);
    EXPECT_EQ(listener->states.back(), GestureRecognizerState::cancelled);
}

TEST_F(GestureRecognizerTest, ATapThatNeverMovesStaysWithTheViewAndTheRecogniserFails)
{
    touch(0, TouchPhase::began, 100, 100);
    touch(0, TouchPhase::ended, 100, 100);
    EXPECT_EQ(inner->heard, (std::vector<std::string>{"began", "ended"}));
    // A pan that fails does not call its target.
    EXPECT_TRUE(listener->states.empty());
    EXPECT_EQ(pan->state(), GestureRecognizerState::possible);
}

TEST_F(GestureRecognizerTest, ItsDelegateKeepsFingersAwayOrStopsTheGestureAndOffItHearsNothing)
{
    struct Case {
        const char* what;
        bool takesFingers, mayBegin, enabled, cancelsTouches;
        std::vector<std::string> viewHears;
    };
    const std::vector<Case> cases{
        {"fingers kept away", false, true, true, true, {"began", "moved", "moved", "ended"}},
        {"may not begin", true, false, true, true, {"began", "moved", "moved", "ended"}},
        {"turned off", true, true, false, true, {"began", "moved", "moved", "ended"}},
        {"leaves the fingers to the view", true, true, true, false, {"began", "moved", "moved", "ended"}},
    };
    for (const Case& each : cases) {
        // The cases share one fixture, so the records and all four switches are set afresh before
        // each gesture.
        inner->heard.clear();
        listener->states.clear();
        listener->takesFingers = each.takesFingers;
        listener->mayBegin = each.mayBegin;
        pan->setEnabled(each.enabled);
        pan->setCancelsTouchesInView(each.cancelsTouches);
        touch(0, TouchPhase::began, 100, 100);
        touch(0, TouchPhase::moved, 140, 100);
        touch(0, TouchPhase::moved, 160, 100);
        touch(0, TouchPhase::ended, 160, 100);
        EXPECT_EQ(inner->heard, each.viewHears) << each.what;
        // cancelsTouches plays no part here: in the last case the pan runs and reports although
        // the view keeps its touches.
        EXPECT_EQ(!listener->states.empty(), each.takesFingers && each.mayBegin && each.enabled) << each.what;
        EXPECT_EQ(pan->state(), GestureRecognizerState::possible) << each.what;
    }
}

TEST_F(GestureRecognizerTest, TwoFingersPanByTheirCentreAndAFingerLiftedLeavesTheTranslationWhereItWas)
{
    pan->setMinimumNumberOfTouches(2);
    touch(0, TouchPhase::began, 100, 100);
    touch(0, TouchPhase::moved, 130, 100);   // one finger is not enough
    EXPECT_TRUE(listener->states.empty());
    touch(1, TouchPhase::began, 130, 140);
    // The centre goes from x (130 + 130) / 2 = 130 to (130 + 150) / 2 = 140; finger 0's earlier 30
    // points do not count.
    touch(1, TouchPhase::moved, 150, 140);
    ASSERT_EQ(listener->states.size(), 1u);
    EXPECT_DOUBLE_EQ(listener->translations[0].x, 10.0);   // the centre moved half the finger's way
    // The centre jumps from 140 to 130 as this finger leaves, yet the translation stays at 10. The
    // next move adds another 10, although one finger is below the minimum for starting.
    touch(1, TouchPhase::ended, 150, 140);
    touch(0, TouchPhase::moved, 140, 100);
    EXPECT_DOUBLE_EQ(listener->translations.back().x, 20.0);
    touch(0, TouchPhase::ended, 140, 100);
    EXPECT_EQ(listener->states.back(), GestureRecognizerState::ended);
}

TEST_F(GestureRecognizerTest, ARecogniserGoesWithItsViewAndCanBeTakenOff)
{
    auto other = make<platform::PanGestureRecognizer>();
    {
        auto view = make<platform::View>(Rect{0, 0, 10, 10});
        platform::GestureRecognizer::addToView(other, *view);
        EXPECT_EQ(platform::GestureRecognizer::recognizersOfView(*view).size(), 1u);
        EXPECT_EQ(other->view(), view);
    }
    // The view died with the block while other lived on, so a recogniser must not keep its view
    // alive.
    EXPECT_FALSE(other->view());
    pan->removeFromView();
    EXPECT_TRUE(platform::GestureRecognizer::recognizersOfView(*outer).empty());
    touch(0, TouchPhase::began, 100, 100);
    touch(0, TouchPhase::moved, 160, 100);
    touch(0, TouchPhase::ended, 160, 100);
    EXPECT_EQ(inner->heard, (std::vector<std::string>{"began", "moved", "ended"}));
}

}  // namespace
