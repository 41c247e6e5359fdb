#pragma once
#include "Classes/effects/BCResonantFilterFX.h"

/// A resonant high-pass whose knob opens it from 20 Hz (knob 0) to 12 kHz (knob 1) on a
/// cubic curve; the high half of the deck filter knob.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCHighPassFilter : public BCResonantFilterFX {
    QB_OBJECT(BCHighPassFilter)
public:
    /// Switched off, with the starting settings.
    BCHighPassFilter() : BCResonantFilterFX(ResonantFilter::Response::highPass, 20.0f) {}
    /// The cutoff in Hz the knob gives.
    QB_REALTIME static float frequencyHzFor(float knob) noexcept;

protected:
    QB_REALTIME float cutoffHzForKnob(float knob) const noexcept override { return frequencyHzFor(knob); }
};
