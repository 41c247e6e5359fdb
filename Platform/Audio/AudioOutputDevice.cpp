/*
 * Defines the destructor that lets a device be deleted through its base.
 */
#include "Platform/Audio/AudioOutputDevice.h"

namespace platform {

AudioOutputDevice::~AudioOutputDevice() = default;

}  // namespace platform
