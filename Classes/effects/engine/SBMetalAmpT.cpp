#include "Classes/effects/engine/SBMetalAmpT.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kStereoTexts[] = {"Mono", "Stereo"};
constexpr const char* kLimiterTexts[] = {"Normal", "SoftLimit", "HardLimit", "EvilLimit"};
constexpr float kPi = 3.1415930f;
constexpr float kLowCutHz = 253.89157f, kMidHz = 750.0f, kHighCutHz = 3600.0f, kLowHz = 240.0f, kOutputHz = 4500.0f;
constexpr float kLowCutMix = -0.49737f;
// 0.01 to the power (b / rate): the envelope times of the limiter modes.
constexpr float kSoftLimitTime = 199.99998f, kHardLimitTime = 9999.999f, kEvilLimitTime = 999.99994f;

// 10^(dB / 40): the amplitude whose square is the gain of `db`.
float amplitudeOfDb(float db) noexcept
{
    return static_cast<float>(std::pow(1.059249997138977, static_cast<double>(db)));
}

float clampedBandwidth(float k) noexcept
{
    return std::clamp(k, 0.01f, 100.0f);
}

// Recursions that decay into silence stop at 0 instead of sinking into denormal numbers.
float flushed(float v) noexcept
{
    return std::fabs(v) < 1e-20f ? 0.0f : v;
}

// The clipper's curve, where the channel loop can inline it.
float clipped(float x) noexcept
{
    // |x|^2.5 as x^2 sqrt|x| in double, the outer power in float: the result is a float, and
    // this keeps the clipper within a few float steps of the double curve at a fraction of the cost.
    const double v = x;
    const auto knee = static_cast<float>(1.0 + v * v * std::sqrt(std::fabs(v)));
    return x / std::pow(knee, 0.4f);
}

float tangentOf(float theta, float third) noexcept
{
    return theta + theta * theta * theta * third + theta * theta * theta * theta * theta * 0.133333f;
}

}  // namespace

void SBMetalAmpT::Corner::set(float tangent) noexcept
{
    t = tangent;
    tMinusOne = tangent - 1.0f;
    inverseTPlusOne = 1.0f / (tangent + 1.0f);
}

void SBMetalAmpT::Peak::set(float tangent, float a, float bandwidth) noexcept
{
    const float tt = tangent * tangent;
    t = tangent;
    twoTSquaredMinusOne = 2.0f * (tt - 1.0f);
    a0Inverse = 1.0f / (1.0f + tt + tangent * bandwidth);
    a2 = 1.0f + tt - tangent * bandwidth;
    gain = bandwidth * (a * a - 1.0f);
}

inline float SBMetalAmpT::PeakState::run(const Peak& peak, float x) noexcept
{
    const float b = (peak.t * (x - x2) - peak.twoTSquaredMinusOne * b1 - peak.a2 * b2) * peak.a0Inverse;
    x2 = x1;
    x1 = x;
    b2 = b1;
    b1 = flushed(b);
    return x + peak.gain * b;
}

SBMetalAmpT::SBMetalAmpT(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("SBMetalAmpT");
    constexpr const char* kNames[4] = {"Drive", "Low", "Mid", "High"};
    setEnvelopeTimes(kSoftLimitTime);
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.0f);
    }
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, 0.0f);
    m_driveGain.current = m_driveGain.target;
    m_outputGain.current = m_outputGain.target;
}

float SBMetalAmpT::tangent(float hertz, float radiansPerHertz) const noexcept
{
    return tangentOf(radiansPerHertz * std::min(hertz, m_timing.sampleRate()), 0.33333298f);
}

void SBMetalAmpT::setEnvelopeTimes(float b) noexcept
{
    const double rate = std::trunc(static_cast<double>(m_timing.sampleRate()));
    const double coefficient = std::pow(0.01, static_cast<double>(b) / rate);
    for (Envelope& envelope : m_envelopes) envelope.rise = envelope.fall = coefficient;
}

QB_REALTIME void SBMetalAmpT::tempoChanged()
{
    const float w = kPi / m_timing.sampleRate();
    m_lowCut.set(tangent(kLowCutHz, w));
    m_midTangent = tangent(kMidHz, w);
    m_highCutTangent = tangent(kHighCutHz, w);
    m_lowTangent = tangent(kLowHz, w);
    m_outputLowPass.set(tangent(kOutputHz, 3.14159f / m_timing.sampleRate()));
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, m_values[i]);
}

void SBMetalAmpT::setOutputGain() noexcept
{
    const double level = std::clamp(10.0 - 48.0 * static_cast<double>(m_values[0]), -14.0, 40.0);
    m_outputGain.target = static_cast<float>(1.4 * std::pow(10.0, 0.05 * (level - static_cast<double>(m_lowCompensationDb))));
}

QB_REALTIME void SBMetalAmpT::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    if (!hasParameter(index)) return;
    const float x = m_values[index];
    switch (index) {
    case 0:
        m_driveGain.target = static_cast<float>(std::pow(10.0, static_cast<double>(60.0f * x - 12.0f) * 0.05));
        setOutputGain();
        break;
    case 1: {
        const float a = amplitudeOfDb(30.0f * x - 12.0f);
        m_low.set(m_lowTangent, a, clampedBandwidth(2.9999995f / (1.9999999f * a)));
        m_lowCompensationDb = 12.0f * x - 4.8f;
        setOutputGain();
        break;
    }
    case 2: {
        const float a = amplitudeOfDb(36.0f * x - 18.0f);
        m_mid.set(m_midTangent, a, clampedBandwidth(0.99999988f / (1.4142135f * a)));
        break;
    }
    default: {
        const float rate = m_timing.sampleRate();
        const float p = amplitudeOfDb(24.0f * x);
        const float corner = std::clamp(1400.0f * p, 0.0f, rate);
        m_presence.set(tangentOf(corner * kPi / rate, 0.333333f));
        m_presenceBoost = p * p - 1.0f;
        const float a = amplitudeOfDb(-4.0f * x);
        m_highCut.set(m_highCutTangent, a, clampedBandwidth(0.99999988f / (1.4142135f * a)));
        break;
    }
    }
}

void SBMetalAmpT::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == kStereoOption) {
        m_stereoMode = std::clamp(value, 0, 1);
    } else if (index == kLimiterOption) {
        m_limiterMode = std::clamp(value, 0, static_cast<std::int32_t>(evilLimit));
        if (m_limiterMode == softLimit) setEnvelopeTimes(kSoftLimitTime);
        if (m_limiterMode == hardLimit) setEnvelopeTimes(kHardLimitTime);
        if (m_limiterMode == evilLimit) setEnvelopeTimes(kEvilLimitTime);
    }
}

std::int32_t SBMetalAmpT::getOption(std::uint32_t index) const
{
    return index == kStereoOption ? m_stereoMode : index == kLimiterOption ? m_limiterMode : 0;
}

void SBMetalAmpT::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == kStereoOption) texts.insert(texts.end(), std::begin(kStereoTexts), std::end(kStereoTexts));
    if (index == kLimiterOption) texts.insert(texts.end(), std::begin(kLimiterTexts), std::end(kLimiterTexts));
}

QB_REALTIME void SBMetalAmpT::controlTick()
{
    for (FloatGlide* glide : {&m_driveGain, &m_outputGain}) {
        glide->step = (glide->target - glide->current) * m_timing.controlPeriodReciprocal();
        if (glide->step > -1e-7f && glide->step < 1e-7f) {
            glide->step = 0.0f;
            glide->current = glide->target;
        }
    }
}

QB_REALTIME std::int32_t SBMetalAmpT::start()
{
    for (Envelope& envelope : m_envelopes) envelope.value = 0.0;
    return 1;
}

void SBMetalAmpT::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index < 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
}

float SBMetalAmpT::softClip(float x) noexcept
{
    return clipped(x);
}

inline float SBMetalAmpT::runChannel(Channel& c, float x, float outputGain) const noexcept
{
    const auto onePole = [](const Corner& corner, OnePoleState& state, float in, float& previous) {
        previous = state.v;
        state.v = flushed((in - corner.tMinusOne * previous) * corner.inverseTPlusOne);
        return state.v;
    };
    float previous = 0.0f;
    const float lowCut = onePole(m_lowCut, c.lowCut, x, previous);
    x += kLowCutMix * (m_lowCut.t * (lowCut + previous));
    x = c.mid.run(m_mid, x);
    const float presence = onePole(m_presence, c.presence, x, previous);
    x += m_presenceBoost * (presence - previous);
    x = clipped(x);
    x = c.highCut.run(m_highCut, x);
    x = c.low.run(m_low, x);
    const float output = onePole(m_outputLowPass, c.output, x * outputGain, previous);
    return m_outputLowPass.t * (output + previous);
}

QB_REALTIME void SBMetalAmpT::process(float* left, float* right, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float inLeft = left[i], inRight = right[i];
        m_driveGain.current += m_driveGain.step;
        const float drive = m_driveGain.current;
        const float leftInput = inLeft * drive, rightInput = inRight * drive;
        m_outputGain.current += m_outputGain.step;
        const float outputGain = m_outputGain.current;
        float outLeft = runChannel(m_channels[0], leftInput, outputGain);
        // Mono plays the left result on both sides; the right chain rests until stereo.
        float outRight = m_stereoMode == 0 ? outLeft : runChannel(m_channels[1], rightInput, outputGain);

        if (m_limiterMode != limiterOff) {
            if (m_limiterMode == evilLimit) {
                outLeft *= 4.0f;
                outRight *= 4.0f;
            }
            m_envelopes[0].follow(std::fabs(inLeft));
            m_envelopes[1].follow(std::fabs(inRight));
            m_envelopes[2].follow(std::fabs(outLeft));
            m_envelopes[3].follow(std::fabs(outRight));
            if (m_envelopes[2].value > m_envelopes[0].value) {
                const auto ratio = static_cast<float>(m_envelopes[0].value / m_envelopes[2].value);
                outLeft *= ratio;
                if (m_stereoMode == 0) outRight *= ratio;
            }
            if (m_stereoMode != 0 && m_envelopes[3].value > m_envelopes[1].value)
                outRight *= static_cast<float>(m_envelopes[1].value / m_envelopes[3].value);
        }
        // A limiter ratio from fading envelopes can shrink a sample into the denormals.
        left[i] = flushed(outLeft);
        right[i] = flushed(outRight);
    }
}
