/*
 * Registers the high-pass effect and computes its cutoff from the knob.
 */
#include "Classes/effects/BCHighPassFilter.h"

#include "Classes/effects/FXRegistry.h"

const platform::ClassInfo& BCHighPassFilter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCHighPassFilter>("BCHighPassFilter", BCResonantFilterFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(BCHighPassFilter, .shownName = "Highpass Filter");

QB_REALTIME float BCHighPassFilter::frequencyHzFor(float knob) noexcept
{
    // The cube spends most of the travel on low cutoffs: knob 0.5 gives 0.125 * 11980 + 20 =
    // 1517.5 Hz.
    return static_cast<float>(static_cast<double>(knob * knob * knob) * 11980.0 + 20.0);
}
