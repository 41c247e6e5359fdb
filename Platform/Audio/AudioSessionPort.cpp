/*
 * Wraps the plain port records a backend finds in objects that can be read by key, compared,
 * hashed and logged. A route keeps the records themselves and builds port objects from them on
 * request, while its channel sum and type search work on the records directly. The records are
 * const once constructed, so these methods read them without a lock.
 */
#include "Platform/Audio/AudioSessionPort.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <functional>

namespace platform {

std::string_view audioPortTypeName(AudioPortType type) noexcept
{
    switch (type) {
    case AudioPortType::builtInSpeaker: return "Speaker";
    case AudioPortType::headphones: return "Headphones";
    case AudioPortType::lineOut: return "LineOut";
    case AudioPortType::usbAudio: return "USBAudio";
    case AudioPortType::hdmi: return "HDMIOutput";
    case AudioPortType::bluetooth: return "BluetoothA2DPOutput";
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can still warn when a new enumerator lacks a name.
    return "LineOut";
}

const ClassInfo& AudioSessionPortDescription::staticClassInfo()
{
    // Built on the first call; C++ makes the initialisation of a local static thread-safe.
    static const ClassInfo info =
        ClassInfo::describe<AudioSessionPortDescription>("AudioSessionPortDescription", Object::staticClassInfo())
            .readOnly(kPortType, &AudioSessionPortDescription::portType)
            .property(kPortName, ValueKind::string,
                      [](Object& o) { return Value(static_cast<AudioSessionPortDescription&>(o).portName()); })
            .property(kUID, ValueKind::string,
                      [](Object& o) { return Value(static_cast<AudioSessionPortDescription&>(o).UID()); })
            .readOnly(kChannelCount, &AudioSessionPortDescription::channelCount);
    return info;
}

std::string AudioSessionPortDescription::description() const
{
    return format("<%@: %@ \"%@\" %@, %u channels>", className(), portType(), _info.name, _info.UID,
                  _info.channelCount);
}

// Every field counts, so the same UID with another channel count is a different port. An object of
// another class fails the cast and compares unequal.
bool AudioSessionPortDescription::isEqual(const Object& other) const
{
    const auto* port = dynamic_cast<const AudioSessionPortDescription*>(&other);
    return port && port->_info == _info;
}

// Equal ports have equal UIDs, so hashing the UID alone agrees with isEqual; ports that differ
// only in other fields merely collide.
std::size_t AudioSessionPortDescription::hash() const { return std::hash<std::string>{}(_info.UID); }

const ClassInfo& AudioSessionRouteDescription::staticClassInfo()
{
    static const ClassInfo info =
        ClassInfo::describe<AudioSessionRouteDescription>("AudioSessionRouteDescription", Object::staticClassInfo())
            .readOnly(kOutputs, &AudioSessionRouteDescription::outputs);
    return info;
}

AudioSessionRouteDescription::AudioSessionRouteDescription(std::vector<AudioPortInfo> outputs)
    : _outputs(std::move(outputs))
{
}

// Each call makes new objects, so compare ports from two calls with isEqual and not by address.
ValueArray AudioSessionRouteDescription::outputs() const
{
    ValueArray ports;
    ports.reserve(_outputs.size());
    for (const AudioPortInfo& port : _outputs) ports.emplace_back(make<AudioSessionPortDescription>(port));
    return ports;
}

std::uint32_t AudioSessionRouteDescription::channelCount() const noexcept
{
    // Ports of 2 and 8 channels give 10; an empty route gives 0.
    std::uint32_t channels = 0;
    for (const AudioPortInfo& port : _outputs) channels += port.channelCount;
    return channels;
}

bool AudioSessionRouteDescription::containsPortOfType(AudioPortType type) const noexcept
{
    return std::any_of(_outputs.begin(), _outputs.end(), [type](const AudioPortInfo& p) { return p.type == type; });
}

std::string AudioSessionRouteDescription::description() const
{
    std::string text = "<" + className() + ":";
    for (const AudioPortInfo& port : _outputs)
        text += format(" %@ \"%@\" (%u)", audioPortTypeName(port.type), port.name, port.channelCount);
    return text + ">";
}

}  // namespace platform
