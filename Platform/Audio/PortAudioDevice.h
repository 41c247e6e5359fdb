#pragma once
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Foundation/Result.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// A sound card reached through PortAudio (every host API it was built with). Opens at
/// 44.1 kHz where the card can, else at the card's own rate; up to four channels.
/// Owned by the output unit; main thread. The render function runs on PortAudio's thread.
class PLATFORM_API PortAudioDevice final : public AudioOutputDevice {
public:
    /// Opens the output device whose name contains `deviceName`, or the default output for
    /// an empty name. The error says why none could be opened.
    static Result<std::unique_ptr<PortAudioDevice>> open(const std::string& deviceName);
    /// The names of the output devices PortAudio can see ("host API: device").
    static std::vector<std::string> outputDeviceNames();
    ~PortAudioDevice() override;

    std::string name() const override;
    double sampleRate() const override;
    std::uint32_t channelCount() const override;
    Status start(RenderFunction render, void* context) override;
    void stop() override;
    bool isRunning() const override;

private:
    struct Impl;
    explicit PortAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
