#pragma once

#include "Classes/core/RgbF.h"

/// A colour as hue (0 to 1, one turn), saturation, value and alpha floats.
/// A plain value type; any thread.
struct HsvF {
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
    float alpha = 0.0f;

    friend bool operator==(const HsvF&, const HsvF&) = default;
};

/// An HsvF of the four components.
HsvF QBHsvFMake(float hue, float saturation, float value, float alpha) noexcept;
/// The colour as hue, saturation and value; alpha is carried over.
HsvF QBRgbFToHsvF(const RgbF& colour) noexcept;
/// The colour as red, green and blue; alpha is carried over. A hue of 1 or more, or below 0,
/// falls in the last sector.
RgbF QBHsvFToRgbF(const HsvF& colour) noexcept;
