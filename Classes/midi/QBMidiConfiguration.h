#pragma once
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QBMidiDevice;
class QBMidiHIDDefinition;
class QBMidiMenuController;
class QBMidiPacketProcessor;
class QBMidiPacketSender;

/// A mapping file in memory: which controllers it is for (endpoint names, USB IDs), its
/// controls, outputs and user info, a name, and for built-in files a uuid and a version that
/// follow it across releases. Built-in files lie in the bundle's "MIDI Mappings" folder and
/// are never written; a user's files lie in Documents with the extension
/// "quibMidiMapping". The classes that process a controller's traffic are found by its
/// "customClassName" only among the registered controller classes; any other name gives the
/// base processor and sender. Main thread.
class QBMidiConfiguration {
public:
    static constexpr std::string_view kExtension = "quibMidiMapping";
    static constexpr std::string_view kBundleFolder = "MIDI Mappings";
    static inline const std::string kConfigurationsChangedNotification = "QBMIDIConfigurationsChanged";
    /// Makes a controller model's processor (its class is named with the suffix "Processor").
    using ProcessorFactory = std::function<platform::Ref<QBMidiPacketProcessor>(
        const platform::ValueArray& controls, const platform::ValueArray& disregardedControls, const platform::ValueDictionary& userInfo,
        QBMidiDevice& device)>;
    /// Makes a controller model's sender (its class is named with the suffix "Sender").
    using SenderFactory = std::function<platform::Ref<QBMidiPacketSender>(const platform::ValueArray& outputs, QBMidiDevice& device)>;

    /// The configuration of the file at `path`; none for another extension. A file that
    /// cannot be read logs "Error: Invalid MIDI configuration: %@" and matches no device.
    static std::shared_ptr<QBMidiConfiguration> withConfigFile(const std::string& path);
    /// A new configuration for a device without a file: its name and USB ID.
    static std::shared_ptr<QBMidiConfiguration> forDevice(const QBMidiDevice& device);
    /// The bundle's mapping files, then the user's in Documents (not below it).
    static std::vector<std::string> bundleConfigFiles();
    static std::vector<std::string> userConfigFiles();
    static std::vector<std::string> configFiles();
    /// The path in Documents for a file named `name` (made safe); creates Documents.
    static std::string configFileForName(const std::string& name);

    /// Adds a controller model's classes to those "customClassName" may name.
    static void registerProcessorClass(const std::string& className, ProcessorFactory factory);
    static void registerSenderClass(const std::string& className, SenderFactory factory);
    /// Makes a HID controller model's definition (its class is named with the suffix "HIDDefinition").
    using HIDDefinitionFactory = std::function<platform::Ref<QBMidiHIDDefinition>(QBMidiDevice& device)>;
    static void registerHIDDefinitionClass(const std::string& className, HIDDefinitionFactory factory);
    /// Makes a controller model's menu controller (its class is named with the suffix "MenuController").
    using MenuControllerFactory = std::function<platform::Ref<QBMidiMenuController>()>;
    static void registerMenuControllerClass(const std::string& className, MenuControllerFactory factory);

    bool isBuiltIn() const;
    bool isNew() const;
    /// "built-in", "new" or "user-defined".
    std::string kindName() const;

    /// The stored path; for a new configuration the free path a save would use now.
    std::string configFile() const;
    const std::optional<std::string>& storedConfigFile() const noexcept { return m_configFile; }
    /// The file's dictionary, read on first use.
    const platform::ValueDictionary& midiConfig() const;
    /// The name of the controller's logo image ("logoImage"); empty without one.
    std::string logoImageName() const;
    /// "name" of the file, else the file's name, else the first endpoint name.
    std::string name() const;
    /// A new or built-in mapping takes the name for display; a user file moves to the file of
    /// the new name (`configFileForName`) when none exists there, and the list is told. A name
    /// whose file exists, or a move that fails, changes nothing.
    void setName(std::string name);
    /// Why `name` cannot be the mapping's name (empty, or another mapping's file has it); none
    /// when it can.
    std::optional<platform::Error> validateName(const std::string& name) const;
    /// Removes a user file (a built-in or new mapping has none): the mapping becomes new and
    /// the list is told. A failure is logged and changes nothing.
    void deleteConfiguration();
    const std::vector<std::string>& endpointNames() const noexcept { return m_endpointNames; }
    /// Which controllers the mapping is for: their endpoint name, and a USB ID above 0.
    void setIdentity(std::vector<std::string> endpointNames, std::uint32_t usbID);
    const std::vector<std::uint32_t>& usbIDs() const noexcept { return m_usbIDs; }
    const std::string& customClassName() const noexcept { return m_customClassName; }
    const std::string& uuid() const noexcept { return m_uuid; }
    std::int32_t version() const noexcept { return m_version; }
    const platform::ValueDictionary& userInfo() const;
    void setUserInfo(platform::ValueDictionary userInfo) { m_userInfo = std::move(userInfo); }
    std::int64_t schemeVersion() const;

    /// The controller's processor and sender, of its registered classes or the base ones.
    platform::Ref<QBMidiPacketProcessor> newPacketProcessorForDevice(QBMidiDevice& device) const;
    platform::Ref<QBMidiPacketSender> newPacketSenderForDevice(QBMidiDevice& device) const;
    /// The controller's HID definition when "customClassName" names a registered one; else none:
    /// a controller without one speaks MIDI only.
    platform::Ref<QBMidiHIDDefinition> newHIDDefinitionForDevice(QBMidiDevice& device) const;
    /// The controller's menu controller when "customClassName" names a registered one; else none.
    platform::Ref<QBMidiMenuController> newMenuController() const;

    /// Writes the device's current mappings to the file (a new configuration gets a free path
    /// in Documents first); a built-in one is never written. Whether it was written: a failure
    /// logs "Failed to write MIDI configuration: %@" and changes nothing.
    bool saveWithDevice(const QBMidiDevice& device);
    /// A new configuration with this one's contents and no path.
    std::shared_ptr<QBMidiConfiguration> copy() const;

    bool isEqual(const QBMidiConfiguration& other) const;

private:
    QBMidiConfiguration() = default;
    void readIdentity();

    std::optional<std::string> m_configFile;
    mutable std::optional<platform::ValueDictionary> m_midiConfig;
    std::string m_name;
    std::vector<std::string> m_endpointNames;
    std::vector<std::uint32_t> m_usbIDs;
    std::string m_customClassName;
    mutable std::optional<platform::ValueDictionary> m_userInfo;
    std::string m_uuid;
    std::int32_t m_version = 0;
};
