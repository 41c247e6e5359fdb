#include "Classes/effects/BCResonantFilterFX.h"

const platform::ClassInfo& BCResonantFilterFX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCResonantFilterFX>("BCResonantFilterFX", BCAbstractFX::staticClassInfo());
    return info;
}

BCResonantFilterFX::BCResonantFilterFX(ResonantFilter::Response response, float startHz) : BCKitFX(response)
{
    m_kit.setFrequencyHz(startHz);
    m_kit.setBoostDb(kBoostDb);
}

QB_REALTIME void BCResonantFilterFX::applyParameterMapping(float knob) noexcept
{
    const float frequency = cutoffHzForKnob(knob);
    m_kit.setFrequencyHz(frequency);
    m_kit.setBoostDb(boostDbFor(frequency));
}
