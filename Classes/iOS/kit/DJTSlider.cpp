/*
 * Wraps the base slider's touch handling so that a tap does not move the value: at the beginning
 * and end of a touch the old value is put back if the base class changed it. Where the touch
 * landed is noted at the start and decides whether later moves may pull the value from off the
 * thumb.
 */
#include "Classes/iOS/kit/DJTSlider.h"

#include <cmath>

namespace Event = platform::ControlEvent;

const platform::ClassInfo& DJTSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSlider>("DJTSlider", DJTThemeableSlider::staticClassInfo())
                                 .property("moveAnywhere", &DJTSlider::moveAnywhere, &DJTSlider::setMoveAnywhere);
    return info;
}

QB_REGISTER_CLASS(DJTSlider);

float DJTSlider::valueForTouch(const platform::Touch& touch) const
{
    const double width = bounds().width;
    if (width <= 0.0) return minimumValue();
    const double range = static_cast<double>(maximumValue()) - minimumValue();
    // With a range of -1 to 1 on 200 points, x 150 gives 0.5. The result is not clamped: a finger
    // at x 250 gives 1.5.
    return static_cast<float>(minimumValue() + touch.locationInView(this).x * range / width);
}

void DJTSlider::changeValue(float value, platform::Event* event, bool animated)
{
    // Set before the event goes out, so that targets reading the slider see the new value.
    setValueAnimated(value, animated);
    sendActionsForControlEvents(Event::valueChanged, event);
}

void DJTSlider::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    const float before = value();
    DJTThemeableSlider::touchesBegan(touches, event);
    if (value() != before) changeValue(before, &event);   // a jump to the finger is undone
    noteTouchBegan();
}

void DJTSlider::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    if (m_moveAnywhere && !m_touchBeganHighlighted && event.allTouches().size() == 1 && !touches.empty()) {
        const float target = valueForTouch(*touches.front());
        // The reach is in value units, not points: at value 0.5 a finger at 0.8 pulls the thumb to
        // it, and one at 0.95 is ignored until it comes nearer.
        if (std::fabs(target - value()) < kMoveAnywhereReach) changeValue(target, &event);
    }
    DJTThemeableSlider::touchesMoved(touches, event);
}

void DJTSlider::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    const float before = value();
    DJTThemeableSlider::touchesEnded(touches, event);
    if (value() != before) changeValue(before, &event);
}
