#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// What kind of output a port is. Headphones and external interfaces (USB audio, HDMI)
/// decide the multi-route choice; Bluetooth asks for longer buffers.
enum class AudioPortType : std::uint8_t { builtInSpeaker, headphones, lineOut, usbAudio, hdmi, bluetooth };

/// The name a port type is shown and logged with ("USBAudio", "Headphones", …).
PLATFORM_API std::string_view audioPortTypeName(AudioPortType type) noexcept;

/// One output as the backend found it: plain data, made on the session thread.
struct PLATFORM_API AudioPortInfo {
    AudioPortType type = AudioPortType::lineOut;
    /// For people: the card's or the device's name.
    std::string name;
    /// Stable across restarts and re-plugging: "alsa:<card id>:<pcm device>", "null", "file".
    std::string UID;
    /// The hardware's output channels; mixing plug-ins count as two.
    std::uint32_t channelCount = 2;
    /// What the backend opens for this port ("alsa:plughw:CARD=USB,DEV=0", "null", "file:…").
    std::string device;
    /// The sound card's index, or -1 for a port without a card.
    int card = -1;

    friend bool operator==(const AudioPortInfo&, const AudioPortInfo&) = default;
};

/// One output port of a route: type, name, identifier and channel count. Immutable; made by
/// the session on its thread and read on any thread.
class PLATFORM_API AudioSessionPortDescription final : public Object {
    QB_OBJECT(AudioSessionPortDescription)
public:
    static inline const Key kPortType{"portType"};
    static inline const Key kPortName{"portName"};
    static inline const Key kUID{"UID"};
    static inline const Key kChannelCount{"channelCount"};

    explicit AudioSessionPortDescription(AudioPortInfo info = {}) : _info(std::move(info)) {}

    AudioPortType type() const noexcept { return _info.type; }
    /// The type's name, for key-value access and logs.
    std::string portType() const { return std::string(audioPortTypeName(_info.type)); }
    const std::string& portName() const noexcept { return _info.name; }
    const std::string& UID() const noexcept { return _info.UID; }
    std::uint32_t channelCount() const noexcept { return _info.channelCount; }
    const AudioPortInfo& info() const noexcept { return _info; }
    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    const AudioPortInfo _info;
};

/// A route: the output ports the session plays to, in order. Immutable; any thread.
class PLATFORM_API AudioSessionRouteDescription final : public Object {
    QB_OBJECT(AudioSessionRouteDescription)
public:
    static inline const Key kOutputs{"outputs"};

    explicit AudioSessionRouteDescription(std::vector<AudioPortInfo> outputs = {});

    /// The ports as description objects, in order.
    ValueArray outputs() const;
    const std::vector<AudioPortInfo>& outputInfos() const noexcept { return _outputs; }
    /// The sum of the ports' channels.
    std::uint32_t channelCount() const noexcept;
    bool containsPortOfType(AudioPortType type) const noexcept;
    std::string description() const override;

private:
    const std::vector<AudioPortInfo> _outputs;
};

}  // namespace platform
