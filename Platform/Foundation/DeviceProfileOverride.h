#pragma once
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Export.h"

namespace platform {

/// Makes a profile the process-wide one for the length of a scope and puts the previous one
/// back at its end. Meant for tests; made and destroyed on the same thread.
class PLATFORM_API DeviceProfileOverride {
public:
    /// Makes `profile` the process-wide one.
    explicit DeviceProfileOverride(DeviceProfile profile);
    /// Puts the previous profile back.
    ~DeviceProfileOverride();
    DeviceProfileOverride(const DeviceProfileOverride&) = delete;
    DeviceProfileOverride& operator=(const DeviceProfileOverride&) = delete;

private:
    DeviceProfile _previous;
};

}  // namespace platform
