#include "Pellucor/look/VQMediaDurationTransformer.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

const platform::ClassInfo& VQMediaDurationTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaDurationTransformer>(
        "VQMediaDurationTransformer", ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaDurationTransformer);

platform::Value VQMediaDurationTransformer::transformedValue(const platform::Value& value) const
{
    if (!value.isNumber()) return {};
    const double seconds = value.toDouble();
    // Far beyond any track: refuse rather than print nonsense for a broken duration.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12) return {};
    // A negative duration (a clock that ran backwards, a broken tag) shows as nothing elapsed.
    const auto whole = static_cast<long>(std::max(seconds, 0.0));
    const long hours = whole / 3600, minutes = (whole / 60) % 60, rest = whole % 60;
    if (hours != 0) return platform::Value(platform::format("%02ld:%02ld:%02ld", hours, minutes, rest));
    return platform::Value(platform::format("%02ld:%02ld", minutes, rest));
}
