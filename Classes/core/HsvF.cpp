/*
 * Converts colours between red-green-blue and hue-saturation-value floats, with hue as a fraction
 * of one turn.
 */
#include "Classes/core/HsvF.h"

#include <algorithm>
#include <cmath>

HsvF QBHsvFMake(float hue, float saturation, float value, float alpha) noexcept
{
    return HsvF{hue, saturation, value, alpha};
}

HsvF QBRgbFToHsvF(const RgbF& colour) noexcept
{
    const float r = colour.red, g = colour.green, b = colour.blue;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    HsvF result{0.0f, 0.0f, 0.0f, colour.alpha};
    // Black has no saturation or hue, and the division by max below needs a non-zero value.
    if (max == 0.0f) return result;
    const float delta = max - min;
    result.value = max;
    // A grey keeps its value but has no hue; this also avoids dividing by a zero delta.
    if (delta == 0.0f) return result;
    result.saturation = delta / max;
    float sixths;
    // The largest component picks the third of the circle. For (1, 0.5, 0) this gives 0.5, so 30
    // degrees and a hue of about 0.083.
    if (r == max) sixths = (g - b) / delta;
    else if (g == max) sixths = (b - r) / delta + 2.0f;
    else sixths = (r - g) / delta + 4.0f;
    float degrees = sixths * 60.0f;
    // Hues between magenta and red come out negative: (1, 0, 0.5) gives -30, which becomes 330.
    if (degrees < 0.0f) degrees += 360.0f;
    result.hue = degrees / 360.0f;
    return result;
}

RgbF QBHsvFToRgbF(const HsvF& colour) noexcept
{
    const float v = colour.value, s = colour.saturation;
    if (s == 0.0f) return RgbF{v, v, v, colour.alpha};
    const float h6 = colour.hue * 6.0f;
    const float sector = std::floor(h6);
    // f is the position inside the sector. A hue of 0.25 gives h6 = 1.5, so sector 1 and f = 0.5.
    const float f = h6 - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // Compared as floats: a NaN or huge hue never reaches an integer conversion.
    if (sector == 0.0f) return RgbF{v, t, p, colour.alpha};
    if (sector == 1.0f) return RgbF{q, v, p, colour.alpha};
    if (sector == 2.0f) return RgbF{p, v, t, colour.alpha};
    if (sector == 3.0f) return RgbF{p, q, v, colour.alpha};
    if (sector == 4.0f) return RgbF{t, p, v, colour.alpha};
    return RgbF{v, p, q, colour.alpha};
}
