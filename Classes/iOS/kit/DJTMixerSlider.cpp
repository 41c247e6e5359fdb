/*
 * Turns a touch into either a normal drag or a cut, chosen at touch down by the distance between
 * finger and value. The cut control's selected flag is the state the later handlers read: while it
 * is set, the base class gets no moves or ends, until endCut clears it. Steps are summed until one
 * direction wins, and a sideways win then drives the value directly.
 */
#include "Classes/iOS/kit/DJTMixerSlider.h"

#include <cmath>

namespace Event = platform::ControlEvent;

const platform::ClassInfo& DJTMixerSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTMixerSlider>("DJTMixerSlider", DJTResettingSlider::staticClassInfo())
                                 .readOnly("cutControl", &DJTMixerSlider::cutControl);
    return info;
}

QB_REGISTER_CLASS(DJTMixerSlider);

DJTMixerSlider::DJTMixerSlider(platform::Rect frame)
    : DJTResettingSlider(frame), m_cutControl(platform::make<platform::Control>(platform::Rect{-1, -1, 1, 1}))
{
}

void DJTMixerSlider::awakeFromNib()
{
    // The base class would otherwise let a finger off the thumb drag the value, without waiting
    // for the sideways move asked for here.
    setMoveAnywhere(false);
    DJTResettingSlider::awakeFromNib();
}

void DJTMixerSlider::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    if (touches.empty()) return;
    const float target = valueForTouch(*touches.front());
    const float current = value();
    // With a range of 0 to 1 and the value at 0.2, a finger at 0.6 is 0.4 away and cuts; at 0.4 it
    // is 0.2 away and is handled as a plain touch.
    if (std::fabs(target - current) > kCutDistance) {
        // A fader in the middle would cut nothing: it first steps away from the finger.
        if (current > 0.48f && current < 0.52f) changeValue(target < 0.5f ? 0.51f : 0.49f, &event);
        m_cutControl->setSelected(true);
        m_cutControl->sendActionsForControlEvents(Event::touchDown, &event);
    } else {
        DJTResettingSlider::touchesBegan(touches, event);
    }
    m_touchMovedHorizontal = false;
    m_touchMovedVertical = false;
    m_touchMovedDelta = {};
    // The cut branch skips the base class, which records this itself, so it is recorded here for
    // both branches.
    noteTouchBegan();
}

void DJTMixerSlider::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    if (!m_cutControl->isSelected()) DJTResettingSlider::touchesMoved(touches, event);
    if (touchBeganHighlighted() || touches.empty()) return;
    const platform::Touch& touch = *touches.front();
    if (!m_touchMovedHorizontal && !m_touchMovedVertical) {
        const platform::Point now = touch.locationInView(this);
        const platform::Point before = touch.previousLocationInView(this);
        // Steps add up, so a slow finger counts too: three moves of 10 points to the right reach
        // the 30 needed. Sideways is tested first and wins if both limits are passed in one event.
        m_touchMovedDelta = {m_touchMovedDelta.x + now.x - before.x, m_touchMovedDelta.y + now.y - before.y};
        if (std::fabs(m_touchMovedDelta.x) >= kHorizontalMove) m_touchMovedHorizontal = true;
        else if (std::fabs(m_touchMovedDelta.y) >= kVerticalMove) m_touchMovedVertical = true;
    }
    if (m_touchMovedHorizontal) changeValue(valueForTouch(touch), &event);
}

void DJTMixerSlider::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    if (!m_cutControl->isSelected()) {
        DJTResettingSlider::touchesEnded(touches, event);
        return;
    }
    // Read before the cut ends, because the targets told by endCut may change the value.
    const float reached = value();
    endCut(Event::touchUpInside, &event);
    if (m_touchMovedHorizontal || m_touchMovedVertical) changeValue(reached, &event);
}

void DJTMixerSlider::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    if (m_cutControl->isSelected()) endCut(Event::touchUpOutside, &event);
    DJTResettingSlider::touchesCancelled(touches, event);
}

void DJTMixerSlider::willMoveToWindow(platform::Window* window)
{
    // A slider taken off its window in mid-cut still releases the control, so its targets are not
    // left with a press that never ends.
    if (window == nullptr && m_cutControl->isSelected()) endCut(Event::touchUpOutside, nullptr);
    DJTResettingSlider::willMoveToWindow(window);
}

void DJTMixerSlider::endCut(std::uint64_t controlEvent, platform::Event* event)
{
    m_cutControl->setSelected(false);
    m_cutControl->sendActionsForControlEvents(controlEvent, event);
}
