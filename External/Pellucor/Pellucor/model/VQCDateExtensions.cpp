/*
 * Formats a date through whole seconds and the UTC fields of gmtime_r.
 */
#include "Pellucor/model/VQCDateExtensions.h"

#include <cmath>
#include <ctime>

std::string vq_iso8601String(platform::Date date)
{
    // Rounds down before 1970 too: -0.5 becomes -1, 23:59:59 on 31 December 1969, not 0.
    const double since1970 = std::floor(date.timeIntervalSince1970());
    // An integer cast of NaN or infinity is undefined.
    if (!std::isfinite(since1970)) return {};
    const auto seconds = static_cast<std::time_t>(since1970);
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc)) return {};
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}
