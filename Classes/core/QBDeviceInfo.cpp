/*
 * Answers each device question by asking the current device profile at the time of the call.
 * Nothing is cached here, so the answers follow whatever profile is current.
 */
#include "Classes/core/QBDeviceInfo.h"

#include "Platform/Foundation/DeviceProfile.h"

bool QBDeviceInfo::iPad()
{
    return platform::DeviceProfile::current().isTablet();
}

bool QBDeviceInfo::iPadPro()
{
    return platform::DeviceProfile::current().isLargeTablet();
}

bool QBDeviceInfo::iPhone()
{
    return platform::DeviceProfile::current().isPhone();
}

bool QBDeviceInfo::iPhone4Inch()
{
    return platform::DeviceProfile::current().isTallPhone();
}

bool QBDeviceInfo::iPhone55Inch()
{
    // Both tests read the same copy of the profile. A phone at scale 3 passes, a phone at scale 2
    // does not, and a tablet fails at any scale.
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    return device.isPhone() && device.screenScale > 2.1;
}

std::uint64_t QBDeviceInfo::totalPhysicalRAM()
{
    return platform::DeviceProfile::current().physicalMemoryInBytes;
}

std::string QBDeviceInfo::platformSuffix()
{
    return std::string(platform::DeviceProfile::current().deviceSuffix());
}

std::string QBDeviceInfo::modelID()
{
    return platform::DeviceProfile::current().machine;
}

bool QBDeviceInfo::isDualCoreOrBetter()
{
    return platform::DeviceProfile::current().coreCount > 1;
}

bool QBDeviceInfo::isRetinaDisplay()
{
    return platform::DeviceProfile::current().screenScale >= 2.0;
}
