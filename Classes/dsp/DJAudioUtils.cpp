/*
 * Turns a fader position into two gains, either with straight segments or by taking the cosine and
 * sine of an angle between 0 and a quarter turn, and limits both at the end.
 */
#include "Classes/dsp/DJAudioUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The angle is worked out in double precision and the sine and cosine taken in single.
void applyAngle(double angle, float& volume1, float& volume2) noexcept
{
    const auto a = static_cast<float>(angle);
    volume1 = std::cos(a);
    volume2 = std::sin(a);
}

// The power must be odd to keep the sign of 2x - 1: x = 0, 0.5 and 1 then give 0, π/4 and π/2. A
// higher power holds the angle near π/4, both gains about 0.707, over more of the travel.
double flattenedAngle(float x, int power) noexcept
{
    return (std::pow(2.0 * x - 1.0, power) + 1.0) * std::numbers::pi / 4.0;
}

}  // namespace

QB_REALTIME void DJAudioUtils::applyCrossfade(float x, std::int32_t style, float& volume1, float& volume2) noexcept
{
    switch (style) {
    case 1:
        volume1 = x < 0.5f ? 1.0f : 2.0f * (1.0f - x);
        volume2 = x < 0.5f ? 2.0f * x : 1.0f;
        break;
    case 2:
        // Both sides stay at full gain except at the exact end positions.
        volume1 = x == 1.0f ? 0.0f : 1.0f;
        volume2 = x == 0.0f ? 0.0f : 1.0f;
        break;
    case 3: applyAngle(x * std::numbers::pi / 2.0, volume1, volume2); break;
    case 4:
        // The outputs are swapped, so side 1 becomes 1 - sin and side 2 becomes 1 - cos; at the
        // middle both are about 0.293.
        applyAngle(x * std::numbers::pi / 2.0, volume2, volume1);
        volume1 = 1.0f - volume1;
        volume2 = 1.0f - volume2;
        break;
    case 5: applyAngle(flattenedAngle(x, 3), volume1, volume2); break;
    case 6: applyAngle(flattenedAngle(x, 7), volume1, volume2); break;
    case 7: applyAngle(flattenedAngle(x, 11), volume1, volume2); break;
    default:
        volume1 = 1.0f - x;
        volume2 = x;
        break;
    }
    // Catches positions outside 0..1 and the tiny negative cosine that rounding gives at π/2.
    volume1 = std::clamp(volume1, 0.0f, 1.0f);
    volume2 = std::clamp(volume2, 0.0f, 1.0f);
}
