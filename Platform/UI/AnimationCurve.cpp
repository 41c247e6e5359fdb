/*
 * Turns elapsed time into progress with one polynomial per curve; at 0.25, easeIn gives 0.0625,
 * easeOut 0.4375 and easeInEaseOut 0.15625.
 */
#include "Platform/UI/AnimationCurve.h"

#include <algorithm>

namespace platform {

double easedFraction(AnimationCurve curve, double fraction)
{
    const double t = std::clamp(fraction, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::easeIn: return t * t;
    case AnimationCurve::easeOut: return t * (2.0 - t);
    case AnimationCurve::linear: return t;
    case AnimationCurve::easeInEaseOut: break;
    }
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace platform
