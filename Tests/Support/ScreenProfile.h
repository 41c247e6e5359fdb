#pragma once
#include "Platform/Foundation/DeviceProfile.h"

namespace qbtest {

/// The desktop's device profile with a screen of `scale` pixels per point.
inline platform::DeviceProfile profileOfScale(double scale)
{
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    profile.screenScale = scale;
    return profile;
}

}  // namespace qbtest
