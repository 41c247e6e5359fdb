#include "Classes/dsp/BiquadSection.h"

#include "Classes/dsp/DspMath.h"

#include <cmath>

QB_REALTIME void BiquadSection::process(float* left, float* right, std::uint32_t frames) noexcept {
    // Both channels in one pass: their recursions are independent, so each waits on its own
    // chain only. A channel written before the other is read keeps a shared buffer's result.
    const auto [b0, b1, b2, a1, a2] = m_coefficients;
    float l1 = m_state[0].s1;
    float l2 = m_state[0].s2;
    float r1 = m_state[1].s1;
    float r2 = m_state[1].s2;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float xl = left[i];
        const float yl = b0 * xl + l1;
        l1 = b1 * xl - a1 * yl + l2;
        l2 = b2 * xl - a2 * yl;
        left[i] = yl;
        const float xr = right[i];
        const float yr = b0 * xr + r1;
        r1 = b1 * xr - a1 * yr + r2;
        r2 = b2 * xr - a2 * yr;
        right[i] = yr;
    }
    m_state[0] = {l1, l2};
    m_state[1] = {r1, r2};
}

QB_REALTIME void BiquadSection::reset() noexcept {
    m_state[0] = {};
    m_state[1] = {};
}

QB_REALTIME void BiquadSection::sanitizeState() noexcept {
    for (ChannelState& state : m_state) {
        if (!std::isfinite(state.s1) || !std::isfinite(state.s2)) {
            state = {};  // a non-finite input must not poison every later block
            continue;
        }
        state.s1 = DspMath::flushDenormal(state.s1);
        state.s2 = DspMath::flushDenormal(state.s2);
    }
}

QB_REALTIME bool BiquadSection::isQuieterThan(float level) const noexcept {
    for (const ChannelState& state : m_state)
        if (!(std::fabs(state.s1) < level && std::fabs(state.s2) < level))
            return false;
    return true;
}
