#include "Classes/effects/ZPHighPassFilter.h"

#include "Classes/effects/FXRegistry.h"

const platform::ClassInfo& ZPHighPassFilter::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<ZPHighPassFilter>("ZPHighPassFilter", ZPResonanceFilterFX::staticClassInfo());
    return info;
}

// The effect name list shows no name of its own for it: "Unknown".
QB_REGISTER_FX(ZPHighPassFilter);

ZPHighPassFilter::ZPHighPassFilter() : ZPResonanceFilterFX(ResonanceFilterKit::Response::highPass, 20.0f) {}

float ZPHighPassFilter::cutoffHzFor(float knob) noexcept
{
    const float cube = knob * knob * knob;
    return static_cast<float>(static_cast<double>(cube) * 11980.0 + 20.0);
}
