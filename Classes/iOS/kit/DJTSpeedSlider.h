#pragma once

#include "Classes/iOS/kit/DJTFineAdjustSlider.h"
#include "Classes/iOS/kit/DJTTouchLabelSlider.h"
#include "Classes/iOS/kit/QBTStyledLabel.h"

/// A deck's tempo fader: a finely adjusted slider whose styled label shows the alternate
/// text (the tempo change) while it is touched. Main thread.
class DJTSpeedSlider : public DJTTouchLabelSlider<DJTFineAdjustSlider, QBTStyledLabel> {
    QB_OBJECT(DJTSpeedSlider)
public:
    using DJTTouchLabelSlider::DJTTouchLabelSlider;
};
