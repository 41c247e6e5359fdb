#pragma once

#include "Classes/iOS/kit/DJTThemeableSlider.h"

/// A slider that takes only touches near its thumb (within a quarter of the thumb's size
/// around it); elsewhere touches reach the views behind it. Main thread.
class DJTPassthroughSlider : public DJTThemeableSlider {
    QB_OBJECT(DJTPassthroughSlider)
public:
    using DJTThemeableSlider::DJTThemeableSlider;

    bool pointInside(platform::Point point, const platform::Event* event) const override;
};
