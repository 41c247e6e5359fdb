#include "Platform/Audio/AlsaSessionBackend.h"

#include "Platform/Audio/AlsaDiagnostics.h"
#include "Platform/Audio/PortAudioDevice.h"
#include "Platform/Foundation/Log.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>

namespace platform {

namespace {

struct ControlCloser {
    void operator()(snd_ctl_t* control) const { snd_ctl_close(control); }
};
using ControlHandle = std::unique_ptr<snd_ctl_t, ControlCloser>;

ControlHandle openControl(int card)
{
    snd_ctl_t* control = nullptr;
    const std::string name = "hw:" + std::to_string(card);
    if (snd_ctl_open(&control, name.c_str(), SND_CTL_NONBLOCK) < 0) return nullptr;
    return ControlHandle(control);
}

bool contains(const std::string& text, std::string_view fragment)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(std::string(fragment))) != std::string::npos;
}

// Whether the card's "Headphone Jack" control says something is plugged in; none when the
// card has no such control.
std::optional<bool> headphoneJackPlugged(snd_ctl_t* control)
{
    snd_ctl_elem_value_t* value = nullptr;
    snd_ctl_elem_value_alloca(&value);
    snd_ctl_elem_value_set_interface(value, SND_CTL_ELEM_IFACE_CARD);
    snd_ctl_elem_value_set_name(value, "Headphone Jack");
    if (snd_ctl_elem_read(control, value) < 0) return std::nullopt;
    return snd_ctl_elem_value_get_boolean(value, 0) != 0;
}

// The channels the hardware takes; 0 when the PCM is held by another program, none when it
// cannot be opened at all.
std::optional<std::uint32_t> hardwareChannels(const std::string& pcmName)
{
    snd_pcm_t* pcm = nullptr;
    const int opened = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (opened == -EBUSY) return 0u;
    if (opened < 0) return std::nullopt;
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned int channels = 2;
    if (snd_pcm_hw_params_any(pcm, params) >= 0) snd_pcm_hw_params_get_channels_max(params, &channels);
    snd_pcm_close(pcm);
    return PortAudioDevice::usableChannels(int(channels));
}

AudioPortType typeOf(const std::string& driver, const std::string& cardName, const std::string& pcmName,
                     bool jackPlugged)
{
    if (driver == "USB-Audio") return AudioPortType::usbAudio;
    if (contains(pcmName, "hdmi") || contains(pcmName, "displayport")) return AudioPortType::hdmi;
    if (contains(cardName, "bluetooth") || contains(driver, "bluealsa")) return AudioPortType::bluetooth;
    if (contains(pcmName, "headphone") || jackPlugged) return AudioPortType::headphones;
    return AudioPortType::builtInSpeaker;
}

constexpr const char* kSoundServerName = "Sound server";

// ALSA's "default" device: the sound server's plug-in when it is one (PulseAudio's and
// PipeWire's are I/O plug-ins), which mixes for the desktop; else whatever the system made its
// default (a mixing "dmix" over a card, a card of its own). Counted as stereo; none when it
// cannot be opened.
std::optional<AudioPortInfo> defaultDevicePort()
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return std::nullopt;
    const bool plugIn = snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
    snd_pcm_close(pcm);
    return AudioPortInfo{AudioPortType::lineOut, plugIn ? kSoundServerName : "System default", "alsa:default", 2,
                         "alsa:default", -1};
}

}  // namespace

AlsaSessionBackend::AlsaSessionBackend() { silenceAlsaDiagnostics(); }
AlsaSessionBackend::~AlsaSessionBackend() = default;

AlsaSessionBackend::CardPorts AlsaSessionBackend::probeCard(int card, const std::vector<std::string>& openPortUIDs)
{
    CardPorts result;
    const ControlHandle control = openControl(card);
    if (!control) return result;
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    if (snd_ctl_card_info(control.get(), info) < 0) return result;
    result.id = snd_ctl_card_info_get_id(info);
    const std::string driver = snd_ctl_card_info_get_driver(info);
    const std::string cardName = snd_ctl_card_info_get_name(info);
    const std::optional<bool> jack = headphoneJackPlugged(control.get());
    result.hasHeadphoneJack = jack.has_value();
    snd_pcm_info_t* pcmInfo = nullptr;
    snd_pcm_info_alloca(&pcmInfo);
    for (int device = -1; snd_ctl_pcm_next_device(control.get(), &device) >= 0 && device >= 0;) {
        snd_pcm_info_set_device(pcmInfo, unsigned(device));
        snd_pcm_info_set_subdevice(pcmInfo, 0);
        snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_PLAYBACK);
        if (snd_ctl_pcm_info(control.get(), pcmInfo) < 0) continue;   // a capture-only device
        const std::string pcmName = snd_pcm_info_get_name(pcmInfo);
        AudioPortInfo port;
        port.UID = "alsa:" + result.id + ":" + std::to_string(device);
        port.name = cardName + (pcmName.empty() ? "" : " " + pcmName);
        port.card = card;
        port.device = "alsa:plughw:CARD=" + result.id + ",DEV=" + std::to_string(device);
        port.type = typeOf(driver, cardName, pcmName, jack.value_or(false));
        if (std::find(openPortUIDs.begin(), openPortUIDs.end(), port.UID) != openPortUIDs.end()) {
            port.channelCount = 2;   // ours already: it is there, its count comes from the last probe
            for (const auto& [index, known] : _cards)
                for (const AudioPortInfo& old : known.ports)
                    if (old.UID == port.UID) port.channelCount = old.channelCount;
        } else {
            const auto channels = hardwareChannels("hw:CARD=" + result.id + ",DEV=" + std::to_string(device));
            if (!channels || *channels == 0) continue;   // unusable, or held by the sound server
            port.channelCount = *channels;
        }
        result.ports.push_back(std::move(port));
    }
    return result;
}

std::vector<AudioPortInfo> AlsaSessionBackend::scanOutputPorts(const std::vector<std::string>& openPortUIDs)
{
    std::map<int, CardPorts> cards;
    bool cardSetChanged = false;
    for (int card = -1; snd_card_next(&card) >= 0 && card >= 0;) {
        const ControlHandle control = openControl(card);
        if (!control) continue;
        snd_ctl_card_info_t* info = nullptr;
        snd_ctl_card_info_alloca(&info);
        if (snd_ctl_card_info(control.get(), info) < 0) continue;
        const std::string id = snd_ctl_card_info_get_id(info);
        const auto known = _cards.find(card);
        if (known == _cards.end() || known->second.id != id) {
            cards[card] = probeCard(card, openPortUIDs);
            cardSetChanged = true;
            continue;
        }
        CardPorts ports = known->second;
        if (ports.hasHeadphoneJack) {
            // The built-in output turns into headphones while something is plugged into the jack.
            const bool plugged = headphoneJackPlugged(control.get()).value_or(false);
            for (AudioPortInfo& port : ports.ports)
                if (port.type == AudioPortType::builtInSpeaker || port.type == AudioPortType::headphones)
                    port.type = plugged ? AudioPortType::headphones : AudioPortType::builtInSpeaker;
        }
        cards[card] = std::move(ports);
    }
    cardSetChanged |= cards.size() != _cards.size();
    _cards = std::move(cards);
    if (cardSetChanged || !_serverProbed) {
        _defaultDevice = defaultDevicePort();
        _serverProbed = true;
    }
    std::vector<AudioPortInfo> ports;
    for (const auto& [index, card] : _cards) ports.insert(ports.end(), card.ports.begin(), card.ports.end());
    // The sound server always stands beside the cards; another default only when no card can
    // be opened by itself (a card the system's mixing holds, or a default that is no card).
    if (_defaultDevice && (_defaultDevice->name == kSoundServerName || ports.empty())) ports.push_back(*_defaultDevice);
    return ports;
}

std::unique_ptr<AudioOutputDevice> AlsaSessionBackend::openOutput(const AudioPortInfo& port,
                                                                  const AudioDeviceRequest& request)
{
    return openNamedDevice(port, request);
}

}  // namespace platform
