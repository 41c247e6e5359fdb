/*
 * Crushes the sound by repeating one taken sample until a knob-dependent number of frames has
 * passed, then taking the next. Each block reads the knob and wet/dry value once, so both channels
 * share one hold length and one wet ramp. Phase and held sample are kept per channel between
 * blocks, so a hold can run across a block boundary.
 */
#include "Classes/effects/SVSampleRateReducer.h"

#include "Classes/effects/FXRegistry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kWetGlideSeconds = 0.02;
}  // namespace

const platform::ClassInfo& SVSampleRateReducer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<SVSampleRateReducer>("SVSampleRateReducer", QBAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(SVSampleRateReducer, .shownName = "Bit Crusher", .pack = FXPackID::essentials, .positionInPack = 3);

SVSampleRateReducer::SVSampleRateReducer()
{
    m_newParameterValue.store(0.5f, std::memory_order_release);
}

bool SVSampleRateReducer::initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    if (!QBAbstractFX::initWithFormat(format, maxFramesToRender) || !format.isValid()) return false;
    m_sampleRate = format.sampleRate;
    m_wet.setRampFrames(static_cast<std::uint32_t>(kWetGlideSeconds * m_sampleRate));
    m_wet.setTarget(wetDryValue());
    // Starts at the set wet value, so the first block does not glide towards it.
    m_wet.snapToTarget();
    return true;
}

float SVSampleRateReducer::holdFramesFor(float knob, double sampleRate) noexcept
{
    // Past 1 the curve's denominator would reach zero and hold one sample for ever.
    const float k = std::isfinite(knob) ? std::clamp(knob, 0.0f, 1.0f) : 0.0f;
    // x falls from 1 to 0.3. At 44.1 kHz knob 0 gives 44100 / 32100, about 1.37 frames, and knob 1
    // gives 44100 / 964, about 45.7.
    const float x = 1.0f + k * -0.7f;
    const float rateRatio = static_cast<float>(sampleRate / 44100.0);
    return static_cast<float>(sampleRate * rateRatio / (x * (x * (x * 32000.0f)) + 100.0f));
}

QB_REALTIME std::int32_t SVSampleRateReducer::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                                std::uint32_t*, const platform::RenderTime&, std::uint32_t*) noexcept
{
    takeOverEnabled();
    if (!m_enabled) return 0;
    const float hold = holdFramesFor(parameterValue(), m_sampleRate);
    m_wet.setTarget(std::clamp(wetDryValue(), 0.0f, 1.0f));
    m_wet.latchTarget();
    const SmoothedParameter::Ramp wet = m_wet.advanceRamp(numFrames);
    const std::uint32_t channels = std::min<std::uint32_t>(buffer.count(), 2);
    for (std::uint32_t c = 0; c < channels; ++c) {
        float* samples = buffer.channel(c);
        const std::uint32_t frames = std::min(numFrames, buffer[c].sampleCount());  // never past the buffer
        float phase = m_resamplerPhase[c];
        float held = m_resamplerMemory[c];
        for (std::uint32_t i = 0; i < frames; ++i) {
            const float s = samples[i];
            phase += 1.0f;
            // With a hold of 1.37 the phase runs 1, 2 and then resets, so every second frame is
            // taken.
            if (phase > hold) {
                phase = 0.0f;
                held = s;
            }
            const float w = wet.start + wet.step * static_cast<float>(i);
            samples[i] = (1.0f - w) * s + w * held;
        }
        m_resamplerPhase[c] = phase;
        m_resamplerMemory[c] = held;
    }
    return 0;
}
