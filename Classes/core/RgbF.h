#pragma once

#include "Platform/Foundation/Value.h"

/// A colour as red, green, blue and alpha floats from 0 to 1, passed around boxed in a value.
/// A plain value type; any thread.
struct RgbF {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;

    friend bool operator==(const RgbF&, const RgbF&) = default;
};

/// An RgbF of the four components.
RgbF QBRgbFMake(float red, float green, float blue, float alpha) noexcept;
/// Boxes a colour.
platform::Value valueWithRGBFloatColor(const RgbF& colour);
/// Unboxes a colour; a value holding anything else gives transparent black.
RgbF RGBFloatColorValue(const platform::Value& value);
