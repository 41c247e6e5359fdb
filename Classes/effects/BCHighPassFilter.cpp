#include "Classes/effects/BCHighPassFilter.h"

const platform::ClassInfo& BCHighPassFilter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCHighPassFilter>("BCHighPassFilter", BCAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(BCHighPassFilter);

BCHighPassFilter::BCHighPassFilter()
{
    m_kit.setFrequencyHz(20.0f);
    m_kit.setBoostDb(kBoostDb);
}

void BCHighPassFilter::prepareKit(double sampleRateHz)
{
    m_kit.prepare(sampleRateHz);
}

void BCHighPassFilter::process(float* left, float* right, std::uint32_t frames) noexcept
{
    m_kit.process(left, right, frames);
}

void BCHighPassFilter::applyParameterMapping(float knob) noexcept
{
    const float frequency = frequencyHzFor(knob);
    m_kit.setFrequencyHz(frequency);
    m_kit.setBoostDb(boostDbFor(frequency));
}

float BCHighPassFilter::frequencyHzFor(float knob) noexcept
{
    return static_cast<float>(static_cast<double>(knob * knob * knob) * 11980.0 + 20.0);
}
