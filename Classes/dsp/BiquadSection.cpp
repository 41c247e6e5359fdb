#include "Classes/dsp/BiquadSection.h"

#include "Classes/dsp/DspMath.h"

#include <cmath>

void BiquadSection::process(float* left, float* right, std::uint32_t frames) noexcept {
    processChannel(m_state[0], left, frames);
    processChannel(m_state[1], right, frames);
}

void BiquadSection::processChannel(ChannelState& state, float* samples, std::uint32_t frames) noexcept {
    const auto [b0, b1, b2, a1, a2] = m_coefficients;
    float s1 = state.s1;
    float s2 = state.s2;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float x = samples[i];
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        samples[i] = y;
    }
    state.s1 = s1;
    state.s2 = s2;
}

void BiquadSection::reset() noexcept {
    m_state[0] = {};
    m_state[1] = {};
}

void BiquadSection::sanitizeState() noexcept {
    for (ChannelState& state : m_state) {
        if (!std::isfinite(state.s1) || !std::isfinite(state.s2)) {
            state = {};  // a non-finite input must not poison every later block
            continue;
        }
        state.s1 = DspMath::flushDenormal(state.s1);
        state.s2 = DspMath::flushDenormal(state.s2);
    }
}

bool BiquadSection::isQuieterThan(float level) const noexcept {
    for (const ChannelState& state : m_state)
        if (!(std::fabs(state.s1) < level && std::fabs(state.s2) < level))
            return false;
    return true;
}
