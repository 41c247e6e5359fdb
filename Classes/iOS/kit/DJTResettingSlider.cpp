/*
 * Watches for a double tap at the end of a touch and animates the value back to a stored one. A
 * flag that subclasses can set marks a touch that adjusted the value, and it blocks the reset.
 */
#include "Classes/iOS/kit/DJTResettingSlider.h"

const platform::ClassInfo& DJTResettingSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTResettingSlider>("DJTResettingSlider", DJTSlider::staticClassInfo())
                                 .property("resetValue", &DJTResettingSlider::resetValue, &DJTResettingSlider::setResetValue);
    return info;
}

QB_REGISTER_CLASS(DJTResettingSlider);

void DJTResettingSlider::awakeFromNib()
{
    m_resetValue = value();   // the interface file's value
    DJTSlider::awakeFromNib();
}

void DJTResettingSlider::reset()
{
    changeValue(m_resetValue, nullptr, true);
}

void DJTResettingSlider::detectResetTouches(const platform::TouchSet& touches)
{
    if (touches.size() == 1 && touches.front()->phase() == platform::TouchPhase::ended && touches.front()->tapCount() >= 2) reset();
}

void DJTResettingSlider::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    // Cleared on the first tap only, so an adjustment noted during the first touch still blocks
    // the reset when the second tap ends.
    if (!touches.empty() && touches.front()->tapCount() == 1) m_touchesMoved = false;
    DJTSlider::touchesBegan(touches, event);
}

void DJTResettingSlider::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    // The base class may put the value back here, so the reset comes after it.
    DJTSlider::touchesEnded(touches, event);
    if (!m_touchesMoved) detectResetTouches(touches);
}
