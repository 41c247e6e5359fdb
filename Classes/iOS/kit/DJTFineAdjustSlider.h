#pragma once

#include "Classes/iOS/kit/DJTResettingSlider.h"

/// A resetting slider that a finger moves finely: a tenth of the finger's way in value units,
/// or 1.25 times it while at the reset value (to leave it quickly). Fine adjustment works for
/// a finger off the thumb, and for every finger when the user asked for it. Main thread.
class DJTFineAdjustSlider : public DJTResettingSlider {
    QB_OBJECT(DJTFineAdjustSlider)
public:
    static constexpr float kFineFactor = 0.1f;
    static constexpr float kFactorAtReset = 1.25f;

    using DJTResettingSlider::DJTResettingSlider;

    /// Whether moves adjust finely rather than drag the thumb.
    bool enableFineAdjust() const;

    void awakeFromNib() override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
};
