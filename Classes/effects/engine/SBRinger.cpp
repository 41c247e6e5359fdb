/*
 * Multiplies both input channels by one shared modulator. For each frame process() advances three
 * phases, reads them from two neighbouring wavetables, sums and low-passes them and applies the
 * result to left and right, with a peak follower a side to scale down what exceeds 1.
 * setParameter() sets glide targets and controlTick() renews the glides, whose steps process()
 * reads once and adds frame by frame, so ticks belong between blocks. The choice of tables does
 * not glide: it comes from the stored parameter once a block.
 */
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
    // From 0.6 up the position stays at 3. A waveform of 0.3 gives 1.5, halfway between the second
    // and third tables of the list.
    return std::min(5.0f * waveform, 3.0f);
}

// The state block's values: low (the output), band, high and the coefficient.
constexpr std::size_t kRingerLow = 0, kRingerBand = 1, kRingerHigh = 2, kRingerCoefficient = 3;

}  // namespace

SBRinger::SBRinger(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing),
      m_modulatorFilter(SBSvfState::Output::first, timing, 0.5f),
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
        // The fourth power keeps the filter nearly open over the lower half: the target is 1 at 0,
        // 0.9425 at 0.5 and 0.08 at 1.
        m_filterCoefficient.setTarget(0.08f + 0.92f * (1.0f - x2 * x2));
        break;
    }
    default: break;
    }
}

void SBRinger::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == 0) m_low = value != 0;
    // The range counts only in frequencyOf(), so the pitch has to be sent again for its target to
    // move to the new range.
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
    // This zeroes the filter's coefficient too; process() loads it again from its glide.
    m_modulatorFilter.m_state.fill(0.0);
    m_phases.fill(0.0f);
    for (SBSmoothedValue* v : {&m_filterCoefficient, &m_frequency, &m_amount, &m_vca}) v->jump();
    return 1;
}

inline float SBRinger::oscillatorAt(const float* table, const float* next, float phase, float weight) noexcept
{
    // With the phase below 1 the index reaches at most 1023 and the read after it 1024, so both
    // tables need that sample. Phase 0.25 gives position 255.875: sample 255 and 0.875 of the way
    // to 256.
    const float position = phase * 1023.5f;
    const auto i = static_cast<std::size_t>(position);
    const float t = position - static_cast<float>(i);
    const float a = table[i] + t * (table[i + 1] - table[i]);
    const float b = next[i] + t * (next[i + 1] - next[i]);
    return a + weight * (b - a);
}

QB_REALTIME void SBRinger::process(float* left, float* right, std::uint32_t frames)
{
    const float q = ringerMorphPosition(m_values[3]);
    const auto table = static_cast<std::size_t>(q);
    const float weight = q - static_cast<float>(table);
    const float* tableK = wavetableSamples(kRingerTables[table]).data();
    // The list's fifth entry repeats the fourth, so `table + 1` is valid at position 3 too.
    const float* tableNext = wavetableSamples(kRingerTables[table + 1]).data();
    // Each harmonic's phase step is its frequency over the rate: a product with (h + 1) / rate
    // in place of two divisions a harmonic and frame (the same step to a float rounding).
    const float rate = m_timing.sampleRate();
    const float stepPerHertz[3] = {1.0f / rate, 2.0f / rate, 3.0f / rate};
    // The phases, glides, the modulator filter's state and the peak levels in locals for the block.
    std::array<float, 3> phases = m_phases;
    auto& state = m_modulatorFilter.m_state;
    const double damping = m_modulatorFilter.m_damping;
    double low = state[kRingerLow], band = state[kRingerBand], high = state[kRingerHigh];
    double coefficient = state[kRingerCoefficient];
    SBPeakFollower leftPeak = m_leftPeak, rightPeak = m_rightPeak;
    double frequency = m_frequency.current, amount = m_amount.current, filterCoefficient = m_filterCoefficient.current,
           vca = m_vca.current;
    const double frequencyStep = m_frequency.step, amountStep = m_amount.step,
                 filterCoefficientStep = m_filterCoefficient.step, vcaStep = m_vca.step;
    for (std::uint32_t i = 0; i < frames; ++i) {
        frequency += frequencyStep;
        const auto f = static_cast<float>(frequency);
        for (std::size_t h = 0; h < 3; ++h) {
            phases[h] += f * stepPerHertz[h];
            // One subtraction brings the phase back below 1 as long as the third harmonic stays
            // under the sample rate.
            if (phases[h] >= 1.0f) phases[h] -= 1.0f;
        }
        const float w[3] = {oscillatorAt(tableK, tableNext, phases[0], weight),
                            oscillatorAt(tableK, tableNext, phases[1], weight),
                            oscillatorAt(tableK, tableNext, phases[2], weight)};
        amount += amountStep;
        const auto a = static_cast<float>(amount);
        const float m = w[0] + a * w[1] + a * w[2];
        filterCoefficient += filterCoefficientStep;
        const auto g = static_cast<double>(static_cast<float>(filterCoefficient));
        // One two-pole low-pass of the modulator, which is the same signal for both sides.
        if (g <= 1.0) coefficient = g;
        // The order matters: high takes the last frame's band and low, band the new high, low the
        // new band. From a zero state an input of 1 brings low to about 1 with a coefficient of 1,
        // and to about 0.0064 with 0.08. The 1e-10 terms keep the state from decaying into
        // denormals.
        high = static_cast<double>(m) - damping * band - low + 1e-10;
        band = band + coefficient * high + 1e-10;
        low = low + coefficient * band - 1e-10;
        const auto modulator = static_cast<float>(low);
        const float rectified = std::fabs(modulator);
        vca += vcaStep;
        const auto v = static_cast<float>(vca);
        // For an input of 0.5 and a modulator of -0.8, v = 0 gives -0.4, v = 1 gives 0.4 and v =
        // 0.5 cancels to 0; where the modulator is positive, v changes nothing.
        float outL = left[i] * modulator + v * (left[i] * rectified - left[i] * modulator);
        float outR = right[i] * modulator + v * (right[i] * rectified - right[i] * modulator);
        const double levelL = leftPeak.follow(outL);
        if (levelL > 1.0) outL = static_cast<float>(outL / levelL);
        const double levelR = rightPeak.follow(outR);
        if (levelR > 1.0) outR = static_cast<float>(outR / levelR);
        left[i] = outL;
        right[i] = outR;
    }
    // What the block changed goes back to the members, or the next block would start with a jump;
    // the steps were only read.
    m_phases = phases;
    state[kRingerLow] = low;
    state[kRingerBand] = band;
    state[kRingerHigh] = high;
    state[kRingerCoefficient] = coefficient;
    m_leftPeak = leftPeak;
    m_rightPeak = rightPeak;
    m_frequency.current = frequency;
    m_amount.current = amount;
    m_filterCoefficient.current = filterCoefficient;
    m_vca.current = vca;
}
