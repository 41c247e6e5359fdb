#include "Classes/effects/BCLowPassFilter.h"

const platform::ClassInfo& BCLowPassFilter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BCLowPassFilter>("BCLowPassFilter", BCAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(BCLowPassFilter);

BCLowPassFilter::BCLowPassFilter()
{
    m_kit.setFrequencyHz(20000.0f);
    m_kit.setBoostDb(kBoostDb);
}

void BCLowPassFilter::prepareKit(double sampleRateHz)
{
    m_kit.prepare(sampleRateHz);
}

void BCLowPassFilter::process(float* left, float* right, std::uint32_t frames) noexcept
{
    m_kit.process(left, right, frames);
}

void BCLowPassFilter::applyParameterMapping(float knob) noexcept
{
    const float frequency = frequencyHzFor(knob);
    m_kit.setFrequencyHz(frequency);
    m_kit.setBoostDb(boostDbFor(frequency));
}

float BCLowPassFilter::frequencyHzFor(float knob) noexcept
{
    const float closed = 1.0f - knob;
    return static_cast<float>(static_cast<double>(closed * closed * closed) * 19700.0 + 300.0);
}
