/*
 * Turns a continuous slider into a two-position switch by deciding, when the touch ends, where the
 * value settles. Beginning a touch records the starting position, movement marks it as a drag, and
 * touchesEnded uses both to flip or snap.
 */
#include "Classes/iOS/kit/DJTSwitchSlider.h"

#include <utility>

const platform::ClassInfo& DJTSwitchSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSwitchSlider>("DJTSwitchSlider", DJTSlider::staticClassInfo())
                                 .property("on", &DJTSwitchSlider::isOn, static_cast<void (DJTSwitchSlider::*)(bool)>(&DJTSwitchSlider::setOn));
    return info;
}

QB_REGISTER_CLASS(DJTSwitchSlider);

DJTSwitchSlider::DJTSwitchSlider(platform::Rect frame) : DJTSlider(frame)
{
    // Targets hear of a drag once at its end, not at each intermediate value.
    setContinuous(false);
    setMinimumValue(0.0f);
    setMaximumValue(1.0f);
    setValue(0.0f);
}

bool DJTSwitchSlider::beginTrackingWithTouch(platform::Touch& touch, platform::Event* event)
{
    m_wasOnWhenTouchBegan = isOn();
    m_touchDidMove = false;
    m_tracking = true;
    DJTSlider::beginTrackingWithTouch(touch, event);
    return true;   // a tap anywhere on the switch flips it, not only one on the thumb
}

bool DJTSwitchSlider::continueTrackingWithTouch(platform::Touch& touch, platform::Event* event)
{
    m_touchDidMove = true;
    return DJTSlider::continueTrackingWithTouch(touch, event);
}

void DJTSwitchSlider::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    // Clears the flag as it is read, so a touch end without a tracked start gets just the base
    // handling.
    const bool tracked = std::exchange(m_tracking, false);
    const float reported = value();   // what the drag, if any, told the targets
    DJTSlider::touchesEnded(touches, event);
    if (!tracked) return;
    if (m_touchDidMove) {
        // A drag ending at 0.7 snaps to 1; one ending at exactly 0.5 snaps to 0, because isOn
        // needs more than 0.5.
        setOn(isOn(), true);
    } else {
        // The position already changed during this touch without a drag, so flipping again would
        // undo it.
        if (isOn() != m_wasOnWhenTouchBegan) return;
        setOn(!m_wasOnWhenTouchBegan, true);
    }
    // Targets hear where the switch settled, not only where the finger left it.
    if (value() != reported || !m_touchDidMove) sendActionsForControlEvents(platform::ControlEvent::valueChanged, &event);
}

void DJTSwitchSlider::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    // A cancelled touch neither flips nor snaps the switch.
    m_tracking = false;
    DJTSlider::touchesCancelled(touches, event);
}
