/*
 * Supplies the default behaviour of an effect: fixed-size names, a table of values and defaults,
 * and the wet/dry gains. All three tables get the same length in the constructor, so the single
 * check in hasParameter() guards each of them.
 */
#include "Classes/effects/engine/SBEffect.h"

#include <cmath>
#include <cstdio>

namespace {

// Cuts the text to N - 1 characters and always terminates it. Passing it as an argument keeps a
// percent sign in a name from acting as a format.
template <std::size_t N>
void copyText(std::array<char, N>& destination, const char* text) noexcept
{
    std::snprintf(destination.data(), N, "%s", text);
}

}  // namespace

SBEffect::SBEffect(std::int32_t typeId, std::int32_t parameterCount, SBSystemInfo& timing)
    : m_typeId(typeId), m_parameterCount(parameterCount), m_timing(timing)
{
    copyText(m_displayName, "SBEffect unspecified");
    // A negative count gives empty tables, while m_parameterCount keeps the number as passed.
    const auto count = static_cast<std::size_t>(parameterCount > 0 ? parameterCount : 0);
    m_values.assign(count, 0.0f);
    m_defaults.assign(count, 0.5f);
    m_parameterNames.resize(count);
    for (ParameterName& name : m_parameterNames) copyText(name, "no name set");
}

QB_REALTIME void SBEffect::setParameter(std::uint32_t index, float value)
{
    if (hasParameter(index)) m_values[index] = value;
}

void SBEffect::parameterName(std::uint32_t index, char* buffer, std::size_t size) const
{
    std::snprintf(buffer, size, "%s", hasParameter(index) ? m_parameterNames[index].data() : "unused");
}

QB_REALTIME void SBEffect::setWetDry(float mix)
{
    // The squares of both gains add up to 1; a mix of 0.5 gives 0.707 each. Outside 0..1 one root
    // would be NaN.
    m_mix = mix;
    m_wetGain = std::sqrt(mix);
    m_dryGain = std::sqrt(1.0f - mix);
}

float SBEffect::parameterDefault(std::uint32_t index) const
{
    return hasParameter(index) ? m_defaults[index] : 0.0f;
}

void SBEffect::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    std::snprintf(buffer, size, "%f", static_cast<double>(value));
}

void SBEffect::refreshParameters(std::int32_t tag)
{
    // Set before the loop, so overrides of setParameter() already see the new tag.
    m_refreshTag = tag;
    for (std::uint32_t i = 0; i < m_values.size(); ++i) setParameter(i, m_values[i]);
}

QB_REALTIME float SBEffect::value(std::uint32_t index) const noexcept
{
    return hasParameter(index) ? m_values[index] : 0.0f;
}

void SBEffect::setDisplayName(const char* name) noexcept
{
    copyText(m_displayName, name);
}

void SBEffect::setParameterNameAt(std::uint32_t index, const char* name) noexcept
{
    if (hasParameter(index)) copyText(m_parameterNames[index], name);
}

void SBEffect::setDefaultAt(std::uint32_t index, float value) noexcept
{
    if (hasParameter(index)) m_defaults[index] = value;
}
