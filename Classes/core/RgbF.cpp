/*
 * Converts colours to and from boxed values, so they can travel wherever a generic value is
 * expected.
 */
#include "Classes/core/RgbF.h"

RgbF QBRgbFMake(float red, float green, float blue, float alpha) noexcept
{
    return RgbF{red, green, blue, alpha};
}

platform::Value valueWithRGBFloatColor(const RgbF& colour)
{
    return platform::Value(platform::Boxed::of(colour));
}

RgbF RGBFloatColorValue(const platform::Value& value)
{
    return value.unbox<RgbF>().value_or(RgbF{});
}
