#pragma once

#include "Classes/dsp/BiquadCoefficients.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// One second-order section for a stereo pair, in transposed direct form II with single
/// precision state, filtering non-interleaved blocks in place. Owned by the effect that uses it;
/// render thread only once processing has started.
class BiquadSection {
public:
    /// Render thread. Coefficients for the following samples; the state is kept.
    QB_REALTIME void setCoefficients(const BiquadCoefficients& coefficients) noexcept { m_coefficients = coefficients; }

    /// Render thread. Filters `frames` frames of both channels in place.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept;
    /// Render thread. Clears the state: the next sample starts from silence.
    QB_REALTIME void reset() noexcept;
    /// Render thread. Flushes tiny state to zero and clears non-finite state; call once per
    /// control block.
    QB_REALTIME void sanitizeState() noexcept;
    /// Render thread. Whether every state value is below `level` in magnitude: for a section
    /// that has become the identity, clearing it then changes the output by less than that.
    QB_REALTIME bool isQuieterThan(float level) const noexcept;

private:
    struct ChannelState {
        float s1 = 0.0f;
        float s2 = 0.0f;
    };

    BiquadCoefficients m_coefficients;
    ChannelState m_state[2];
};
