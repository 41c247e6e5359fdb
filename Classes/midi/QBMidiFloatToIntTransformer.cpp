/*
 * Passes numbers through for display and rounds them on the way back. A single shared instance is
 * put into the value transformer registry during static initialisation, so lookups by name need no
 * earlier call.
 */
#include "Classes/midi/QBMidiFloatToIntTransformer.h"

#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <cmath>

const platform::ClassInfo& QBMidiFloatToIntTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiFloatToIntTransformer>("QBMidiFloatToIntTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiFloatToIntTransformer);

[[maybe_unused]] static const bool registeredQBMidiFloatToIntTransformer = [] {
    QBMidiFloatToIntTransformer::valueTransformer();
    return true;
}();

QBMidiFloatToIntTransformer& QBMidiFloatToIntTransformer::valueTransformer()
{
    // The function-local static runs its initialiser once, so repeated calls register nothing
    // twice.
    static const platform::Ref<QBMidiFloatToIntTransformer> shared = [] {
        auto made = platform::make<QBMidiFloatToIntTransformer>();
        platform::ValueTransformerRegistry::shared().add("QBMidiFloatToIntTransformer", made);
        return made;
    }();
    return *shared;
}

platform::Value QBMidiFloatToIntTransformer::transformedValue(const platform::Value& value) const
{
    return value;
}

platform::Value QBMidiFloatToIntTransformer::reverseTransformedValue(const platform::Value& value) const
{
    // 2.4 comes back as 2, 2.5 as 3 and -2.5 as -3; anything that is not a number gives a
    // default-constructed value.
    return value.isNumber() ? platform::Value(static_cast<std::int64_t>(std::round(value.toDouble()))) : platform::Value();
}
