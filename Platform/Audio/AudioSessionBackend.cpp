/*
 * Turns an environment setting into an audio backend, and a port's device string into an open
 * device. makeDefault picks either a backend with one fixed port or the one for the sound cards.
 * The fixed port carries the setting in its device field; openOutput later hands that port to
 * openNamedDevice, which tests the same prefixes again. The prefixes and their lengths therefore
 * have to agree in both functions.
 */
#include "Platform/Audio/AudioSessionBackend.h"

#include "Platform/Audio/AlsaSessionBackend.h"
#include "Platform/Audio/AudioOutputDeviceFactory.h"
#include "Platform/Audio/FileAudioDevice.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/PortAudioDevice.h"
#include "Platform/Foundation/Log.h"

#include <cstdlib>

namespace platform {

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// One port that stands for the device a setting names: the null device, a file, or one
// PortAudio device. It is always there.
class SingleDeviceBackend final : public AudioSessionBackend {
public:
    explicit SingleDeviceBackend(AudioPortInfo port) : _port(std::move(port)) {}

    // The list of open ports is ignored, since the answer is the same single port on each call.
    std::vector<AudioPortInfo> scanOutputPorts(const std::vector<std::string>&) override { return {_port}; }
    std::unique_ptr<AudioOutputDevice> openOutput(const AudioPortInfo& port, const AudioDeviceRequest& request) override
    {
        return openNamedDevice(port, request);
    }

private:
    const AudioPortInfo _port;
};

}  // namespace

AudioSessionBackend::~AudioSessionBackend() = default;

std::unique_ptr<AudioSessionBackend> AudioSessionBackend::makeDefault()
{
    const char* value = std::getenv(AudioOutputDeviceFactory::kEnvironmentVariable);
    const std::string setting = value ? value : "";
    if (setting == "null")
        return std::make_unique<SingleDeviceBackend>(
            AudioPortInfo{AudioPortType::lineOut, "Null output", "null", 4, "null", -1});
    // The prefix is five characters long, so a bare "file:" without a path fails the size test and
    // ends at the warning below.
    if (startsWith(setting, "file:") && setting.size() > 5)
        return std::make_unique<SingleDeviceBackend>(
            AudioPortInfo{AudioPortType::lineOut, "File output", "file", 4, setting, -1});
    // "portaudio:USB" gives a port named "USB", while its UID and device keep the whole setting
    // for openNamedDevice to parse. The channel count of 0 is passed on to PortAudioDevice::open
    // as it stands.
    if (startsWith(setting, "portaudio:") && setting.size() > 10)
        return std::make_unique<SingleDeviceBackend>(
            AudioPortInfo{AudioPortType::lineOut, setting.substr(10), setting, 0, setting, -1});
    // An unset or empty variable and a plain "portaudio" reach the sound cards without a warning.
    if (!setting.empty() && setting != "portaudio")
        log("Warning: unknown audio output \"%@\"; playing to the sound cards", setting);
    return std::make_unique<AlsaSessionBackend>();
}

std::unique_ptr<AudioOutputDevice> AudioSessionBackend::openNamedDevice(const AudioPortInfo& port,
                                                                        const AudioDeviceRequest& request)
{
    const std::string& device = port.device;
    // Null and file devices turn a count of 0 into 2 channels.
    const std::uint32_t channels = port.channelCount;
    if (device == "null")
        return std::make_unique<NullAudioDevice>(NullDevicePacing::realTime, request.sampleRate,
                                                 channels ? channels : 2, request.framesPerBuffer);
    if (startsWith(device, "file:") && device.size() > 5) {
        const std::string path = device.substr(5);
        if (const std::optional<std::string> why = FileAudioDevice::whyUnwritable(path)) {
            log("Error: cannot write the audio output file %@: %@", path, *why);
            return nullptr;
        }
        return std::make_unique<FileAudioDevice>(path, FileDevicePacing::realTime, 0, request.sampleRate, channels ? channels : 2,
                                                 request.framesPerBuffer);
    }
    if (device == "portaudio" || startsWith(device, "portaudio:")) {
        // "portaudio" has nine characters and "portaudio:" ten, so both pass an empty name. The
        // size test also keeps substr(10) from throwing on the shorter one.
        auto opened = PortAudioDevice::open(device.size() > 10 ? device.substr(10) : std::string(), channels, request);
        if (opened) return std::move(opened.value());
        log("Warning: %@", opened.error().description());
        return nullptr;
    }
    if (startsWith(device, "alsa:") && device.size() > 5) {
        auto opened = PortAudioDevice::openAlsa(device.substr(5), channels, request);
        if (opened) return std::move(opened.value());
        log("Warning: %@", opened.error().description());
        return nullptr;
    }
    log("Warning: unknown audio device \"%@\" for %@", device, port.name);
    return nullptr;
}

}  // namespace platform
