#pragma once
#include "Platform/Foundation/ValueTransformer.h"

#include <string_view>

namespace platform {
class LocalizedStrings;
}

/// Turns an effect type (the wrapper class name a slot holds) into the name shown to the
/// user, translated through the strings table; one way only. Registered with the value
/// transformer registry under its class name. Keeps no per-use state; any thread but the
/// render thread.
class FXNameTransformer : public platform::ValueTransformer {
    QB_OBJECT(FXNameTransformer)
public:
    /// Over the main bundle's texts.
    FXNameTransformer() = default;
    /// Over `strings` (must outlive the transformer; tests use their own).
    explicit FXNameTransformer(const platform::LocalizedStrings& strings) : m_strings(&strings) {}

    /// The shown name of a type name; none for anything but a text. Types without a name of
    /// their own show "Unknown".
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }

    /// The untranslated display name of `type`; empty when the type has none.
    static std::string_view displayNameForType(std::string_view type);

private:
    const platform::LocalizedStrings* m_strings = nullptr;  // null: the main bundle's texts
};
