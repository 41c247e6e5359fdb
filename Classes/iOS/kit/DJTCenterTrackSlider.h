#pragma once

#include "Classes/iOS/kit/DJTResettingSlider.h"

/// A resetting slider whose track shows from the middle of the range to the value, on
/// either side (a pan or a filter fader). Main thread.
class DJTCenterTrackSlider : public DJTResettingSlider {
    QB_OBJECT(DJTCenterTrackSlider)
public:
    DJTCenterTrackSlider() : DJTCenterTrackSlider(platform::Rect{}) {}
    explicit DJTCenterTrackSlider(platform::Rect frame);

    /// The drawn part of the track, behind everything else of the slider.
    const platform::Ref<platform::Layer>& trackLayer() const noexcept { return m_trackLayer; }

    void layoutSubviews() override;

private:
    platform::Ref<platform::Layer> m_trackLayer;
};
