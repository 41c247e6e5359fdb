/*
 * Maps a key index to a key name through two parallel tables and registers the transformer under
 * its name. A user setting, read on each conversion of a number, picks the table.
 */
#include "Classes/core/KeySignatureIndexTransformer.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

namespace {

// Both tables share one index order. Index 9 is "E" here and "C#m" in the table below, the
// relative minor of E, so a change to the order must be made in both.
constexpr const char* kMajorNames[24] = {"C", "C", "Db", "Db", "D", "D", "Eb", "Eb", "E", "E", "F", "F",
                                         "Gb", "Gb", "G", "G", "Ab", "Ab", "A", "A", "Bb", "Bb", "B", "B"};
constexpr const char* kMinorMajorNames[24] = {"C", "Am", "Db", "Bbm", "D", "Bm",  "Eb", "Cm", "E",  "C#m", "F", "Dm",
                                              "Gb", "Ebm", "G", "Em", "Ab", "Fm", "A", "F#m", "Bb", "Gm", "B", "G#m"};

}  // namespace

const platform::ClassInfo& KeySignatureIndexTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KeySignatureIndexTransformer>(
        "KeySignatureIndexTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KeySignatureIndexTransformer);

// Bindings name it to show a key index as the key's name.
[[maybe_unused]] static const bool registeredKeySignatureIndexTransformer = [] {
    // Runs during static initialisation, so the name is registered without any explicit call.
    platform::ValueTransformerRegistry::shared().add("KeySignatureIndexTransformer", platform::make<KeySignatureIndexTransformer>());
    return true;
}();

std::string KeySignatureIndexTransformer::keyName(int index, bool minorMajorDistinction)
{
    // -1 is the regular "no key" value, so it returns before the range check and is not logged.
    if (index == -1) return {};
    if (index < 0 || index >= 24) {
        platform::log("Warning: invalid key signature index passed to value transformer");
        return {};
    }
    return (minorMajorDistinction ? kMinorMajorNames : kMajorNames)[index];
}

platform::Value KeySignatureIndexTransformer::transformedValue(const platform::Value& value) const
{
    // No value for a non-number, as opposed to the empty string that keyName gives for no key; the
    // accessibility subclass tells the two apart.
    if (!value.isNumber()) return {};
    const bool distinction = platform::Defaults::standard().boolForKey(kMinorMajorDistinctionSetting);
    return platform::Value(keyName(value.toInt(), distinction));
}
