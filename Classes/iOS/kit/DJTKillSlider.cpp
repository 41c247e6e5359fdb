/*
 * Splits touches on a fader between moving it and pressing a separate kill control. The choice is
 * made when the touch begins and kept in the kill flag until it ends. While the flag is set, the
 * base class gets no moves. Each way a touch can finish, including the fader leaving its window,
 * releases a held kill control.
 */
#include "Classes/iOS/kit/DJTKillSlider.h"

#include "Platform/UI/Image.h"

#include <cmath>

namespace Event = platform::ControlEvent;

const platform::ClassInfo& DJTKillSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTKillSlider>("DJTKillSlider", DJTSlider::staticClassInfo())
                                 .readOnly("killControl", &DJTKillSlider::killControl)
                                 .property("supportsUnkill", &DJTKillSlider::supportsUnkill, &DJTKillSlider::setSupportsUnkill);
    return info;
}

QB_REGISTER_CLASS(DJTKillSlider);

// The kill control is not added to a view here; it serves to carry the targets of the kill events.
DJTKillSlider::DJTKillSlider(platform::Rect frame)
    : DJTSlider(frame), m_killControl(platform::make<platform::Control>(platform::Rect{-1, -1, 1, 1}))
{
}

void DJTKillSlider::setThumbImage(platform::Ref<platform::Image> image, std::uint64_t state)
{
    // Only the normal image sets the thumb width that kill touches are measured against; without
    // an image it is 0.
    if (state == platform::ControlState::normal) m_knobSize = image ? image->size().width : 0.0;
    DJTSlider::setThumbImage(std::move(image), state);
}

void DJTKillSlider::awakeFromNib()
{
    setMoveAnywhere(false);
    DJTSlider::awakeFromNib();
}

void DJTKillSlider::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    m_killMouseDown = false;
    m_unkillEventTimestamp.reset();
    if (touches.empty()) return;
    const double range = static_cast<double>(maximumValue()) - minimumValue();
    const double width = bounds().width;
    const float target = valueForTouch(*touches.front());
    // In a range of 0 to 1, a target above 0.75 is plain. An empty range counts as plain too,
    // which avoids dividing by zero.
    const bool nearMaximum = range <= 0.0 || (target - minimumValue()) / range > 1.0 - kPlainShare;
    // Turns the thumb's width into value units: a thumb of 30 on a width of 200 with a range of 1
    // gives 0.15. With the fader at 0.7, a touch at 0.3 is 0.4 away and kills.
    if (!nearMaximum && width > 0.0 && std::fabs(target - value()) > m_knobSize * range / width) {
        m_killControl->sendActionsForControlEvents(Event::touchDown, &event);
        m_killMouseDown = true;
        // Returns before the base class sees the touch, so the fader stays where it is.
        return;
    }
    // Notes a possible unkill tap; the touch still goes on as a normal one.
    if (!nearMaximum && m_supportsUnkill && value() == minimumValue()) m_unkillEventTimestamp = event.timestamp();
    DJTSlider::touchesBegan(touches, event);
}

void DJTKillSlider::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    if (!m_killMouseDown) DJTSlider::touchesMoved(touches, event);
    // Any move rules out the unkill tap.
    m_unkillEventTimestamp.reset();
}

void DJTKillSlider::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    if (m_killMouseDown) {
        m_killControl->sendActionsForControlEvents(Event::touchUpInside, &event);
        m_killMouseDown = false;
        DJTSlider::touchesCancelled(touches, event);
    } else if (m_unkillEventTimestamp && event.timestamp() - *m_unkillEventTimestamp <= kUnkillTapSeconds) {
        m_unkillEventTimestamp.reset();
        m_killControl->sendActionsForControlEvents(Event::touchDown, &event);
        m_killControl->sendActionsForControlEvents(Event::touchUpInside, &event);
        // The base class saw this touch begin, so it has to be told that it is over.
        DJTSlider::touchesCancelled(touches, event);
    } else {
        DJTSlider::touchesEnded(touches, event);
    }
}

void DJTKillSlider::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    DJTSlider::touchesCancelled(touches, event);
    if (m_killMouseDown) endKill(&event);
}

void DJTKillSlider::willMoveToWindow(platform::Window* window)
{
    // Releases the kill control now, in case the touch's end does not reach a fader without a
    // window.
    if (window == nullptr && m_killMouseDown) endKill(nullptr);
    DJTSlider::willMoveToWindow(window);
}

void DJTKillSlider::endKill(platform::Event* event)
{
    // Cleared before the action is sent, so a call back into the slider does not release twice.
    m_killMouseDown = false;
    m_killControl->sendActionsForControlEvents(Event::touchUpOutside, event);
}
