/*
 * Describes a fine-adjusting slider to the class system and offers its label as a property that
 * can be read and set.
 */
#include "Classes/iOS/kit/DJTSpeedSlider.h"

const platform::ClassInfo& DJTSpeedSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTSpeedSlider>("DJTSpeedSlider", DJTFineAdjustSlider::staticClassInfo())
                                 .property(platform::Key("label"), &DJTSpeedSlider::label, &DJTSpeedSlider::setLabel);
    return info;
}

QB_REGISTER_CLASS(DJTSpeedSlider);
