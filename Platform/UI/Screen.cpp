#include "Platform/UI/Screen.h"

#include "Platform/Foundation/DeviceProfile.h"

#include <cmath>
#include <optional>

namespace platform {

namespace {

struct Reported {
    double scale = 1.0;
    Size size;
};

std::optional<Reported>& reported()
{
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

void Screen::setMain(double scale, Size size)
{
    reported() = Reported{std::isfinite(scale) && scale > 0.0 ? scale : 1.0, size};
}

}  // namespace platform
