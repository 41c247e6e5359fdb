#pragma once
#include "Platform/Foundation/Assert.h"


class SBSystemInfo;

/// A value that must not jump: it glides linearly to its target over one control period.
/// controlTick() sets the per-frame step, advance() takes it once per frame. Embedded by its
/// owner; thread of the owning host.
struct SBSmoothedValue {
    /// Target, current value and step 0.
    explicit SBSmoothedValue(const SBSystemInfo& timing) noexcept : timing(&timing) {}

    void setTarget(double value) noexcept { target = value; }
    /// Step = (target - current) / control period; a step below 1e-8 in magnitude snaps to the target.
    QB_REALTIME void controlTick() noexcept;
    void advance() noexcept { current += step; }
    void jump() noexcept
    {
        current = target;
        step = 0.0;
    }

    const SBSystemInfo* timing;
    double target = 0.0;
    double current = 0.0;
    double step = 0.0;
};
