/*
 * Registers the low-pass effect and computes its cutoff from the knob.
 */
#include "Classes/effects/BCLowPassFilter.h"

#include "Classes/effects/FXRegistry.h"

const platform::ClassInfo& BCLowPassFilter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCLowPassFilter>("BCLowPassFilter", BCResonantFilterFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(BCLowPassFilter, .shownName = "Lowpass Filter");

QB_REALTIME float BCLowPassFilter::frequencyHzFor(float knob) noexcept
{
    // The knob is inverted before cubing, so turning it up lowers the cutoff: 0.5 gives 0.125 *
    // 19700 + 300 = 2762.5 Hz.
    const float closed = 1.0f - knob;
    return static_cast<float>(static_cast<double>(closed * closed * closed) * 19700.0 + 300.0);
}
