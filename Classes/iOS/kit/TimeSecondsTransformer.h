#pragma once
#include <string>

/// Shows a number of seconds as a time: "m:ss", from one hour on "h:mm:ss", with a leading
/// "-" for a negative time. Fractions of a second are dropped.
class TimeSecondsTransformer {
public:
    TimeSecondsTransformer() = delete;

    static std::string stringForSeconds(double seconds);
};
