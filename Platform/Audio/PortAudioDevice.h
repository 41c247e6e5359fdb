#pragma once
#include "Platform/Audio/AudioDeviceRequest.h"
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Foundation/Result.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// A sound card reached through PortAudio (every host API it was built with). Opens at the
/// requested rate and buffer where the card takes them; a card that refuses one says so in
/// one log line and plays at its own. Notices a stream that stops calling back or ends by
/// itself (`hasFailed`). Owned by the output unit; main or session thread. The render
/// function runs on PortAudio's thread.
class PLATFORM_API PortAudioDevice final : public AudioOutputDevice {
public:
    /// The most channels a device is opened with; ALSA's mixing plug-ins, which claim 32 to
    /// 128, are opened as stereo.
    static constexpr std::uint32_t kMaxChannels = 16;

    /// Opens the output device whose name contains `deviceName`, or the default output for an
    /// empty name, with `channels` channels (0: the device's own). The error says why none
    /// could be opened.
    static Result<std::unique_ptr<PortAudioDevice>> open(const std::string& deviceName, std::uint32_t channels = 0,
                                                         const AudioDeviceRequest& request = {});
    /// Opens an ALSA PCM by name ("plughw:CARD=USB,DEV=0", "default") through PortAudio's ALSA
    /// host API.
    static Result<std::unique_ptr<PortAudioDevice>> openAlsa(const std::string& pcm, std::uint32_t channels,
                                                             const AudioDeviceRequest& request);
    /// An output device PortAudio can see: its name ("host API: device") and the channels it
    /// claims.
    struct OutputDeviceInfo {
        std::string name;
        int channels = 0;
    };
    /// The output devices PortAudio can see, in its order.
    static std::vector<OutputDeviceInfo> outputDevices();
    /// The devices as lines of a list: "  ALSA: default (2 channels)", one a line, or a line
    /// saying there is none; no newline after the last.
    static std::string outputDeviceList();
    /// The devices in one line, for a message: "the output devices are: "ALSA: default" (2
    /// channels), …", or that there is none.
    static std::string outputDevicesInOneLine();
    /// The channels a device claiming `claimed` is opened with: mixing plug-ins count as two.
    static std::uint32_t usableChannels(int claimed) noexcept;
    ~PortAudioDevice() override;

    std::string name() const override;
    double sampleRate() const override;
    std::uint32_t channelCount() const override;
    Status start(RenderFunction render, void* context) override;
    void stop() override;
    bool isRunning() const override;
    std::uint32_t framesPerBuffer() const override;
    bool hasFailed() const override;

private:
    struct Impl;
    explicit PortAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
