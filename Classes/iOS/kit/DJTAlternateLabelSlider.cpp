/*
 * Registers the slider class and exposes its label as a property under the key "label", beside
 * what the resetting slider already describes.
 */
#include "Classes/iOS/kit/DJTAlternateLabelSlider.h"

const platform::ClassInfo& DJTAlternateLabelSlider::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTAlternateLabelSlider>("DJTAlternateLabelSlider", DJTResettingSlider::staticClassInfo())
            .property(platform::Key("label"), &DJTAlternateLabelSlider::label, &DJTAlternateLabelSlider::setLabel);
    return info;
}

QB_REGISTER_CLASS(DJTAlternateLabelSlider);
