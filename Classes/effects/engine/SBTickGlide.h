#pragma once
#include <cstdint>

/// A value that moves in a straight line to a new target over a whole number of control ticks
/// (at least one), a step per tick. Embedded by its effect; thread of the owning host.
struct SBTickGlide {
    /// Target and value `value` at once, no steps left.
    void jump(float value) noexcept
    {
        target = current = value;
        step = 0.0f;
        stepsLeft = 0;
    }

    /// One control tick toward `newTarget`: a new target starts a glide of trunc(`ticks`) ticks.
    void tick(float newTarget, float ticks) noexcept
    {
        if (newTarget != target) {
            target = newTarget;
            const auto whole = static_cast<std::int32_t>(ticks);
            stepsLeft = whole == 0 ? 1 : whole;
            step = (current - target) / static_cast<float>(stepsLeft);
        }
        if (current != target) {
            current -= step;
            if (--stepsLeft <= 0) {
                current = target;
                step = 0.0f;
            }
        }
    }

    float target = 0.0f;
    float step = 0.0f;
    float current = 0.0f;
    std::int32_t stepsLeft = 0;
};
