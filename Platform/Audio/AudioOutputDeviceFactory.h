#pragma once
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Foundation/Export.h"

#include <memory>
#include <string>

namespace platform {

/// Makes the output device a setting names: "portaudio" or "portaudio:<device name>",
/// "null", or "file:<path>". Main thread.
class PLATFORM_API AudioOutputDeviceFactory {
public:
    /// The environment variable that overrides the setting.
    static constexpr const char* kEnvironmentVariable = "QUIB_AUDIO_OUTPUT";

    /// The device `setting` names. When no PortAudio device can be opened, or the setting
    /// is not understood, the null device is made after one "Warning: " line saying why.
    static std::unique_ptr<AudioOutputDevice> make(const std::string& setting);
    /// The device QUIB_AUDIO_OUTPUT names, else the one `setting` names ("portaudio" when empty).
    static std::unique_ptr<AudioOutputDevice> fromEnvironment(const std::string& setting = {});
};

}  // namespace platform
