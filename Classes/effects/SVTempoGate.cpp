/*
 * Opens and closes the signal in step with the deck's bar. Each block turns knob and tempo into a
 * period in frames, and processChannel() runs a phase through that period, smooths the resulting
 * open or closed target and mixes by the wet ramp. Phase and envelope persist per channel between
 * blocks; the phase is set from the deck's bar position only when the effect is switched on.
 */
#include "Classes/effects/SVTempoGate.h"

#include "Classes/effects/FXRegistry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEdgeCornerHz = 300.0;
constexpr double kWetGlideSeconds = 0.02;
}  // namespace

const platform::ClassInfo& SVTempoGate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<SVTempoGate>("SVTempoGate", QBAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_FX(SVTempoGate, .shownName = "Gate", .pack = FXPackID::essentials, .positionInPack = 4);

SVTempoGate::SVTempoGate()
{
    m_newParameterValue.store(0.5f, std::memory_order_release);
}

bool SVTempoGate::initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    if (!QBAbstractFX::initWithFormat(format, maxFramesToRender) || !format.isValid()) return false;
    m_sampleRate = format.sampleRate;
    const float dt = static_cast<float>(1.0 / m_sampleRate);
    const float rc = static_cast<float>(1.0 / (2.0 * 3.14159265358979323846 * kEdgeCornerHz));
    // At 44.1 kHz this is about 0.041, so the envelope covers some 4 % of the remaining distance
    // per frame.
    m_smoothing = dt / (dt + rc);
    m_wet.setRampFrames(static_cast<std::uint32_t>(kWetGlideSeconds * m_sampleRate));
    m_wet.setTarget(wetDryValue());
    m_wet.snapToTarget();
    return true;
}

double SVTempoGate::barShareFor(float knob) noexcept
{
    // Each range includes its lower bound, so 0.25 already gives 1/8. Values outside 0 to 0.75,
    // NaN included, fall through to 1/32.
    if (knob >= 0.0f && knob < 0.25f) return 1.0 / 4.0;
    if (knob >= 0.25f && knob < 0.5f) return 1.0 / 8.0;
    if (knob >= 0.5f && knob < 0.75f) return 1.0 / 16.0;
    return 1.0 / 32.0;
}

double SVTempoGate::barSecondsFor(float bpm) noexcept
{
    // Four beats of 60 / bpm seconds: 120 BPM gives 2 s.
    return std::isfinite(bpm) && bpm > 0.0f ? 240.0 / bpm : kBarSecondsWithoutTempo;
}

QB_REALTIME std::int32_t SVTempoGate::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t*,
                                        const platform::RenderTime&, std::uint32_t*) noexcept
{
    const bool changed = takeOverEnabled();
    if (!m_enabled) return 0;
    const double share = barShareFor(parameterValue());
    const double barFrames = barSecondsFor(bpmValue()) * m_sampleRate;
    const double period = std::max(1.0f, static_cast<float>(share * barFrames));
    if (changed) {
        // Resume in step with the bar: a gate switched on mid-beat is already part-way through.
        const double startPeriod = std::max(1.0, share * std::trunc(barFrames));
        // With a bar of 88200 frames and share 1/16 the period is 5512.5, so a bar offset of 30000
        // starts at phase 2437.5. fmod keeps the sign of a negative offset, hence the correction.
        double phase = std::fmod(static_cast<double>(currentBarOffset()), startPeriod);
        if (phase < 0.0) phase += startPeriod;
        m_phase[0] = m_phase[1] = phase;
    }
    m_wet.setTarget(std::clamp(wetDryValue(), 0.0f, 1.0f));
    m_wet.latchTarget();
    const SmoothedParameter::Ramp wet = m_wet.advanceRamp(numFrames);
    const std::uint32_t channels = std::min<std::uint32_t>(buffer.count(), 2);
    for (std::uint32_t c = 0; c < channels; ++c) {
        const std::uint32_t frames = std::min(numFrames, buffer[c].sampleCount());  // never past the buffer
        processChannel(static_cast<int>(c), buffer.channel(c), frames, period, wet);
    }
    return 0;
}

QB_REALTIME void SVTempoGate::processChannel(int channel, float* samples, std::uint32_t frames, double period,
                                 SmoothedParameter::Ramp wet) noexcept
{
    double phase = m_phase[channel];
    float envelope = m_filteredEnvelope[channel];
    for (std::uint32_t i = 0; i < frames; ++i) {
        phase += 1.0;
        // The period keeps its fraction of a frame, so the gate stays on the beat.
        if (phase > period) phase = std::fmod(phase, period);
        const auto position = static_cast<float>(std::clamp(phase / period, 0.0, 1.0));
        const float target = position < static_cast<float>(kOpenShare) ? 1.0f : 0.0f;
        // Moving gradually towards the target rounds the gate's edges, which would click if the
        // gain jumped between 0 and 1.
        if (target != envelope) envelope = m_smoothing * target + (1.0f - m_smoothing) * envelope;
        const float w = wet.start + wet.step * static_cast<float>(i);
        const float x = samples[i];
        samples[i] = static_cast<float>(x * envelope * w + static_cast<double>(x) * (1.0 - w));
    }
    m_phase[channel] = phase;
    m_filteredEnvelope[channel] = envelope;
}
