/*
 * Computes second-order filter coefficients and runs the recursion over a block in place.
 * compute() leaves targets and per-frame increments behind and process() adds the increments on
 * every frame, so a glide lands on its targets when one control period of frames is processed
 * between two calls of compute().
 */
#include "Classes/effects/engine/SBSmoothedBiquad.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <cmath>
#include <numbers>

QB_REALTIME void SBSmoothedBiquad::compute(float frequencyHz, float q, Type type, bool atOnce) noexcept
{
    // Without zeroed increments process() would carry the coefficients on past the targets they
    // have reached.
    if (m_computed && frequencyHz == m_frequency && q == m_q && type == m_type) {
        m_increments = {};
        m_b0Increment = 0.0f;
        return;
    }
    m_computed = true;
    m_frequency = frequencyHz;
    m_q = q;
    m_type = type;

    const auto w = static_cast<float>(static_cast<double>(frequencyHz) * 2.0 * std::numbers::pi /
                                      static_cast<double>(m_timing.sampleRate()));
    const float s = std::sin(w);
    const float c = std::cos(w);
    // q must not be 0. At a quarter of the sample rate with q = 0.5, alpha is 1 and h is 0.5, so
    // the low-pass gets b = 0.25, 0.5, 0.25 and a1 = a2 = 0.
    const float alpha = s / (2.0f * q);
    const float h = 1.0f / (1.0f + alpha);
    const float a1 = -2.0f * c * h;
    const float a2 = (1.0f - alpha) * h;
    switch (type) {
    case Type::lowPass: m_target = {(1.0f - c) * h / 2.0f, (1.0f - c) * h, (1.0f - c) * h / 2.0f, a1, a2}; break;
    case Type::highPass: m_target = {(1.0f + c) * h / 2.0f, -(1.0f + c) * h, (1.0f + c) * h / 2.0f, a1, a2}; break;
    case Type::bandReject: m_target = {h, -2.0f * c * h, h, a1, a2}; break;
    case Type::bandPass: m_target = {alpha * h, 0.0f, -alpha * h, a1, a2}; break;
    }

    if (atOnce) {
        m_b0 = m_target[0];
        m_coefficients = {m_target[1], m_target[2], m_target[3], m_target[4]};
        m_state = {};
    }
    // The distance is measured from the current coefficients, so a new target in mid-glide causes
    // no jump; after atOnce it is 0.
    const float perFrame = m_timing.controlPeriodReciprocal();
    m_b0Increment = (m_target[0] - m_b0) * perFrame;
    for (std::size_t k = 0; k < 4; ++k) m_increments[k] = (m_target[k + 1] - m_coefficients[k]) * perFrame;
}

QB_REALTIME void SBSmoothedBiquad::process(float* samples, std::uint32_t frames) noexcept
{
    constexpr float kFloor = 5.9604645e-8f;  // 2^-24
    float& x1 = m_state[0];
    float& x2 = m_state[1];
    float& y1 = m_state[2];
    float& y2 = m_state[3];
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::size_t k = 0; k < 4; ++k) m_coefficients[k] += m_increments[k];
        m_b0 += m_b0Increment;
        const float x = samples[i];
        float y = m_b0 * x + m_coefficients[0] * x1 + m_coefficients[1] * x2 - m_coefficients[2] * y1 -
                  m_coefficients[3] * y2;
        if (std::fabs(y) < kFloor) y = 0.0f;
        // The older values move first, or x1 and y1 would be lost.
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
        samples[i] = y;
    }
}
