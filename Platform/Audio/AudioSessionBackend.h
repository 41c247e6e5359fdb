#pragma once
#include "Platform/Audio/AudioDeviceRequest.h"
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Audio/AudioSessionPort.h"
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

/// What lies under the audio session: the outputs there are and how one of them is opened.
/// The default backend reads the sound cards (or the device QUIB_AUDIO_OUTPUT names); tests
/// put in their own ports and devices. Owned by the session; called on the session thread and,
/// to open devices, on the thread that starts the output.
class PLATFORM_API AudioSessionBackend {
public:
    virtual ~AudioSessionBackend();

    /// The outputs there are now, in the order a route lists them. Ports the session keeps
    /// open (`openPortUIDs`) are known to be there and need not be probed.
    virtual std::vector<AudioPortInfo> scanOutputPorts(const std::vector<std::string>& openPortUIDs) = 0;
    /// Opens a device for one port, or null after one log line saying why not.
    virtual std::unique_ptr<AudioOutputDevice> openOutput(const AudioPortInfo& port,
                                                          const AudioDeviceRequest& request) = 0;

    /// The backend the environment asks for: QUIB_AUDIO_OUTPUT "null" or "file:PATH" give one
    /// four-channel port of that kind, "portaudio:NAME" one port on that PortAudio device, and
    /// anything else (or nothing) the sound cards.
    static std::unique_ptr<AudioSessionBackend> makeDefault();
    /// A device for a port whose `device` names a null device, a file or a PortAudio device
    /// ("null", "file:PATH", "portaudio:NAME", "alsa:PCM"); null after a log line otherwise.
    static std::unique_ptr<AudioOutputDevice> openNamedDevice(const AudioPortInfo& port,
                                                              const AudioDeviceRequest& request);
};

}  // namespace platform
