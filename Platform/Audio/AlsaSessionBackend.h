#pragma once
#include "Platform/Audio/AudioSessionBackend.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The sound cards as ALSA reports them: one port per playback PCM device of each card, typed
/// from the card's driver and the PCM's name (USB audio, HDMI, Bluetooth, headphones, the
/// built-in output, whose headphone jack turns it into headphones), with the channels the
/// hardware takes; plus the sound server's mixing plug-in, counted as stereo, when "default"
/// is one, or else ALSA's "default" device when no card can be opened by itself. A PCM held by
/// another program (the sound server) is left out. Cards are probed
/// once when they appear; later scans only read which cards exist and the jacks. Session
/// thread.
class PLATFORM_API AlsaSessionBackend final : public AudioSessionBackend {
public:
    AlsaSessionBackend();
    ~AlsaSessionBackend() override;

    std::vector<AudioPortInfo> scanOutputPorts(const std::vector<std::string>& openPortUIDs) override;
    std::unique_ptr<AudioOutputDevice> openOutput(const AudioPortInfo& port, const AudioDeviceRequest& request) override;

private:
    struct CardPorts {
        std::string id;
        std::vector<AudioPortInfo> ports;   // the usable ones
        bool hasHeadphoneJack = false;
    };
    CardPorts probeCard(int card, const std::vector<std::string>& openPortUIDs);

    std::map<int, CardPorts> _cards;
    std::optional<AudioPortInfo> _defaultDevice;   // ALSA's "default", when it opens
    bool _serverProbed = false;
};

}  // namespace platform
