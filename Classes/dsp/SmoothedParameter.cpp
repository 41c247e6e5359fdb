/*
 * Glides a value linearly towards an atomically published target. setTarget() only stores the
 * target; latchTarget() picks it up and derives the per-frame step. advance() then moves m_current
 * by that step until it arrives.
 */
#include "Classes/dsp/SmoothedParameter.h"

#include <algorithm>
#include <cmath>

static_assert(std::atomic<float>::is_always_lock_free);

SmoothedParameter::SmoothedParameter(float initial) noexcept
    : m_target(initial), m_current(initial), m_glideTarget(initial) {}

QB_REALTIME void SmoothedParameter::setTarget(float value) noexcept {
    if (std::isfinite(value))
        m_target.store(value, std::memory_order_release);
}

float SmoothedParameter::target() const noexcept {
    return m_target.load(std::memory_order_acquire);
}

QB_REALTIME void SmoothedParameter::setRampFrames(std::uint32_t frames) noexcept {
    // latchTarget() divides by this, so zero must not get through.
    m_rampFrames = std::max<std::uint32_t>(frames, 1);
}

QB_REALTIME void SmoothedParameter::snapToTarget() noexcept {
    m_current = m_glideTarget = m_target.load(std::memory_order_acquire);
    m_step = 0.0f;
}

QB_REALTIME void SmoothedParameter::latchTarget() noexcept {
    const float target = m_target.load(std::memory_order_acquire);
    // An unchanged target keeps its step; recomputing it from the shrinking gap would slow the
    // glide at each block.
    if (target == m_glideTarget)
        return;
    m_glideTarget = target;
    m_step = (target - m_current) / static_cast<float>(m_rampFrames);
}

QB_REALTIME float SmoothedParameter::advance(std::uint32_t frames) noexcept {
    if (m_current == m_glideTarget)
        return m_current;
    const float next = m_current + m_step * static_cast<float>(frames);
    // A step too small to move the value (it rounds away) counts as arriving, or it never would.
    const bool arrived = next == m_current || (m_step > 0.0f ? next >= m_glideTarget : next <= m_glideTarget);
    // From 0 to 1 over 100 frames, two advances of 64 reach 0.64, then 1.28, which is held to 1.
    m_current = arrived ? m_glideTarget : next;
    return m_current;
}
