/*
 * Drives slider controls with injected touches and compares the values they reach and the order of
 * the events they send. The fixture owns one window, one recorder and a simulated clock that only
 * moves forward; each test places sliders in the window, lets the recorder listen, clears what the
 * setup wrote down and then plays a gesture. Most tests are tables of cases that share the window,
 * so a slider is removed before the next one takes its place. Touch times come from the simulated
 * clock, except that the fading of an indicator is awaited on the real run loop.
 */
#include "Classes/iOS/kit/DJTAlternateLabelSlider.h"
#include "Classes/iOS/kit/DJTCenterTrackSlider.h"
#include "Classes/iOS/kit/DJTFineAdjustSlider.h"
#include "Classes/iOS/kit/DJTInvisibleSlider.h"
#include "Classes/iOS/kit/DJTKillSlider.h"
#include "Classes/iOS/kit/DJTMixerSlider.h"
#include "Classes/iOS/kit/DJTPassthroughSlider.h"
#include "Classes/iOS/kit/DJTSpeedSlider.h"
#include "Classes/iOS/kit/DJTSwitchSlider.h"

#include "Support/GuiApplicationSuite.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using platform::make;
using platform::Rect;
using platform::Ref;
using platform::TouchPhase;
namespace Event = platform::ControlEvent;
namespace State = platform::ControlState;

/// Writes down the events controls send, as "<name> <event>".
class Recorder : public platform::Object {
public:
    std::vector<std::string> events;
    // Adds one target per event kind, with the label copied into the closure. Cancelled touches
    // are not among the kinds, so a touch that ends that way leaves a "down" without an "up" in
    // the list. Listening to two controls under different names puts their events in one list,
    // which is how the tests check the order between a slider and its cut or kill control.
    void listen(platform::Control& control, const std::string& name)
    {
        const std::pair<std::uint64_t, const char*> kinds[] = {
            {Event::touchDown, "down"}, {Event::touchUpInside, "up inside"}, {Event::touchUpOutside, "up outside"}, {Event::valueChanged, "changed"}};
        for (const auto& [event, text] : kinds) {
            control.addTarget(
                *this, [this, label = name + " " + text](Object&, platform::Control&, platform::Event*) { events.push_back(label); }, event);
        }
    }
    int count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
};

/// One finger's way: where it lands, where it moves and where it lifts, and the seconds
/// between steps.
struct Gesture {
    // An empty movesX makes the gesture a tap. The default y is the middle of a slider 20 points
    // high at the top of the window, and step also sets how long a tap lasts, since it separates
    // the landing from the lift.
    double landX;
    std::vector<double> movesX;
    double liftX;
    double y = 10.0;
    double step = 0.01;
};

class DJTSliderTest : public qbtest::GuiApplicationSuite {
protected:
    DJTSliderTest() { window->drawFrame(); }

    // The knob image fixes the thumb's width and so its travel: 100 points with a 10-point knob
    // leave 90 points. The value is set before the recorder listens, and the closing drawFrame
    // comes after the slider is in the window, so touches meet a slider that has been through a
    // frame. Frames are in window coordinates, as are the touches.
    template <class Slider>
    Ref<Slider> place(Rect frame, float value, double knobWidth = 10.0)
    {
        auto slider = make<Slider>(frame);
        slider->setThumbImage(platform::Image::filled(static_cast<int>(knobWidth), 10, 0xFF00FF00), State::normal);
        slider->setValue(value);
        window->addSubview(slider);
        recorder->listen(*slider, "slider");
        window->drawFrame();
        return slider;
    }

    // Uses finger 0 throughout and advances the clock before sending, so no two touches share a
    // time. A test that needs a second finger has to call injectTouch itself and advance time too.
    void touch(TouchPhase phase, double x, double y, double seconds = 0.01) { window->injectTouch(0, phase, {x, y}, time += seconds); }
    void perform(const Gesture& gesture)
    {
        touch(TouchPhase::began, gesture.landX, gesture.y, 1.0);   // far from any earlier tap
        for (const double x : gesture.movesX) touch(TouchPhase::moved, x, gesture.y, gesture.step);
        touch(TouchPhase::ended, gesture.liftX, gesture.y, gesture.step);
    }
    // The first landing comes a second after anything earlier, so it cannot pair with a previous
    // tap; the remaining steps are 0.01 seconds apart, close enough to make a double tap.
    void doubleTap(double x, double y = 10.0)
    {
        touch(TouchPhase::began, x, y, 1.0);
        touch(TouchPhase::ended, x, y);
        touch(TouchPhase::began, x, y);
        touch(TouchPhase::ended, x, y);
    }

    Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 400, 300});
    Ref<Recorder> recorder = make<Recorder>();
    double time = 100.0;
};

// A 100-point slider with a 10-point knob at 0.5: the thumb spans 45..55.
TEST_F(DJTSliderTest, AFingerOffTheThumbMovesItOnlyWhenNearTheValueAndATapNeverJumps)
{
    struct Case {
        const char* name;
        bool moveAnywhere;
        Gesture gesture;
        float value;
        int changes;
        float minimum = 0.0f;
        float maximum = 1.0f;
    };
    // The first and third cases both land at 90, which is 0.4 from the value, so the move decides:
    // 95 would be 0.45 away and is refused, 85 is 0.35 away and is taken. Off the thumb the whole
    // width of 100 points counts, so 85 gives 0.85; dragging the thumb counts its 90 points of
    // travel, so 10 points give 10/90.
    const Case cases[] = {
        {"too far from the value", true, {90, {95}, 95}, 0.5f, 0},
        // The value under the finger counts from the minimum: 52 points of 100 over 10..20.
        {"a range that starts at 10", true, {70, {52}, 52}, 15.2f, 1, 10.0f, 20.0f},
        {"within reach", true, {90, {85}, 85}, 0.85f, 1},
        {"a tap on the track", true, {90, {}, 90}, 0.5f, 0},
        {"move anywhere off", false, {90, {85}, 85}, 0.5f, 0},
        {"dragging the thumb", false, {50, {60}, 60}, 0.5f + 10.0f / 90.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = place<DJTSlider>({0, 0, 100, 20}, 0.5f);
        slider->setMinimumValue(c.minimum);
        slider->setMaximumValue(c.maximum);
        // The value goes last because it depends on the range: for 10..20 it becomes 15, which
        // keeps the thumb in the middle at 45..55 as in the other cases.
        slider->setValue((c.minimum + c.maximum) / 2.0f);
        slider->setMoveAnywhere(c.moveAnywhere);
        recorder->events.clear();
        perform(c.gesture);
        EXPECT_NEAR(slider->value(), c.value, 1e-5f);
        EXPECT_EQ(recorder->count("slider changed"), c.changes);
        slider->removeFromSuperview();
    }
}

TEST_F(DJTSliderTest, ADoubleTapResetsUnlessItsSecondTouchAdjustedFinely)
{
    auto resetting = place<DJTResettingSlider>({0, 0, 100, 20}, 0.7f);
    resetting->setResetValue(0.5f);
    EXPECT_FALSE(resetting->isReset());
    perform({20, {}, 20});   // one tap: nothing
    EXPECT_FLOAT_EQ(resetting->value(), 0.7f);
    recorder->events.clear();
    doubleTap(20);
    EXPECT_FLOAT_EQ(resetting->value(), 0.5f);
    EXPECT_TRUE(resetting->isReset());
    // Both taps land off the thumb and leave only a "down"; the reset then sends a single change.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"slider down", "slider down", "slider changed"}));
    resetting->removeFromSuperview();

    auto fine = place<DJTFineAdjustSlider>({0, 0, 100, 20}, 0.7f);
    fine->setResetValue(0.5f);
    touch(TouchPhase::began, 20, 10, 1.0);
    touch(TouchPhase::ended, 20, 10);
    touch(TouchPhase::began, 20, 10);
    touch(TouchPhase::moved, 21, 10);   // off the thumb: a fine move
    touch(TouchPhase::ended, 21, 10);
    // One point is 0.01 of the range, and away from the reset value a fine move takes a tenth of
    // it: 0.7 + 0.001. A reset would have given 0.5 instead.
    EXPECT_NEAR(fine->value(), 0.701f, 1e-5f);
}

TEST_F(DJTSliderTest, FineAdjustmentMovesFasterAtTheResetValueAndFollowsTheUsersChoice)
{
    struct Case {
        const char* name;
        float start;
        double landX;
        bool fineEverywhere;
        float value;
    };
    // 10 points of a 100-point track of range 0..1; the thumb at 0.5 spans 45..55.
    const Case cases[] = {
        {"off the thumb at the reset value", 0.5f, 80, false, 0.625f},
        {"off the thumb away from it", 0.3f, 80, false, 0.31f},
        {"on the thumb: it follows the finger", 0.5f, 50, false, 0.5f + 10.0f / 90.0f},
        {"on the thumb when asked for fine moves", 0.5f, 50, true, 0.625f},
    };
    platform::Defaults& defaults = platform::Defaults::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the slider exists, so the choice is in place whether the slider reads it
        // on creation, on awakening or on touch.
        defaults.setBoolForKey(c.fineEverywhere, "DJTFineAdjustSpeedSlider");
        auto slider = place<DJTFineAdjustSlider>({0, 0, 100, 20}, c.start);
        slider->setResetValue(0.5f);
        slider->awakeFromNib();   // as loaded from an interface file
        // Set again so that the case does not depend on awakeFromNib keeping the earlier reset
        // value.
        slider->setResetValue(0.5f);
        EXPECT_FALSE(slider->moveAnywhere());
        perform({c.landX, {c.landX + 10}, c.landX + 10});
        EXPECT_NEAR(slider->value(), c.value, 1e-5f);
        slider->removeFromSuperview();
    }
    // The standard defaults outlive this test, so the key is removed to keep the last case's
    // choice from reaching other tests.
    defaults.removeObjectForKey("DJTFineAdjustSpeedSlider");
}

TEST_F(DJTSliderTest, TheCrossfaderCutsWhenTouchedAwayFromItsThumb)
{
    struct Case {
        const char* name;
        float start;
        Gesture gesture;
        float value;
        std::vector<std::string> events;
    };
    // 100 points of range 0..1; "cut" is the cut control.
    const Case cases[] = {
        {"from the middle: a step away, then the cut", 0.5f, {90, {}, 90}, 0.49f, {"slider changed", "cut down", "cut up inside"}},
        {"a sideways drag makes the fader follow", 0.2f, {90, {75, 60}, 60}, 0.6f,
         {"cut down", "slider changed", "cut up inside", "slider changed"}},
        {"a drag found vertical never moves it", 0.2f, {}, 0.2f, {"cut down", "cut up inside", "slider changed"}},
        {"on the thumb: an ordinary touch", 0.2f, {25, {}, 25}, 0.2f, {"slider down", "slider up inside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = place<DJTMixerSlider>({0, 0, 100, 20}, c.start);
        recorder->listen(*slider->cutControl(), "cut");
        recorder->events.clear();
        // The case is picked by the word "vertical" in its name, so renaming it would play its
        // empty gesture instead. Gesture has a single y and cannot describe this path. The first
        // move settles the direction: the 50 points sideways that follow leave the value at 0.2,
        // and the cut still ends as "up inside" although the finger lifts far below the slider.
        if (std::string(c.name).find("vertical") != std::string::npos) {
            touch(TouchPhase::began, 90, 10, 1.0);
            touch(TouchPhase::moved, 90, 70);   // 60 points down first
            touch(TouchPhase::moved, 40, 70);   // then sideways
            touch(TouchPhase::ended, 40, 70);
        } else {
            perform(c.gesture);
        }
        EXPECT_NEAR(slider->value(), c.value, 1e-5f);
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_FALSE(slider->cutControl()->isSelected());
        slider->removeFromSuperview();
    }
}

TEST_F(DJTSliderTest, ACutOrAKillEndsOnceWhenTheSliderLeavesItsWindow)
{
    auto mixer = place<DJTMixerSlider>({0, 0, 100, 20}, 0.2f);
    recorder->listen(*mixer->cutControl(), "cut");
    auto eq = place<DJTKillSlider>({0, 40, 200, 20}, 0.5f, 20);
    recorder->listen(*eq->killControl(), "kill");
    recorder->events.clear();

    touch(TouchPhase::began, 90, 10, 1.0);
    mixer->removeFromSuperview();
    touch(TouchPhase::ended, 90, 10);
    // A second finger holds the kill: 40 of 200 points is 0.2, well below the value of 0.5. Both
    // fingers lift only after their slider has left the window, and those late lifts must add
    // nothing to the "up outside" that the removal already sent.
    window->injectTouch(1, TouchPhase::began, {40, 50}, time += 1.0);
    eq->removeFromSuperview();
    window->injectTouch(1, TouchPhase::ended, {40, 50}, time += 0.01);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cut down", "cut up outside", "kill down", "kill up outside"}));
}

TEST_F(DJTSliderTest, TheEqFaderKillsAwayFromItsThumbAndUnkillsOnAQuickTapAtItsMinimum)
{
    struct Case {
        const char* name;
        float start;
        bool unkill;
        Gesture gesture;
        std::vector<std::string> events;
    };
    // A 20-point knob on 200 points of range 0..1: kills start more than 0.1 from the value.
    const Case cases[] = {
        {"a finger at 0.2 holds a kill", 0.5f, false, {40, {}, 40}, {"kill down", "kill up inside"}},
        {"a finger at 0.8 is an ordinary touch", 0.5f, false, {160, {}, 160}, {"slider down"}},
        {"a quick tap on the thumb at the minimum", 0.0f, true, {10, {}, 10, 10, 0.1}, {"slider down", "kill down", "kill up inside"}},
        {"a slow tap there", 0.0f, true, {10, {}, 10, 10, 0.3}, {"slider down", "slider up inside"}},
        {"a quick tap without unkill", 0.0f, false, {10, {}, 10, 10, 0.1}, {"slider down", "slider up inside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = place<DJTKillSlider>({0, 0, 200, 20}, c.start, 20);
        slider->setSupportsUnkill(c.unkill);
        recorder->listen(*slider->killControl(), "kill");
        recorder->events.clear();
        perform(c.gesture);
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_FLOAT_EQ(slider->value(), c.start);
        slider->removeFromSuperview();
    }
}

TEST_F(DJTSliderTest, TheSwitchFlipsOnATapAndSnapsAfterADrag)
{
    // 60 points with a 20-point knob: the thumb travels 40 points.
    struct Case {
        const char* name;
        bool on;
        Gesture gesture;
        bool endsOn;
        int changes;
    };
    // Moves count against the 40 points of travel: from 10 to 26 is 16/40 = 0.4, to 34 is 24/40 =
    // 0.6, and to 50 is the full 1.0. Every drag makes two moves but reports its dragged value
    // just once, so a second change can only be the snap. Both taps land away from the thumb,
    // which shows that a tap flips the switch wherever the thumb is.
    const Case cases[] = {
        {"a tap switches it on", false, {50, {}, 50}, true, 1},
        {"a tap switches it off", true, {10, {}, 10}, false, 1},
        {"a drag to 0.4 snaps back off", false, {10, {18, 26}, 26}, false, 2},   // the dragged value, then the snap
        {"a drag to 0.6 snaps on", false, {10, {20, 34}, 34}, true, 2},
        {"a drag all the way needs no snap", false, {10, {30, 50}, 50}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = place<DJTSwitchSlider>({0, 0, 60, 20}, 0.0f, 20);
        slider->setOn(c.on);
        recorder->events.clear();
        perform(c.gesture);
        EXPECT_EQ(slider->isOn(), c.endsOn);
        EXPECT_FLOAT_EQ(slider->value(), c.endsOn ? 1.0f : 0.0f);
        EXPECT_EQ(recorder->count("slider changed"), c.changes);
        slider->removeFromSuperview();
    }
}

TEST_F(DJTSliderTest, TheInvisibleSliderRisesWithTheFingerAndShowsItsIndicatorMeanwhile)
{
    // Built without place(), which would set a value and a thumb image; the starting value of 0.5
    // is the slider's own. The indicator and the overlay show in turn: one is at alpha 1 while the
    // other is at 0.
    auto slider = make<DJTInvisibleSlider>(Rect{0, 0, 40, 100});
    auto indicator = make<platform::View>(Rect{0, 0, 40, 4});
    auto overlay = make<platform::View>(Rect{0, 0, 40, 4});
    slider->setIndicatorView(indicator);
    slider->setOverlayView(overlay);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    window->addSubview(slider);
    EXPECT_EQ(indicator->alpha(), 0.0);
    recorder->listen(*slider, "slider");

    touch(TouchPhase::began, 20, 60, 1.0);
    EXPECT_EQ(indicator->alpha(), 1.0);
    EXPECT_EQ(overlay->alpha(), 0.0);
    // Ten points up are a tenth of the 100-point height. At the resting value half of that counts,
    // 0.5 + 0.05; the next ten points start away from rest and count a fifth, 0.55 + 0.02.
    touch(TouchPhase::moved, 20, 50);   // a tenth up at rest: half of it
    EXPECT_FLOAT_EQ(slider->value(), 0.55f);
    touch(TouchPhase::moved, 20, 40);   // a tenth more, away from rest: a fifth
    EXPECT_FLOAT_EQ(slider->value(), 0.57f);
    touch(TouchPhase::ended, 20, 40);
    EXPECT_EQ(indicator->alpha(), 1.0);   // it fades later
    EXPECT_EQ(recorder->count("slider changed"), 2);

    doubleTap(20, 40);
    EXPECT_TRUE(slider->isReset());
    // A value beyond the range is held at its maximum.
    slider->setValue(7.0f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);

    touch(TouchPhase::began, 20, 60, 1.0);
    window->cancelAllTouches(time += 0.01);
    EXPECT_EQ(indicator->alpha(), 0.0);   // hidden at once
    EXPECT_EQ(overlay->alpha(), 1.0);
}

TEST_F(DJTSliderTest, TheIndicatorFadesASecondAfterTheLastTouchAndNotForAGoneSlider)
{
    auto slider = make<DJTInvisibleSlider>(Rect{0, 0, 40, 100});
    auto indicator = make<platform::View>(Rect{0, 0, 40, 4});
    slider->setIndicatorView(indicator);
    window->addSubview(slider);
    auto gone = make<DJTInvisibleSlider>(Rect{100, 0, 40, 100});
    gone->setIndicatorView(make<platform::View>(Rect{0, 0, 40, 4}));
    window->addSubview(gone);
    touch(TouchPhase::began, 20, 60, 1.0);
    touch(TouchPhase::ended, 20, 60);
    touch(TouchPhase::began, 120, 60, 1.0);
    touch(TouchPhase::ended, 120, 60);
    // Both the window's hold on the slider and the local reference have to go, or the slider would
    // still be alive when its fade falls due. There is no expectation for it: this half passes if
    // the loop gets through the wait below without trouble.
    gone->removeFromSuperview();
    gone = Ref<DJTInvisibleSlider>();
    // The delay itself is the behaviour under test: the loop turns for it.
    platform::RunLoop& loop = platform::RunLoop::main();
    // The injected touch times do not move the run loop's clock, so this waits in real time: the
    // one-second delay plus 100 milliseconds of margin.
    loop.runUntil(loop.now() + std::chrono::milliseconds(1100));
    EXPECT_EQ(indicator->alpha(), 0.0);
}

TEST_F(DJTSliderTest, TheCentreTrackRunsFromTheMiddleToTheValue)
{
    struct Case {
        float value;
        double x;
        double width;
    };
    // The track spans the middle, x = 100, and the value's share of the whole 200 points: 0.3 is
    // at 60, giving 60..100, and 0.8 is at 160, giving 100..160. At 0.5 both ends meet and the
    // width is zero.
    const Case cases[] = {{0.3f, 60, 40}, {0.8f, 100, 60}, {0.5f, 100, 0}};
    auto slider = place<DJTCenterTrackSlider>({0, 0, 200, 20}, 0.5f);
    // First among the sublayers means drawn beneath the others, so the track cannot cover the
    // knob. The test stops here if that fails.
    ASSERT_EQ(slider->layer()->sublayers().front(), slider->trackLayer());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        window->drawFrame();
        const Rect frame = slider->trackLayer()->frame();   // along the knob's rows, 2 points in
        EXPECT_NEAR(frame.x, c.x, 1e-4);
        EXPECT_NEAR(frame.width, c.width, 1e-4);
        // The 10-point knob sits at rows 5..15 of the 20-point slider; 2 points in from each edge
        // leaves 7..13.
        EXPECT_EQ(frame.y, 7.0);
        EXPECT_EQ(frame.height, 6.0);
    }
}

TEST_F(DJTSliderTest, ThePassthroughSliderTakesOnlyPointsNearItsThumb)
{
    auto slider = place<DJTPassthroughSlider>({0, 0, 200, 20}, 0.0f, 20);   // thumb 0..20 × 5..15
    struct Case {
        double x, y;
        bool inside;
    };
    // The reach beyond the thumb differs by direction: sideways 4 points are accepted and 6 are
    // not, vertically 2 are accepted and 3 are not. A point at x = -4 counts although it lies
    // outside the slider's frame, while x = 150 is within the frame and is still refused.
    const Case cases[] = {{10, 10, true}, {24, 10, true}, {26, 10, false}, {-4, 10, true}, {10, 3, true}, {10, 2, false}, {150, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(slider->pointInside({c.x, c.y}, nullptr), c.inside);
    }
}

// Takes any slider with a label whose class has alternate(), and leaves that slider removed from
// its window. The callback receives only the phase, so the caller chooses a spot on the slider.
template <class Slider>
void checkTouchLabel(Slider& slider, const std::function<void(TouchPhase)>& touch)
{
    // The label's class is read from the getter's return type, so one function serves sliders with
    // different label classes. Inside decltype nothing is evaluated, so the getter is not called
    // before a label is set.
    auto label = make<typename std::remove_cvref_t<decltype(*slider.label())>>();
    slider.setLabel(label);
    touch(TouchPhase::began);
    EXPECT_TRUE(label->alternate());
    touch(TouchPhase::moved);
    EXPECT_TRUE(label->alternate());
    touch(TouchPhase::ended);
    EXPECT_FALSE(label->alternate());

    touch(TouchPhase::began);
    touch(TouchPhase::cancelled);
    EXPECT_FALSE(label->alternate());

    touch(TouchPhase::began);
    slider.removeFromSuperview();   // no end comes: leaving the window switches back
    EXPECT_FALSE(label->alternate());
    // Lifts finger 0 after the slider has gone, so the next check can land it afresh.
    touch(TouchPhase::ended);
}

TEST_F(DJTSliderTest, TouchLabelsShowTheirAlternateTextWhileTheFingerIsDown)
{
    // The inner closure copies y and the fixture pointer, so it stays valid after touchAt returns.
    // At x = 50 the finger lands on the thumb of a 100-point slider at 0.5.
    const auto touchAt = [this](double y) { return [this, y](TouchPhase phase) { touch(phase, 50, y); }; };
    auto speed = place<DJTSpeedSlider>({0, 0, 100, 20}, 0.5f);
    {
        SCOPED_TRACE("speed slider");
        checkTouchLabel(*speed, touchAt(10));
    }
    auto other = place<DJTAlternateLabelSlider>({0, 40, 100, 20}, 0.5f);
    {
        SCOPED_TRACE("alternate-label slider");
        checkTouchLabel(*other, touchAt(50));
    }
    // Without a label the touches work as ever.
    auto bare = place<DJTSpeedSlider>({0, 80, 100, 20}, 0.5f);
    recorder->events.clear();
    touch(TouchPhase::began, 50, 90, 1.0);
    touch(TouchPhase::ended, 50, 90);
    EXPECT_EQ(recorder->count("slider down"), 1);
}

}  // namespace
