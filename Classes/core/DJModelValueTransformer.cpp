/*
 * Supplies the default for path-aware transformation by dropping the key path and calling the
 * plain one, so a subclass that overrides only transformedValue gives the same result through
 * either method.
 */
#include "Classes/core/DJModelValueTransformer.h"

const platform::ClassInfo& DJModelValueTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJModelValueTransformer>(
        "DJModelValueTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

platform::Value DJModelValueTransformer::transformedValueForKeyPath(const platform::Value& value, const platform::KeyPath&) const
{
    return transformedValue(value);
}

QB_REGISTER_CLASS(DJModelValueTransformer);
