#pragma once
#include "Classes/effects/ZPResonanceFilterFX.h"

/// A resonant high-pass: the knob raises the cutoff from 20 Hz (knob 0) to 12 kHz (knob 1) along a cube, so most of its travel stays in the low end.
/// Owned by an effect slot; set up on the main thread, processed on the render thread.
class ZPHighPassFilter : public ZPResonanceFilterFX {
    QB_OBJECT(ZPHighPassFilter)
public:
    /// Switched off; the kit is made at initWithFormat().
    ZPHighPassFilter();

    /// The cutoff in Hz knob `knob` gives.
    static float cutoffHzFor(float knob) noexcept;

protected:
    QB_REALTIME float kitValueFor(float knob) const noexcept override { return cutoffHzFor(knob); }
};
