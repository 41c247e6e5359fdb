/*
 * Formats seconds as clock text, working on the absolute value and adding the sign separately.
 */
#include "Classes/iOS/kit/TimeSecondsTransformer.h"

#include <cmath>
#include <cstdio>

std::string TimeSecondsTransformer::stringForSeconds(double seconds)
{
    // NaN and infinity have no integer value, so they show as "0:00".
    if (!std::isfinite(seconds)) seconds = 0.0;
    const bool negative = seconds < 0.0;
    const auto whole = static_cast<long long>(std::floor(std::fabs(seconds)));
    char text[32];
    // 3725 gives "1:02:05"; -75.9 gives "-1:15".
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", negative ? "-" : "", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%s%lld:%02lld", negative ? "-" : "", whole / 60, whole % 60);
    return text;
}
