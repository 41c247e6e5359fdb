/*
 * Swaps the process-wide device profile for one scope; nested overrides must end in reverse order
 * to restore correctly.
 */
#include "Platform/Foundation/DeviceProfileOverride.h"

#include <utility>

namespace platform {

DeviceProfileOverride::DeviceProfileOverride(DeviceProfile profile) : _previous(DeviceProfile::current())
{
    DeviceProfile::setCurrent(std::move(profile));
}

DeviceProfileOverride::~DeviceProfileOverride() { DeviceProfile::setCurrent(std::move(_previous)); }

}  // namespace platform
