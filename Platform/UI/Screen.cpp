/*
 * Answers what the main screen is like from one shared record: once setMain() has stored a report
 * the three getters read it, and before that they ask the current device profile.
 */
#include "Platform/UI/Screen.h"

#include "Platform/Foundation/DeviceProfile.h"

#include <cmath>
#include <optional>

namespace platform {

namespace {

struct Reported {
    double scale = 1.0;
    Size size;
    int maximumFramesPerSecond = 60;
};

std::optional<Reported>& reported()
{
    // Empty means that nothing was reported yet, which differs from a report holding default
    // values.
    static std::optional<Reported> screen;
    return screen;
}

}  // namespace

double Screen::mainScale()
{
    if (reported()) return reported()->scale;
    return DeviceProfile::current().screenScale;
}

Size Screen::mainSize()
{
    if (reported()) return reported()->size;
    const DeviceProfile profile = DeviceProfile::current();
    return {profile.screenSizeInPoints.width, profile.screenSizeInPoints.height};
}

int Screen::mainMaximumFramesPerSecond()
{
    if (reported()) return reported()->maximumFramesPerSecond;
    return DeviceProfile::current().maximumFramesPerSecond;
}

void Screen::setMain(double scale, Size size, int maximumFramesPerSecond)
{
    // A NaN, infinite, zero or negative scale becomes 1, so a reported scale is finite and
    // positive. The size is stored as given.
    reported() = Reported{std::isfinite(scale) && scale > 0.0 ? scale : 1.0, size,
                          maximumFramesPerSecond > 0 ? maximumFramesPerSecond : 60};
}

}  // namespace platform
