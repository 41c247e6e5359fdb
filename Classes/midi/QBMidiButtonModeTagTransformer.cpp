/*
 * Converts button mode names to menu tags and back through one four-entry table, with a single
 * shared instance that is created and registered during static initialisation, so it can be looked
 * up by name before any code asks for it here.
 */
#include "Classes/midi/QBMidiButtonModeTagTransformer.h"

#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <array>
#include <string_view>

const platform::ClassInfo& QBMidiButtonModeTagTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiButtonModeTagTransformer>("QBMidiButtonModeTagTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiButtonModeTagTransformer);

[[maybe_unused]] static const bool registeredQBMidiButtonModeTagTransformer = [] {
    QBMidiButtonModeTagTransformer::valueTransformer();
    return true;
}();

QBMidiButtonModeTagTransformer& QBMidiButtonModeTagTransformer::valueTransformer()
{
    static const platform::Ref<QBMidiButtonModeTagTransformer> shared = [] {
        auto made = platform::make<QBMidiButtonModeTagTransformer>();
        platform::ValueTransformerRegistry::shared().add("QBMidiButtonModeTagTransformer", made);
        return made;
    }();
    return *shared;
}

namespace {
// The order fixes the tags, which are the index plus one: "hold" at index 1 becomes 2, and 2 reads
// index 1 again.
constexpr std::array<std::string_view, 4> kModes = {"toggle", "hold", "on", "off"};
}  // namespace

platform::Value QBMidiButtonModeTagTransformer::transformedValue(const platform::Value& value) const
{
    if (!value.isString()) return {};
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (kModes[i] == value.asString()) return platform::Value(static_cast<int>(i) + 1);
    return platform::Value(0);
}

platform::Value QBMidiButtonModeTagTransformer::reverseTransformedValue(const platform::Value& value) const
{
    if (!value.isNumber()) return {};
    const auto tag = value.toInt64();
    // The 0 given for an unknown name does not convert back: like 5, it yields an empty value.
    return tag >= 1 && tag <= 4 ? platform::Value(kModes[static_cast<std::size_t>(tag - 1)]) : platform::Value();
}
