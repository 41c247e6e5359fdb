/*
 * Reads and writes per-device settings in one of two places, chosen by the endpoint: with a device
 * identity they live in a property-list file, without one in user defaults under the display name.
 * The typed getters and setters all go through `property` and `setProperty`, where that choice is
 * made. Nothing is cached here: each access to a hardware device's settings reads the file again,
 * and a change writes the whole file back. The shared store is made on first use and can be
 * replaced.
 */
#include "Platform/MIDI/MidiDevicePropertyStore.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <cerrno>

namespace platform {

namespace {

// A settings file of a few devices is a few kilobytes; anything past this is not ours.
constexpr std::uint64_t kMaximumDevicePropertiesBytes = 1024 * 1024;

// The function-local static is built at first use, so the slot does not depend on the order in
// which globals are set up.
Ref<MidiDevicePropertyStore>& sharedMidiDevicePropertyStoreSlot()
{
    static Ref<MidiDevicePropertyStore> store;
    return store;
}

// The result becomes part of each key in the file, so a different one would hide settings stored
// before. The fixed name is used when the bundle gives none.
std::string programBundleIdentifier()
{
    const auto info = Bundle::main().infoDictionary();
    if (info) {
        const auto found = info->find("CFBundleIdentifier");
        if (found != info->end() && found->second.isString() && !found->second.asString().empty()) return found->second.asString();
    }
    return "com.corvandine.quib";
}

}  // namespace

const ClassInfo& MidiDevicePropertyStore::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<MidiDevicePropertyStore>("MidiDevicePropertyStore", Object::staticClassInfo());
    return info;
}

MidiDevicePropertyStore& MidiDevicePropertyStore::sharedStore()
{
    Ref<MidiDevicePropertyStore>& store = sharedMidiDevicePropertyStoreSlot();
    // Also true after `setSharedStore` was given null, so the program's own store is made then.
    if (!store)
        store = make<MidiDevicePropertyStore>(paths::join(ApplicationContainer::preferencesFolder(), "MIDI Devices.plist"),
                                              Defaults::standard(), programBundleIdentifier());
    return *store;
}

void MidiDevicePropertyStore::setSharedStore(Ref<MidiDevicePropertyStore> store)
{
    sharedMidiDevicePropertyStoreSlot() = std::move(store);
}

MidiDevicePropertyStore::MidiDevicePropertyStore(std::string path, Defaults& defaults, std::string bundleIdentifier)
    : _path(std::move(path)), _defaults(defaults), _bundleIdentifier(std::move(bundleIdentifier))
{
}

std::string MidiDevicePropertyStore::privatePropertyKeyForKey(std::string_view key) const
{
    return _bundleIdentifier + "." + std::string(key);
}

// Display name "Pad" and key "volume" give "Pad.volume". Callers take an empty result as having
// nowhere to store.
std::string MidiDevicePropertyStore::userDefaultsPropertyKeyForKey(const MidiEndpoint& endpoint, std::string_view key)
{
    if (endpoint.displayName().empty()) return {};
    return endpoint.displayName() + "." + std::string(key);
}

// A missing file silently gives an empty dictionary; one that is too large, unreadable or not a
// dictionary does so with a warning, and the next change then replaces it.
ValueDictionary MidiDevicePropertyStore::readFile() const
{
    if (!FileManager::exists(_path)) return {};
    const Result<Value> contents = PropertyList::readFile(_path, kMaximumDevicePropertiesBytes);
    if (!contents || !contents->isDictionary()) {
        log("Warning: the MIDI device settings in %@ cannot be read; they start afresh", _path);
        return {};
    }
    return contents->asDictionary();
}

Value MidiDevicePropertyStore::property(const MidiEndpoint& endpoint, std::string_view key) const
{
    if (endpoint.deviceIdentity().empty()) {
        const std::string name = userDefaultsPropertyKeyForKey(endpoint, key);
        return name.empty() ? Value() : _defaults.objectForKey(name);
    }
    // A device missing from the file, an entry that is not a dictionary and an absent key all give
    // an empty Value.
    const ValueDictionary devices = readFile();
    const auto device = devices.find(endpoint.deviceIdentity());
    if (device == devices.end() || !device->second.isDictionary()) return {};
    const ValueDictionary& properties = device->second.asDictionary();
    const auto found = properties.find(privatePropertyKeyForKey(key));
    return found == properties.end() ? Value() : found->second;
}

// An empty `value` means removal. For a hardware device the file is read, changed in memory and
// written back, and a call that changes nothing returns before the write.
void MidiDevicePropertyStore::setProperty(const MidiEndpoint& endpoint, std::string_view key, Value value, const char* failureFormat)
{
    if (endpoint.deviceIdentity().empty()) {
        const std::string name = userDefaultsPropertyKeyForKey(endpoint, key);
        if (name.empty()) return;
        if (value.isNone()) _defaults.removeObjectForKey(name);
        else _defaults.setObjectForKey(value, name);
        return;
    }
    ValueDictionary devices = readFile();
    // `[]` adds an entry for an unknown device, but only in this local copy; the early returns
    // below leave the file as it was.
    ValueDictionary properties = devices[endpoint.deviceIdentity()].asDictionary();
    if (value.isNone()) {
        if (properties.erase(privatePropertyKeyForKey(key)) == 0) return;
    } else {
        Value& stored = properties[privatePropertyKeyForKey(key)];
        if (stored == value) return;  // nothing to write
        stored = std::move(value);
    }
    // A device with no settings left is dropped, so removing its last key takes its entry out of
    // the file too.
    if (properties.empty()) devices.erase(endpoint.deviceIdentity());
    else devices[endpoint.deviceIdentity()] = Value(std::move(properties));
    const Result<Data> bytes = PropertyList::write(Value(std::move(devices)), PropertyList::Format::xml);
    const VoidResult written = bytes ? FileManager::writeAtomically(*bytes, _path) : VoidResult(bytes.error());
    // A failure without an error number is reported as EIO, so the log does not show 0.
    if (!written) log(failureFormat, static_cast<int>(written.error().code() ? written.error().code() : EIO));
}

std::string MidiDevicePropertyStore::stringPropertyForKey(const MidiEndpoint& endpoint, std::string_view key) const
{
    const Value value = property(endpoint, key);
    return value.isString() ? value.asString() : std::string();
}

ValueDictionary MidiDevicePropertyStore::dictionaryPropertyForKey(const MidiEndpoint& endpoint, std::string_view key) const
{
    return property(endpoint, key).asDictionary();
}

std::int64_t MidiDevicePropertyStore::integerPropertyForKey(const MidiEndpoint& endpoint, std::string_view key) const
{
    const Value value = property(endpoint, key);
    // A stored integer 2 gives 2, but 2.0 or the text "2" gives 0, the same as an absent key.
    return value.isNumber() && !value.isFloatingPoint() ? value.toInt64() : 0;
}

void MidiDevicePropertyStore::setStringProperty(const MidiEndpoint& endpoint, const std::string& value, std::string_view key)
{
    setProperty(endpoint, key, Value(value), "Error setting MIDI property: %d");
}

void MidiDevicePropertyStore::setDictionaryProperty(const MidiEndpoint& endpoint, const ValueDictionary& value, std::string_view key)
{
    setProperty(endpoint, key, Value(value), "Error setting MIDI property: %d");
}

void MidiDevicePropertyStore::setIntegerProperty(const MidiEndpoint& endpoint, std::int64_t value, std::string_view key)
{
    setProperty(endpoint, key, Value(value), "Error setting MIDI property: %d");
}

void MidiDevicePropertyStore::removePropertyForKey(const MidiEndpoint& endpoint, std::string_view key)
{
    setProperty(endpoint, key, Value(), "Error removing MIDI property: %d");
}

}  // namespace platform
