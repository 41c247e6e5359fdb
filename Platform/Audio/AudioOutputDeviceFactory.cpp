/*
 * Turns a setting string into an output device, with the environment variable taking precedence
 * over the caller's setting. Unusable settings end in a null device, so callers always get a
 * device object.
 */
#include "Platform/Audio/AudioOutputDeviceFactory.h"

#include "Platform/Audio/FileAudioDevice.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/PortAudioDevice.h"
#include "Platform/Foundation/Log.h"

#include <cstdlib>

namespace platform {

std::unique_ptr<AudioOutputDevice> AudioOutputDeviceFactory::make(const std::string& setting)
{
    if (setting == "null") return std::make_unique<NullAudioDevice>();
    // `rfind` from position 0 matches only a prefix. A bare "file:" has no path and falls through
    // to the unknown-setting warning.
    if (setting.rfind("file:", 0) == 0 && setting.size() > 5) return std::make_unique<FileAudioDevice>(setting.substr(5));
    if (setting == "portaudio" || setting.rfind("portaudio:", 0) == 0) {
        // The prefix with its colon is 10 characters, so "portaudio" and "portaudio:" both give an
        // empty name.
        const std::string name = setting.size() > 10 ? setting.substr(10) : std::string();
        auto device = PortAudioDevice::open(name);
        if (device) return std::move(device.value());
        log("Warning: no audio output device could be opened (%@); playing to the null device",
            device.error().description());
        return std::make_unique<NullAudioDevice>();
    }
    log("Warning: unknown audio output \"%@\"; playing to the null device", setting);
    return std::make_unique<NullAudioDevice>();
}

std::unique_ptr<AudioOutputDevice> AudioOutputDeviceFactory::fromEnvironment(const std::string& setting)
{
    // A variable that is set but empty counts as unset.
    if (const char* value = std::getenv(kEnvironmentVariable); value && *value) return make(value);
    return make(setting.empty() ? "portaudio" : setting);
}

}  // namespace platform
