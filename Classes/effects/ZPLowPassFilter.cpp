/*
 * Feeds the shared resonance filter base a low-pass response and its own knob-to-cutoff curve, and
 * registers the class as an effect.
 */
#include "Classes/effects/ZPLowPassFilter.h"

#include "Classes/effects/FXRegistry.h"

const platform::ClassInfo& ZPLowPassFilter::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<ZPLowPassFilter>("ZPLowPassFilter", ZPResonanceFilterFX::staticClassInfo());
    return info;
}

// The effect name list shows no name of its own for it: "Unknown".
QB_REGISTER_FX(ZPLowPassFilter);

ZPLowPassFilter::ZPLowPassFilter() : ZPResonanceFilterFX(ResonanceFilterKit::Response::lowPass, 20000.0f) {}

float ZPLowPassFilter::cutoffHzFor(float knob) noexcept
{
    // Knob 0.5 gives 0.125 * 19700 + 300 = 2762.5 Hz.
    const float open = 1.0f - knob;
    const float cube = open * open * open;
    return static_cast<float>(static_cast<double>(cube) * 19700.0 + 300.0);
}
