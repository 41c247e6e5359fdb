#pragma once
#include "Classes/effects/engine/SBChunkableClass.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Platform/Foundation/Assert.h"

/// "Envelope Follower": the level of the incoming audio, for the knob engine to modulate effect
/// parameters with. It follows the left channel, every fourth frame, with an attack and a
/// release time (parameters 0 and 1: x^2 x 400 ms); it never changes the audio. Owned by a knob
/// engine; render thread, no allocation.
class SBEnvFollowerVurozuz : public SBEffect, public SBChunkableClass {
public:
    explicit SBEnvFollowerVurozuz(SBSystemInfo& timing);

    /// Updates the envelope from every fourth frame of the left channel.
    QB_REALTIME void analyse(float* left, float* right, std::uint32_t frames) override;
    /// Parameters 0 and 1 set the attack and release coefficients; others are ignored.
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    std::int32_t readChunk(SBChunk& chunk) override;
    void writeChunk(SBChunk& chunk) const override;

    float currentEnvelope() const noexcept { return static_cast<float>(m_envelope); }
    void clearEnvelope() noexcept { m_envelope = 0.0; }
    double attackCoefficient() const noexcept { return m_attackCoefficient; }
    double releaseCoefficient() const noexcept { return m_releaseCoefficient; }

    /// The one-pole coefficient for a time of `milliseconds` at `sampleRateHz`: the distance
    /// to the input shrinks to 1 % in that time.
    QB_REALTIME static double coefficientFor(float milliseconds, float sampleRateHz) noexcept;

private:
    double m_envelope = 0.0;
    double m_attackCoefficient = 0.0;
    double m_releaseCoefficient = 0.0;
};
