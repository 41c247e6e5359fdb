/*
 * Turns a numeric value into the decimal text of its nearest whole number, halves rounding away
 * from zero, and answers an empty value for everything else.
 */
#include "Pellucor/look/VQMediaFloatRoundingTransformer.h"

#include "Platform/Foundation/Log.h"

#include <cmath>

const platform::ClassInfo& VQMediaFloatRoundingTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaFloatRoundingTransformer>(
        "VQMediaFloatRoundingTransformer", ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaFloatRoundingTransformer);

platform::Value VQMediaFloatRoundingTransformer::transformedValue(const platform::Value& value) const
{
    if (!value.isNumber()) return {};
    const double number = value.toDouble();
    // lround has no defined result beyond the range of a 64-bit long, about 9.22e18, so such
    // numbers, infinities and NaN give no text.
    if (!std::isfinite(number) || std::fabs(number) > 9e18) return {};
    return platform::Value(platform::format("%ld", static_cast<long>(std::lround(number))));
}
