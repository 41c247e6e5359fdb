#pragma once
#include "Classes/iOS/decks/DJWaveFormView.h"

/// A waveform view drawn turned by a quarter turn: the strip's time axis runs from the top
/// edge down and the levels spread across, for the tall strips of the waveform look; touches
/// are turned to match. Main thread.
class DJWaveFormVerticalView : public DJWaveFormView {
    QB_OBJECT(DJWaveFormVerticalView)
public:
    using DJWaveFormView::DJWaveFormView;

    void drawViewForTime(double time) override;
    /// (0, 0, height, width).
    platform::Rect normalizedBounds() const override;
    /// x and y exchanged.
    platform::Point normalizePoint(platform::Point point) const override;
};
