/*
 * Turns a number of beats into a label made of a count and a translated unit. One shared instance
 * is registered by name during static initialisation, so lookups by that name need no set-up call.
 */
#include "Classes/iOS/kit/BeatIntervalUppercaseLabelTransformer.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <cmath>

const platform::ClassInfo& BeatIntervalUppercaseLabelTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<BeatIntervalUppercaseLabelTransformer>(
        "BeatIntervalUppercaseLabelTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(BeatIntervalUppercaseLabelTransformer);

[[maybe_unused]] static const bool registeredBeatIntervalUppercaseLabelTransformer = [] {
    platform::ValueTransformerRegistry::shared().add("BeatIntervalUppercaseLabelTransformer",
                                                     platform::make<BeatIntervalUppercaseLabelTransformer>());
    return true;
}();

std::string BeatIntervalUppercaseLabelTransformer::beatCountText(double beats)
{
    // Counts from 1 up are rounded to whole beats, so 1.5 gives "2".
    if (beats >= 1.0) return std::to_string(static_cast<int>(std::lround(beats)));
    // Tested before the reciprocal, which would round 1 / 0.75 = 1.33 to 1 and give "1/1".
    if (std::fabs(beats - 0.75) < 1e-6) return "3/4";
    // Keeps zero out of the division below; 0.0625 goes on to give "1/16".
    if (beats <= 0.0) return "0";
    return "1/" + std::to_string(static_cast<int>(std::lround(1.0 / beats)));
}

platform::Value BeatIntervalUppercaseLabelTransformer::transformedValue(const platform::Value& value) const
{
    if (!value.isNumber()) return {};
    const double beats = value.toDouble();
    // The margin keeps a 1 with a tiny rounding error in the singular.
    const std::string unit = beats > 1.0 + 1e-6 ? "BEATS" : "BEAT";
    return platform::Value(beatCountText(beats) + " " + platform::LocalizedStrings::main().localizedString(unit));
}
