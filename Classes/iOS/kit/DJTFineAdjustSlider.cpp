/*
 * Turns finger moves into small value changes instead of letting the thumb follow the finger. Each
 * move adds its own scaled distance to the present value, so the slider does not jump to the
 * finger. When fine adjustment is off, moves go to the base class.
 */
#include "Classes/iOS/kit/DJTFineAdjustSlider.h"

#include "Platform/Foundation/Defaults.h"

const platform::ClassInfo& DJTFineAdjustSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTFineAdjustSlider>("DJTFineAdjustSlider", DJTResettingSlider::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTFineAdjustSlider);

bool DJTFineAdjustSlider::enableFineAdjust() const
{
    return platform::Defaults::standard().boolForKey("DJTFineAdjustSpeedSlider") || !touchBeganHighlighted();
}

void DJTFineAdjustSlider::awakeFromNib()
{
    setMoveAnywhere(false);
    DJTResettingSlider::awakeFromNib();
}

void DJTFineAdjustSlider::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    if (!enableFineAdjust() || touches.empty() || bounds().width <= 0.0) {
        DJTResettingSlider::touchesMoved(touches, event);
        return;
    }
    // The base class's move handling is skipped on this path, so the move is noted here.
    noteTouchesMoved();
    const platform::Touch& touch = *touches.front();
    const double range = static_cast<double>(maximumValue()) - minimumValue();
    // Ten points on a slider 200 wide with a range of 2 make 0.1, which moves the value by 0.01,
    // or by 0.125 at reset.
    const double distance = (touch.locationInView(this).x - touch.previousLocationInView(this).x) * range / bounds().width;
    const float factor = isReset() ? kFactorAtReset : kFineFactor;
    changeValue(value() + factor * static_cast<float>(distance), &event);
}
