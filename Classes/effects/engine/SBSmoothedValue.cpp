/*
 * Turns the distance to a target into a per-frame step.
 */
#include "Classes/effects/engine/SBSmoothedValue.h"

#include "Classes/effects/engine/SBSystemInfo.h"

QB_REALTIME void SBSmoothedValue::controlTick() noexcept
{
    constexpr double kSnap = static_cast<double>(1e-8f);
    step = (target - current) * static_cast<double>(timing->controlPeriodReciprocal());
    // Assigning the target removes the residue that rounded additions leave.
    if (step > -kSnap && step < kSnap) {
        step = 0.0;
        current = target;
    }
}
