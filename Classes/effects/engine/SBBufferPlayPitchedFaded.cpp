/*
 * Resamples a stereo source into a block and then applies the fades to that block. restart() sets
 * the source and a gain of 0; each render() reads on from m_position, raises the gain, and lowers
 * it once the end comes near or fadeOut() was called. Source and outputs must be different memory,
 * as the outputs are cleared first.
 */
#include "Classes/effects/engine/SBBufferPlayPitchedFaded.h"

#include <algorithm>
#include <cmath>

QB_REALTIME void SBBufferPlayPitchedFaded::restart(const float* left, const float* right, std::uint32_t length) noexcept
{
    m_left = left;
    m_right = right;
    m_length = length;
    m_position = 0.0;
    m_fade = 0.0f;
    m_fadingOut = false;
}

QB_REALTIME void SBBufferPlayPitchedFaded::setFadeLength(std::uint32_t frames) noexcept
{
    // At least 1, as the step divides by it.
    m_fadeLength = std::max<std::uint32_t>(frames, 1);
    m_fadeStep = 1.0f / static_cast<float>(m_fadeLength);
}

QB_REALTIME void SBBufferPlayPitchedFaded::render(float* left, float* right, std::uint32_t count) noexcept
{
    std::fill_n(left, count, 0.0f);
    std::fill_n(right, count, 0.0f);
    if (!m_left || m_length < 2) {
        // Time passes even without a playable source.
        m_position += static_cast<double>(count) * m_rate;
        return;
    }
    // Read while the source lasts, the following frame always inside it.
    const auto last = static_cast<float>(m_length - 1);
    const auto rate = static_cast<float>(m_rate);
    auto s = static_cast<float>(m_position);
    // When the whole block fits, the end test per frame is dropped; the limits on i and f then
    // catch rounding at the last frame.
    const bool whole = m_position + std::trunc(static_cast<double>(count) * m_rate) < static_cast<double>(m_length);
    for (std::uint32_t j = 0; j < count && s >= 0.0f && (whole || s < last); ++j, s += rate) {
        const auto i = std::min(static_cast<std::uint32_t>(s), m_length - 2);
        const float f = std::min(s - static_cast<float>(i), 1.0f);
        left[j] = m_left[i] + f * (m_left[i + 1] - m_left[i]);
        right[j] = m_right[i] + f * (m_right[i + 1] - m_right[i]);
    }
    // The fade-out that ends the note before the source runs out.
    std::uint32_t fadeFrom = count;
    if (m_fadingOut) {
        fadeFrom = 0;
    } else {
        // The source position where the fade must begin. Length 1000, fade 100 and rate 2 give
        // 800; from position 700 that is frame 50 of the block.
        const double w = static_cast<double>(m_length) - std::trunc(static_cast<double>(m_fadeLength) * m_rate);
        if (m_position + static_cast<double>(count) * m_rate > w)
            fadeFrom = w < 0.0 || w <= m_position ? 0 : static_cast<std::uint32_t>((w - m_position) / m_rate);
    }
    for (std::uint32_t j = 0; j < std::min(fadeFrom, count) && m_fade < 1.0f; ++j) {
        left[j] *= m_fade;
        right[j] *= m_fade;
        m_fade = std::min(m_fade + m_fadeStep, 1.0f);
    }
    if (fadeFrom < count) {
        m_fadingOut = true;
        for (std::uint32_t j = fadeFrom; j < count; ++j) {
            if (m_fade <= 0.0f) {
                m_fade = 0.0f;
                left[j] = right[j] = 0.0f;
                continue;
            }
            left[j] *= m_fade;
            right[j] *= m_fade;
            // Falls from whatever gain the fade-in reached, so a short note has no jump.
            m_fade -= m_fadeStep;
        }
    }
    // Starts from the double and not from s, so float rounding does not add up over the blocks.
    m_position += static_cast<double>(count) * m_rate;
}
