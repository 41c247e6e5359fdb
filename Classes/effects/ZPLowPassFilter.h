#pragma once
#include "Classes/effects/ZPResonanceFilterFX.h"

/// A resonant low-pass: the knob lowers the cutoff from 20 kHz (knob 0) to 300 Hz (knob 1) along a cube, so most of its travel stays in the high end.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class ZPLowPassFilter : public ZPResonanceFilterFX {
    QB_OBJECT(ZPLowPassFilter)
public:
    /// Switched off; the kit is made at initWithFormat().
    ZPLowPassFilter();

    /// The cutoff in Hz knob `knob` gives.
    static float cutoffHzFor(float knob) noexcept;

protected:
    QB_REALTIME float kitValueFor(float knob) const noexcept override { return cutoffHzFor(knob); }
};
