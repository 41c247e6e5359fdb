#include "Classes/effects/FXNameUppercaseTransformer.h"

#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <algorithm>
#include <cctype>
#include <string>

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
    const platform::Value name = FXNameTransformer::transformedValue(value);
    if (!name.isString()) return name;
    std::string upper = name.asString();
    // Bytes of multi-byte characters are left as they are.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c); });
    return platform::Value(std::move(upper));
}
