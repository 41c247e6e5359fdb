#include "Classes/effects/engine/SBRinger.h"

#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBWavetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Sine, rounded triangle, rounded square, rounded falling wave (twice, for the blend's top).
constexpr std::array<std::size_t, 5> kRingerTables = {1, 3, 4, 5, 5};
constexpr double kRingerPeakRate = 199.99998;  // a fall to 1 % in 5 ms

// The morph position over the table list: at most 3, the falling wave.
float ringerMorphPosition(float waveform) noexcept
{
    return std::min(5.0f * waveform, 3.0f);
}

// The state block's values: low (the output), band, high and the coefficient.
constexpr std::size_t kRingerLow = 0, kRingerBand = 1, kRingerHigh = 2, kRingerCoefficient = 3;

}  // namespace

SBRinger::SBRinger(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing),
      m_leftFilter(SBSvfState::Output::first, timing, 0.5f),
      m_rightFilter(SBSvfState::Output::first, timing, 0.5f),
      m_filterCoefficient(timing),
      m_frequency(timing),
      m_amount(timing),
      m_vca(timing)
{
    setDisplayName("Ringmodulator");
    constexpr const char* kNames[4] = {"Pitch", "VCA", "Amt", "Waveform"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    reset();
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) {
        setDefaultAt(i, 0.0f);
        setParameter(i, 0.0f);
    }
    m_leftPeak.setRate(kRingerPeakRate, timing.sampleRate());
    m_rightPeak.setRate(kRingerPeakRate, timing.sampleRate());
    listenForTempo(timing);
}

float SBRinger::frequencyOf(float x) const noexcept
{
    return m_low ? 3.0f + 300.0f * x : m_timing.noteFrequencyAt(84.0f * x + 48.0f);
}

QB_REALTIME void SBRinger::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    switch (index) {
    case 0: m_frequency.setTarget(frequencyOf(value)); break;
    case 1: m_vca.setTarget(value); break;
    case 2: m_amount.setTarget(value); break;
    case 3: {
        const float x2 = value * value;
        m_filterCoefficient.setTarget(0.08f + 0.92f * (1.0f - x2 * x2));
        break;
    }
    default: break;
    }
}

void SBRinger::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == 0) m_low = value != 0;
    if (hasParameter(index)) setParameter(index, m_values[index]);
}

std::int32_t SBRinger::getOption(std::uint32_t index) const
{
    return index == 0 && m_low ? 1 : 0;
}

void SBRinger::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == 0) texts.insert(texts.end(), {"Hi", "Lo"});
}

void SBRinger::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    const auto v = static_cast<double>(value);
    if (index == 0 && !m_low) std::snprintf(buffer, size, "%3.2f", v * 84.0 + 12.0);
    else if (index <= 3) std::snprintf(buffer, size, "%3.2f", v * 100.0);
}

QB_REALTIME void SBRinger::controlTick()
{
    m_filterCoefficient.controlTick();
    m_frequency.controlTick();
    m_amount.controlTick();
    m_vca.controlTick();
}

QB_REALTIME std::int32_t SBRinger::start()
{
    m_leftFilter.m_state.fill(0.0);
    m_rightFilter.m_state.fill(0.0);
    m_phases.fill(0.0f);
    for (SBSmoothedValue* v : {&m_filterCoefficient, &m_frequency, &m_amount, &m_vca}) v->jump();
    return 1;
}

float SBRinger::oscillatorAt(const float* table, const float* next, float phase, float weight) noexcept
{
    const float position = phase * 1023.5f;
    const auto i = static_cast<std::size_t>(position);
    const float t = position - static_cast<float>(i);
    const float a = table[i] + t * (table[i + 1] - table[i]);
    const float b = next[i] + t * (next[i + 1] - next[i]);
    return a + weight * (b - a);
}

float SBRinger::filterStep(SBSvfState& filter, float input, double g) noexcept
{
    auto& s = filter.m_state;
    if (g <= 1.0) s[kRingerCoefficient] = g;
    const double f = s[kRingerCoefficient];
    s[kRingerHigh] = static_cast<double>(input) - filter.m_damping * s[kRingerBand] - s[kRingerLow] + 1e-10;
    s[kRingerBand] = s[kRingerBand] + f * s[kRingerHigh] + 1e-10;
    s[kRingerLow] = s[kRingerLow] + f * s[kRingerBand] - 1e-10;
    return static_cast<float>(s[kRingerLow]);
}

QB_REALTIME void SBRinger::process(float* left, float* right, std::uint32_t frames)
{
    const float q = ringerMorphPosition(m_values[3]);
    const auto table = static_cast<std::size_t>(q);
    const float weight = q - static_cast<float>(table);
    const float* tableK = wavetableSamples(kRingerTables[table]).data();
    const float* tableNext = wavetableSamples(kRingerTables[table + 1]).data();
    const float rate = m_timing.sampleRate();
    for (std::uint32_t i = 0; i < frames; ++i) {
        m_frequency.advance();
        const auto f = static_cast<float>(m_frequency.current);
        for (std::size_t h = 0; h < 3; ++h) {
            m_phases[h] += 1.0f / (rate / (static_cast<float>(h + 1) * f));
            if (m_phases[h] >= 1.0f) m_phases[h] -= 1.0f;
        }
        const float w1 = oscillatorAt(tableK, tableNext, m_phases[0], weight);
        const float w2 = oscillatorAt(tableK, tableNext, m_phases[1], weight);
        const float w3 = oscillatorAt(tableK, tableNext, m_phases[2], weight);
        m_amount.advance();
        const auto a = static_cast<float>(m_amount.current);
        const float m = w1 + a * w2 + a * w3;
        m_filterCoefficient.advance();
        const auto g = static_cast<double>(static_cast<float>(m_filterCoefficient.current));
        const float ml = filterStep(m_leftFilter, m, g);
        const float mr = filterStep(m_rightFilter, m, g);
        m_vca.advance();
        const auto v = static_cast<float>(m_vca.current);
        float outL = left[i] * ml + v * (left[i] * std::fabs(ml) - left[i] * ml);
        float outR = right[i] * mr + v * (right[i] * std::fabs(mr) - right[i] * mr);
        const double levelL = m_leftPeak.follow(outL);
        if (levelL > 1.0) outL = static_cast<float>(outL / levelL);
        const double levelR = m_rightPeak.follow(outR);
        if (levelR > 1.0) outR = static_cast<float>(outR / levelR);
        left[i] = outL;
        right[i] = outR;
    }
}
