#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>

namespace platform {

class Defaults;
class MidiEndpoint;

/// The settings that follow a MIDI device: for an endpoint of a hardware device they are
/// kept in one property-list file under the device's identity (so the input and the output
/// of one device share them) as "<bundle id>.<key>", written atomically on each change; an
/// endpoint without a device keeps them in user defaults as "<display name>.<key>", and one
/// without a display name keeps none. Values are strings, dictionaries or integers. Main thread.
class PLATFORM_API MidiDevicePropertyStore : public Object {
    QB_OBJECT(MidiDevicePropertyStore)
public:
    /// The program's store ("MIDI Devices.plist" in the preferences folder, the standard
    /// defaults); a test installs its own first.
    static MidiDevicePropertyStore& sharedStore();
    static void setSharedStore(Ref<MidiDevicePropertyStore> store);

    /// A store over the file at `path` and `defaults`, which must outlive it.
    MidiDevicePropertyStore(std::string path, Defaults& defaults, std::string bundleIdentifier);

    /// "<bundle id>.<key>".
    std::string privatePropertyKeyForKey(std::string_view key) const;
    /// "<display name>.<key>"; empty when the endpoint has no display name.
    static std::string userDefaultsPropertyKeyForKey(const MidiEndpoint& endpoint, std::string_view key);

    /// The value, or none when absent or of another kind.
    std::string stringPropertyForKey(const MidiEndpoint& endpoint, std::string_view key) const;
    ValueDictionary dictionaryPropertyForKey(const MidiEndpoint& endpoint, std::string_view key) const;
    std::int64_t integerPropertyForKey(const MidiEndpoint& endpoint, std::string_view key) const;
    /// A write that cannot reach the file logs "Error setting MIDI property: %d" and keeps
    /// the value as it was.
    void setStringProperty(const MidiEndpoint& endpoint, const std::string& value, std::string_view key);
    void setDictionaryProperty(const MidiEndpoint& endpoint, const ValueDictionary& value, std::string_view key);
    void setIntegerProperty(const MidiEndpoint& endpoint, std::int64_t value, std::string_view key);
    void removePropertyForKey(const MidiEndpoint& endpoint, std::string_view key);

private:
    Value property(const MidiEndpoint& endpoint, std::string_view key) const;
    void setProperty(const MidiEndpoint& endpoint, std::string_view key, Value value, const char* failureFormat);
    ValueDictionary readFile() const;

    std::string _path;
    Defaults& _defaults;
    std::string _bundleIdentifier;
};

}  // namespace platform
