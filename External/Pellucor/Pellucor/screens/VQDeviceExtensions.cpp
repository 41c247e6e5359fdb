/*
 * Tells devices apart by their idiom and the longer side of the screen, which is the same in
 * portrait and landscape: 375 by 667 and 667 by 375 both give 667.
 */
#include "Pellucor/screens/VQDeviceExtensions.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Screen.h"

#include <algorithm>

namespace {

double longerScreenSide()
{
    const platform::Size screen = platform::Screen::mainSize();
    return std::max(screen.width, screen.height);
}

}  // namespace

bool vq_deviceIsiPhone()
{
    return !platform::DeviceProfile::current().isTablet();
}

bool vq_deviceIsiPhone6Plus()
{
    return vq_deviceIsiPhone() && longerScreenSide() == 736.0;
}

bool vq_deviceIsiPhone6()
{
    return vq_deviceIsiPhone() && longerScreenSide() == 667.0;
}

bool vq_deviceIsiPadPro()
{
    return platform::DeviceProfile::current().isTablet() && longerScreenSide() > 1024.0;
}
