/*
 * Turns a key index into text for speech, by taking the name from the base transformer and looking
 * up its localised form.
 */
#include "Classes/core/KeySignatureIndexAccessibilityTransformer.h"

#include "Platform/Foundation/LocalizedStrings.h"

const platform::ClassInfo& KeySignatureIndexAccessibilityTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KeySignatureIndexAccessibilityTransformer>(
        "KeySignatureIndexAccessibilityTransformer", KeySignatureIndexTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KeySignatureIndexAccessibilityTransformer);

platform::Value KeySignatureIndexAccessibilityTransformer::transformedValue(const platform::Value& value) const
{
    const platform::Value name = KeySignatureIndexTransformer::transformedValue(value);
    // The base returns a non-string for input that is not a number; that passes through unchanged.
    if (!name.isString()) return name;
    // An empty name means no key or an index out of range, and must not reach the lookup as a bare
    // "Key-".
    if (name.asString().empty()) return platform::Value(std::string("-"));
    return platform::Value(platform::LocalizedStrings::main().localizedString("Key-" + name.asString()));
}
