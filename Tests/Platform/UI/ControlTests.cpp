/*
 * Sends injected touches through a window to plain controls, a button and a slider, and checks the
 * events, states, values and layout that result. The fixture owns the window, the recorder and a
 * running time stamp, and each touch moves that stamp on. A control must be added to the window
 * and handed to the recorder before the touches start, because the recorder only hears events sent
 * after it registered. The slider's fixture builds on the first one and does this in its
 * constructor.
 */
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Window.h"

#include "Support/GuiApplicationSuite.h"

#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::Control;
using platform::make;
using platform::Rect;
using platform::TouchPhase;
namespace Event = platform::ControlEvent;
namespace State = platform::ControlState;

/// Records the events its controls send, as a screen's controller would.
class Recorder : public platform::Object {
public:
    // Kept in the order of arrival, so comparing the whole vector checks the sequence as well as
    // which events came.
    std::vector<std::uint64_t> events;
    void listen(Control& control)
    {
        // One registration for each event, each with its own captured value, so that the recorded
        // number tells which event fired. The action captures a bare `this`, which relies on the
        // control no longer calling a target that is gone.
        for (const std::uint64_t each : {Event::touchDown, Event::touchDragExit, Event::touchDragEnter, Event::touchUpInside,
                                         Event::touchUpOutside, Event::touchCancel, Event::valueChanged})
            control.addTarget(*this, [this, each](Object&, Control&, platform::Event*) { events.push_back(each); }, each);
    }
};

class ControlTest : public qbtest::GuiApplicationSuite {
protected:
    // The members below are initialised before this body runs, so the window exists by the time it
    // draws.
    ControlTest() { window->drawFrame(); }
    // Every touch uses identifier 0, so a test's touches form one finger's gesture. The time is
    // advanced before it is passed: the first touch is stamped 100.05, the next 100.10.
    void touch(TouchPhase phase, double x, double y) { window->injectTouch(0, phase, {x, y}, time += 0.05); }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 300, 100});
    platform::Ref<Recorder> recorder = make<Recorder>();
    double time = 100.0;
};

TEST_F(ControlTest, APressLiftedInsideOrOutsideSendsItsEvents)
{
    // Covers 10 to 60 in both directions, so (20, 20) and (30, 20) are inside while x = 100 and x
    // = 200 are well outside.
    auto control = make<Control>(Rect{10, 10, 50, 50});
    window->addSubview(control);
    recorder->listen(*control);
    touch(TouchPhase::began, 20, 20);
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_EQ(control->state(), State::highlighted);
    touch(TouchPhase::moved, 100, 20);
    EXPECT_FALSE(control->isHighlighted());   // out: no longer highlighted
    touch(TouchPhase::moved, 30, 20);
    touch(TouchPhase::ended, 30, 20);
    EXPECT_EQ(recorder->events, (std::vector<std::uint64_t>{Event::touchDown, Event::touchDragExit, Event::touchDragEnter, Event::touchUpInside}));
    EXPECT_FALSE(control->isHighlighted());

    recorder->events.clear();
    touch(TouchPhase::began, 20, 20);
    // No move comes before this lift, so the lift's own position decides: touchUpOutside is sent
    // without a touchDragExit first.
    touch(TouchPhase::ended, 200, 20);
    EXPECT_EQ(recorder->events, (std::vector<std::uint64_t>{Event::touchDown, Event::touchUpOutside}));
    recorder->events.clear();
    touch(TouchPhase::began, 20, 20);
    // A cancelled press ends with touchCancel alone, and neither of the touchUp events follows.
    window->cancelAllTouches();
    EXPECT_EQ(recorder->events, (std::vector<std::uint64_t>{Event::touchDown, Event::touchCancel}));
}

TEST_F(ControlTest, ADisabledControlIgnoresTouchesAndTargetsAreHeldWeakly)
{
    auto control = make<Control>(Rect{10, 10, 50, 50});
    window->addSubview(control);
    recorder->listen(*control);
    control->setEnabled(false);
    EXPECT_EQ(control->state(), State::disabled);
    touch(TouchPhase::began, 20, 20);
    touch(TouchPhase::ended, 20, 20);
    EXPECT_TRUE(recorder->events.empty());
    control->setEnabled(true);
    control->setSelected(true);
    EXPECT_EQ(control->state(), State::selected);

    EXPECT_EQ(control->targetCount(Event::touchDown), 1u);
    // Removal is per event: the recorder stays registered for valueChanged, as the count two lines
    // below shows.
    control->removeTarget(recorder.get(), Event::touchDown);
    EXPECT_EQ(control->targetCount(Event::touchDown), 0u);
    EXPECT_EQ(control->targetCount(Event::valueChanged), 1u);
    recorder = nullptr;   // a target that is gone is no longer called
    EXPECT_EQ(control->targetCount(), 0u);
    // Nothing is left to record this, so the check is simply that sending to a control whose
    // target has gone does no harm.
    control->sendActionsForControlEvents(Event::valueChanged);
}

TEST_F(ControlTest, AButtonShowsPerStateLooksFallingBackToNormal)
{
    auto button = make<platform::Button>(Rect{0, 0, 100, 40});
    const auto normal = platform::Image::filled(20, 20, 0xFFFF0000);
    const auto pressed = platform::Image::filled(20, 20, 0xFF00FF00);
    button->setImage(normal, State::normal);
    button->setImage(pressed, State::highlighted);
    button->setTitle("Play", State::normal);
    button->setTitle("Stop", State::selected);
    EXPECT_EQ(button->currentImage(), normal);
    EXPECT_EQ(button->currentTitle(), "Play");
    button->setHighlighted(true);
    EXPECT_EQ(button->currentImage(), pressed);
    EXPECT_EQ(button->imageView()->image(), pressed);
    button->setHighlighted(false);
    button->setSelected(true);
    EXPECT_EQ(button->currentImage(), normal);   // nothing for selected: the normal image
    EXPECT_EQ(button->currentTitle(), "Stop");
    EXPECT_EQ(button->titleLabel()->text(), "Stop");
    // Asking for one state's image returns only what was set for that state; the fallback to
    // normal belongs to currentImage.
    EXPECT_EQ(button->imageForState(State::selected), nullptr);

    // The image and the title sit side by side in the middle, moved by their insets.
    button->layoutIfNeeded();
    const Rect image = button->imageView()->frame();
    const Rect title = button->titleLabel()->frame();
    EXPECT_EQ(image.width, 20.0);
    // The button is 100 wide, so the image and the title taken as one block must be centred on 50.
    EXPECT_NEAR(image.x + (image.width + title.width) / 2, 50.0, 1.0);
    EXPECT_NEAR(title.x, image.maxX(), 1.0);
    // Equal and opposite left and right insets move the image by 10 without changing its width.
    button->setImageEdgeInsets({0, 10, 0, -10});
    button->layoutIfNeeded();
    EXPECT_NEAR(button->imageView()->frame().x, image.x + 10, 0.5);
}

class SliderTest : public ControlTest {
protected:
    SliderTest()
    {
        // The 20 point wide image sets the thumb's size, on which the positions in the slider
        // tests depend. A frame is drawn afterwards so that the slider is laid out before the
        // first touch.
        slider->setThumbImage(platform::Image::filled(20, 20, 0xFFFFFFFF), State::normal);
        window->addSubview(slider);
        recorder->listen(*slider);
        window->drawFrame();
    }
    platform::Ref<platform::Slider> slider = make<platform::Slider>(Rect{0, 40, 220, 20});
};

TEST_F(SliderTest, TheThumbFollowsAFingerThatTookIt)
{
    // The thumb travels 200 points: 10 (value 0) to 210 (value 1).
    EXPECT_EQ(slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), 0.5f), (Rect{100, 0, 20, 20}));
    touch(TouchPhase::began, 14, 50);   // on the thumb, 4 right of its middle
    EXPECT_TRUE(slider->isHighlighted());
    // The finger keeps its grip 4 right of the thumb's middle, so the middle goes to 110 and the
    // value is (110 - 10) / 200 = 0.5.
    touch(TouchPhase::moved, 114, 50);
    EXPECT_NEAR(slider->value(), 0.5, 1e-6);
    touch(TouchPhase::moved, 400, 200);   // far outside: the value stops at the maximum
    EXPECT_EQ(slider->value(), 1.0f);
    // A press that took the thumb keeps it even with the finger outside the slider, unlike a plain
    // control, which loses its highlight there.
    EXPECT_TRUE(slider->isHighlighted());
    touch(TouchPhase::ended, 400, 200);
    EXPECT_EQ(recorder->events.front(), Event::touchDown);
    // One for each move that changed the value, 0 to 0.5 and 0.5 to 1. The lift at the same place
    // adds none.
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), Event::valueChanged), 2);
}

TEST_F(SliderTest, ATouchOffTheThumbMovesNothing)
{
    // At value 0 the thumb covers only x from 0 to 20, so this press lands on the bare track.
    touch(TouchPhase::began, 150, 50);
    EXPECT_FALSE(slider->isHighlighted());
    touch(TouchPhase::moved, 180, 50);
    touch(TouchPhase::ended, 180, 50);
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), Event::valueChanged), 0);
}

TEST_F(SliderTest, ASliderThatIsNotContinuousReportsOnceAtTheEnd)
{
    slider->setContinuous(false);
    touch(TouchPhase::began, 10, 50);
    touch(TouchPhase::moved, 60, 50);
    touch(TouchPhase::moved, 90, 50);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), Event::valueChanged), 0);
    touch(TouchPhase::ended, 90, 50);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), Event::valueChanged), 1);
    // The press was on the thumb's middle, so there is no grip offset: (90 - 10) / 200 = 0.4.
    EXPECT_NEAR(slider->value(), 0.4, 1e-6);
}

TEST_F(SliderTest, ValuesStayInTheRange)
{
    slider->setMinimumValue(-1.0f);
    slider->setMaximumValue(3.0f);
    slider->setValue(7.0f);
    EXPECT_EQ(slider->value(), 3.0f);
    // Lowering the maximum below the current value pulls the value down with it, from 3 to 2.
    slider->setMaximumValue(2.0f);
    EXPECT_EQ(slider->value(), 2.0f);
    slider->setValue(-5.0f);
    EXPECT_EQ(slider->value(), -1.0f);
    // Setting by key reaches the same value as setValue; 0.5 lies within -1 to 2 and is kept as it
    // is.
    slider->setValueForKey(platform::Value(0.5), platform::Slider::kValue);
    EXPECT_EQ(slider->value(), 0.5f);
}

}  // namespace
