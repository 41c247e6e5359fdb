/*
 * Capitalises the name that the base transformer produces, and registers an instance under its own
 * name during static initialisation.
 */
#include "Classes/effects/FXNameUppercaseTransformer.h"

#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

const platform::ClassInfo& FXNameUppercaseTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FXNameUppercaseTransformer>(
        "FXNameUppercaseTransformer", FXNameTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(FXNameUppercaseTransformer);

[[maybe_unused]] static const bool registeredFXNameUppercaseTransformer = [] {
    platform::ValueTransformerRegistry::shared().add("FXNameUppercaseTransformer",
                                                     platform::make<FXNameUppercaseTransformer>());
    return true;
}();

platform::Value FXNameUppercaseTransformer::transformedValue(const platform::Value& value) const
{
    // Translation must come first: the strings table is searched by the name as listed, and
    // capitals would change that key.
    const platform::Value name = FXNameTransformer::transformedValue(value);
    // A non-text input yields an empty value, which has nothing to capitalise.
    if (!name.isString()) return name;
    return platform::Value(platform::uppercaseString(name.asString()));
}
