/*
 * Turns the name of a MIDI control type into its integer tag and back. One shared instance serves
 * callers directly and lookups by name in the registry; input of the wrong kind gives an empty
 * value either way.
 */
#include "Classes/midi/QBMidiControlTypeTagTransformer.h"

#include "Classes/midi/QBMidiMapping.h"

#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <string_view>

const platform::ClassInfo& QBMidiControlTypeTagTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiControlTypeTagTransformer>("QBMidiControlTypeTagTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiControlTypeTagTransformer);

// Runs during static initialization, so that the registry knows the transformer even if no code
// has called `valueTransformer()` yet.
[[maybe_unused]] static const bool registeredQBMidiControlTypeTagTransformer = [] {
    QBMidiControlTypeTagTransformer::valueTransformer();
    return true;
}();

QBMidiControlTypeTagTransformer& QBMidiControlTypeTagTransformer::valueTransformer()
{
    static const platform::Ref<QBMidiControlTypeTagTransformer> shared = [] {
        auto made = platform::make<QBMidiControlTypeTagTransformer>();
        platform::ValueTransformerRegistry::shared().add("QBMidiControlTypeTagTransformer", made);
        return made;
    }();
    return *shared;
}

platform::Value QBMidiControlTypeTagTransformer::transformedValue(const platform::Value& value) const
{
    return value.isString() ? platform::Value(QBMidiControlTypeTagForName(value.asString())) : platform::Value();
}

platform::Value QBMidiControlTypeTagTransformer::reverseTransformedValue(const platform::Value& value) const
{
    if (!value.isNumber()) return {};
    // An empty name means the tag belongs to no type, as with 0, so the caller gets an empty value
    // and not an empty string.
    const std::string_view name = QBMidiControlTypeNameForTag(static_cast<int>(value.toInt64()));
    return name.empty() ? platform::Value() : platform::Value(name);
}
