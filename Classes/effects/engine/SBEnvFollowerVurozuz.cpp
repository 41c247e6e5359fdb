/*
 * Turns the left channel's rectified level into a smoothed envelope with separate rise and fall
 * speeds. setParameter converts a knob value to a time and then to a coefficient, so analyse needs
 * no power function. The envelope carries over from one block to the next until clearEnvelope
 * zeroes it.
 */
#include "Classes/effects/engine/SBEnvFollowerVurozuz.h"

#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBSystemInfo.h"

#include <cmath>
#include <cstdio>

namespace {

float timeMs(float value) noexcept
{
    return value * value * 400.0f;
}

}  // namespace

SBEnvFollowerVurozuz::SBEnvFollowerVurozuz(SBSystemInfo& timing) : SBEffect(0, 2, timing)
{
    setDisplayName("Envelope Follower");
    setDefaultAt(0, 0.25f);
    SBEffect::setParameter(0, 0.25f);
    // 0.25 maps to 25 ms, and 1000 / 25 gives the 40 here, the same formula as coefficientFor.
    m_attackCoefficient = std::pow(static_cast<double>(0.01f),
                                   static_cast<double>(39.999996f) / static_cast<double>(static_cast<int>(timing.sampleRate())));
    setDefaultAt(1, 0.5f);
    setParameter(1, 0.5f);
}

QB_REALTIME double SBEnvFollowerVurozuz::coefficientFor(float milliseconds, float sampleRateHz) noexcept
{
    // A time of 0 gives 0.01 to the power +infinity: 0, the envelope follows at once.
    const double rate = static_cast<double>(static_cast<int>(sampleRateHz));
    // 25 ms at 44100 Hz gives 0.01^(40 / 44100), about 0.9958; nearer 1 is slower.
    return std::pow(static_cast<double>(0.01f), static_cast<double>(999.99994f / milliseconds) / rate);
}

QB_REALTIME void SBEnvFollowerVurozuz::analyse(float* left, float*, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; i += 4) {
        const double a = std::fabs(static_cast<double>(left[i]));
        const double c = a > m_envelope ? m_attackCoefficient : m_releaseCoefficient;
        // Keeps the share c of the gap to the input: envelope 0, input 1 and c 0.9 give 0.1.
        m_envelope = c * (m_envelope - a) + a;
    }
}

QB_REALTIME void SBEnvFollowerVurozuz::setParameter(std::uint32_t index, float value)
{
    if (index > 1) return;
    SBEffect::setParameter(index, value);
    (index == 0 ? m_attackCoefficient : m_releaseCoefficient) = coefficientFor(timeMs(value), m_timing.sampleRate());
}

void SBEnvFollowerVurozuz::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index <= 1) {
        const float t = timeMs(value);
        if (t >= 1000.0f)
            std::snprintf(buffer, size, "%2.2f s", static_cast<double>(t * 0.001f));
        else
            std::snprintf(buffer, size, "%2.0f ms", static_cast<double>(t));
    } else if (index == 2) {
        if (value > 0.99999f)
            std::snprintf(buffer, size, "100%%");
        else
            std::snprintf(buffer, size, "%3.1f%%", static_cast<double>(value * 100.0f));
    }
}

std::int32_t SBEnvFollowerVurozuz::readChunk(SBChunk& chunk)
{
    // Steps over the one integer writeChunk emits; its value is dropped and the parameters stay
    // unchanged.
    chunk.readInt();
    return 1;
}

void SBEnvFollowerVurozuz::writeChunk(SBChunk& chunk) const
{
    chunk.writeInt(21);
}
