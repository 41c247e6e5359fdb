#pragma once
#include "Classes/effects/BCResonantFilterFX.h"

/// A resonant low-pass whose knob closes it from 20 kHz (knob 0) to 300 Hz (knob 1) on a
/// cubic curve; the low half of the deck filter knob.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class BCLowPassFilter : public BCResonantFilterFX {
    QB_OBJECT(BCLowPassFilter)
public:
    /// Switched off, with the starting settings.
    BCLowPassFilter() : BCResonantFilterFX(ResonantFilter::Response::lowPass, 20000.0f) {}
    /// The cutoff in Hz the knob gives.
    QB_REALTIME static float frequencyHzFor(float knob) noexcept;

protected:
    QB_REALTIME float cutoffHzForKnob(float knob) const noexcept override { return frequencyHzFor(knob); }
};
