#pragma once

#include "Classes/iOS/kit/DJTResettingSlider.h"
#include "Classes/iOS/kit/DJTTouchLabelSlider.h"
#include "Classes/iOS/kit/QBTAlternateLabel.h"

/// A resetting slider whose plain label shows its alternate text while it is touched. Main
/// thread.
class DJTAlternateLabelSlider : public DJTTouchLabelSlider<DJTResettingSlider, QBTAlternateLabel> {
    QB_OBJECT(DJTAlternateLabelSlider)
public:
    using DJTTouchLabelSlider::DJTTouchLabelSlider;
};
