/*
 * Looks up an effect type's listed name in the effect registry and translates it for display. One
 * instance is added to the transformer registry during static initialisation, so it can be found
 * by name.
 */
#include "Classes/effects/FXNameTransformer.h"

#include "Classes/effects/FXRegistry.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <string>

namespace {

// Shown as they stand, never translated.
constexpr std::string_view kUntranslatedName = "Shuffle";
constexpr std::string_view kUnknownName = "Unknown";

}  // namespace

const platform::ClassInfo& FXNameTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FXNameTransformer>(
        "FXNameTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(FXNameTransformer);

// The flag exists only so that its initialiser runs the registration.
[[maybe_unused]] static const bool registeredFXNameTransformer = [] {
    platform::ValueTransformerRegistry::shared().add("FXNameTransformer", platform::make<FXNameTransformer>());
    return true;
}();

std::string_view FXNameTransformer::displayNameForType(std::string_view type)
{
    const FXDescriptor* descriptor = FXRegistry::shared().descriptorFor(type);
    return descriptor ? descriptor->listing.shownName : std::string_view();
}

platform::Value FXNameTransformer::transformedValue(const platform::Value& value) const
{
    if (!value.isString()) return {};
    const std::string_view name = displayNameForType(value.asString());
    // Covers both a type without a descriptor and a descriptor with an empty name.
    if (name.empty()) return platform::Value(kUnknownName);
    if (name == kUntranslatedName) return platform::Value(name);
    // The main table is fetched at each use, not stored at construction, so the early registration
    // does not depend on it.
    const platform::LocalizedStrings& strings = m_strings ? *m_strings : platform::LocalizedStrings::main();
    return platform::Value(strings.localizedString(name));
}
