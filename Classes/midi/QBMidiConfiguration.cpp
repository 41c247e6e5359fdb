/*
 * Reads, describes, renames and writes the property list that maps a controller's controls and
 * outputs to the program. An object starts from a file or from a device; the file's dictionary is
 * read on first use and cached, while names, USB IDs, class name, UUID and version are copied into
 * members that saving writes back. A custom class name selects registered factories for the
 * objects that handle a device, with generic ones for packets where none fits. Files inside the
 * bundle are never written, renamed or deleted here. Successful changes to a file on disk end with
 * a notification, posted after the members have been updated.
 */
#include "Classes/midi/QBMidiConfiguration.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiHIDDefinition.h"
#include "Classes/midi/QBMidiMenuController.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiPacketSender.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <map>

namespace {

// A mapping file larger than this is no mapping file.
constexpr std::uint64_t kMaximumFileBytes = 8 * 1024 * 1024;

// The table is created on first use, so classes may register from static initialisers in any
// order. The three tables below work the same way.
std::map<std::string, QBMidiConfiguration::ProcessorFactory, std::less<>>& processorClasses()
{
    static std::map<std::string, QBMidiConfiguration::ProcessorFactory, std::less<>> classes;
    return classes;
}

std::map<std::string, QBMidiConfiguration::SenderFactory, std::less<>>& senderClasses()
{
    static std::map<std::string, QBMidiConfiguration::SenderFactory, std::less<>> classes;
    return classes;
}

std::map<std::string, QBMidiConfiguration::HIDDefinitionFactory, std::less<>>& hidDefinitionClasses()
{
    static std::map<std::string, QBMidiConfiguration::HIDDefinitionFactory, std::less<>> classes;
    return classes;
}

std::map<std::string, QBMidiConfiguration::MenuControllerFactory, std::less<>>& menuControllerClasses()
{
    static std::map<std::string, QBMidiConfiguration::MenuControllerFactory, std::less<>> classes;
    return classes;
}

bool hasExtension(const std::string& path)
{
    const std::string suffix = "." + std::string(QBMidiConfiguration::kExtension);
    return path.size() > suffix.size() && path.ends_with(suffix);
}

std::string bundleFolder()
{
    return platform::Bundle::main().resourcePath() + "/" + std::string(QBMidiConfiguration::kBundleFolder);
}

// Text of nothing but white space gives an empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A missing key gives an empty value, so callers can test or convert the result without looking
// the key up first.
platform::Value entry(const platform::ValueDictionary& dictionary, std::string_view key)
{
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? platform::Value() : it->second;
}

}  // namespace

// The name must be the full one that the lookup builds, custom class name plus suffix: "Foo" in a
// mapping finds "FooProcessor". Registering a name again replaces its factory. The same holds for
// the suffixes "Sender", "HIDDefinition" and "MenuController" below.
void QBMidiConfiguration::registerProcessorClass(const std::string& className, ProcessorFactory factory)
{
    processorClasses()[className] = std::move(factory);
}

void QBMidiConfiguration::registerSenderClass(const std::string& className, SenderFactory factory)
{
    senderClasses()[className] = std::move(factory);
}

void QBMidiConfiguration::registerHIDDefinitionClass(const std::string& className, HIDDefinitionFactory factory)
{
    hidDefinitionClasses()[className] = std::move(factory);
}

void QBMidiConfiguration::registerMenuControllerClass(const std::string& className, MenuControllerFactory factory)
{
    menuControllerClasses()[className] = std::move(factory);
}

// Null means the wrong extension and nothing else: a file that cannot be read still gives a
// configuration, with an empty dictionary and a log entry.
std::shared_ptr<QBMidiConfiguration> QBMidiConfiguration::withConfigFile(const std::string& path)
{
    if (!hasExtension(path)) return nullptr;
    auto configuration = std::shared_ptr<QBMidiConfiguration>(new QBMidiConfiguration());
    configuration->m_configFile = path;
    configuration->readIdentity();
    if (configuration->isBuiltIn() && (configuration->m_uuid.empty() || !configuration->midiConfig().contains("version")))
        platform::log("Warning: built-in MIDI configuration without UUID or version: %@", path);
    return configuration;
}

// The result has no file, so it counts as new until it is saved; its name comes from the device's
// display name.
std::shared_ptr<QBMidiConfiguration> QBMidiConfiguration::forDevice(const QBMidiDevice& device)
{
    auto configuration = std::shared_ptr<QBMidiConfiguration>(new QBMidiConfiguration());
    configuration->setIdentity({device.displayName()}, device.usbID());
    configuration->m_midiConfig = platform::ValueDictionary{};
    return configuration;
}

void QBMidiConfiguration::setIdentity(std::vector<std::string> endpointNames, std::uint32_t usbID)
{
    m_endpointNames = std::move(endpointNames);
    // The list is emptied first, so an ID of 0 leaves no ID rather than the previous one.
    m_usbIDs.clear();
    // A USB ID with its highest bit set is not recorded.
    if (static_cast<std::int32_t>(usbID) > 0) m_usbIDs = {usbID};
}

// Names and IDs may each be a single value or an array, whose entries of another type are skipped.
// The array branches append, so this is meant for a fresh object; a second run would double the
// entries.
void QBMidiConfiguration::readIdentity()
{
    const auto& config = midiConfig();
    const auto names = entry(config, "endpointName");
    if (names.isString()) m_endpointNames = {names.asString()};
    else if (names.isArray())
        for (const auto& name : names.asArray())
            if (name.isString()) m_endpointNames.push_back(name.asString());
    const auto ids = entry(config, "USBID");
    // Read as 64 bits and then narrowed, so an ID with its highest bit set, such as 0x80000001,
    // keeps its value.
    if (ids.isNumber()) m_usbIDs = {static_cast<std::uint32_t>(ids.toInt64())};
    else if (ids.isArray())
        for (const auto& id : ids.asArray())
            if (id.isNumber()) m_usbIDs.push_back(static_cast<std::uint32_t>(id.toInt64()));
    m_customClassName = entry(config, "customClassName").toString();
    m_uuid = entry(config, "uuid").toString();
    m_version = entry(config, "version").toInt();
}

// The returned reference points into the cache and is valid until saving or deleting drops it;
// copy what has to last longer.
const platform::ValueDictionary& QBMidiConfiguration::midiConfig() const
{
    if (!m_midiConfig) {
        // The empty dictionary is stored before reading, so a broken file is read and logged once,
        // not at each call.
        m_midiConfig = platform::ValueDictionary{};
        if (m_configFile) {
            auto read = platform::PropertyList::readFile(*m_configFile, kMaximumFileBytes);
            if (read && read->isDictionary()) m_midiConfig = read->asDictionary();
            else platform::log("Error: Invalid MIDI configuration: %@", *m_configFile);
        }
    }
    return *m_midiConfig;
}

std::vector<std::string> QBMidiConfiguration::bundleConfigFiles()
{
    return platform::Bundle::main().pathsForResources(kExtension, kBundleFolder);
}

// Looks at the direct entries of the documents folder, without descending. A folder that cannot be
// listed gives an empty list.
std::vector<std::string> QBMidiConfiguration::userConfigFiles()
{
    std::vector<std::string> files;
    const std::string folder = platform::ApplicationContainer::documentsFolder();
    const auto names = platform::FileManager::contentsOfFolder(folder);
    if (!names) return files;
    for (const std::string& name : *names) {
        const std::string path = folder + "/" + name;
        // A folder may carry the extension too, so the name alone is not enough.
        if (hasExtension(path) && platform::FileManager::exists(path) && !platform::FileManager::isFolder(path)) files.push_back(path);
    }
    return files;
}

// Built-in mappings come first, followed by the user's.
std::vector<std::string> QBMidiConfiguration::configFiles()
{
    auto files = bundleConfigFiles();
    const auto user = userConfigFiles();
    files.insert(files.end(), user.begin(), user.end());
    return files;
}

// Creates the documents folder if needed, even when the caller merely checks a name. The file
// itself is neither created nor tested for.
std::string QBMidiConfiguration::configFileForName(const std::string& name)
{
    const std::string folder = platform::ApplicationContainer::documentsFolder();
    QBAppUtilities::createFolderIfItDoesNotExist(folder);
    return folder + "/" + QBAppUtilities::fileNameFromString(name) + "." + std::string(kExtension);
}

bool QBMidiConfiguration::isBuiltIn() const
{
    // The closing slash keeps a sibling folder whose name merely begins with the bundle folder's
    // name from matching.
    return m_configFile && m_configFile->starts_with(bundleFolder() + "/");
}

bool QBMidiConfiguration::isNew() const
{
    // A configuration whose file has vanished from disk counts as new again, although it still
    // remembers the path.
    return !m_configFile || !platform::FileManager::exists(*m_configFile);
}

std::string QBMidiConfiguration::kindName() const
{
    return isBuiltIn() ? "built-in" : isNew() ? "new" : "user-defined";
}

// Without a file the path is worked out at each call from the current name, with a suffix if that
// file exists already. Nothing is reserved, so the result can change until a save fixes it; it is
// empty when no free name was found.
std::string QBMidiConfiguration::configFile() const
{
    if (m_configFile) return *m_configFile;
    const auto free = QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExists(configFileForName(name()));
    return free ? *free : std::string();
}

// The first source that has something wins: a name set in memory, the dictionary's "name", the
// file name without extension, then the first endpoint name.
std::string QBMidiConfiguration::name() const
{
    if (!m_name.empty()) return m_name;
    if (const auto named = entry(midiConfig(), "name"); named.isString() && !named.asString().empty()) return named.asString();
    if (m_configFile) {
        return platform::paths::deletingExtension(platform::paths::lastComponent(*m_configFile));
    }
    return m_endpointNames.empty() ? std::string() : trimmed(m_endpointNames.front());
}

const platform::ValueDictionary& QBMidiConfiguration::userInfo() const
{
    // Taken from the dictionary once; later calls return the same cached copy.
    if (!m_userInfo) m_userInfo = entry(midiConfig(), "userInfo").asDictionary();
    return *m_userInfo;
}

std::string QBMidiConfiguration::logoImageName() const
{
    const platform::Value logo = entry(midiConfig(), "logoImage");
    return logo.isString() ? logo.asString() : std::string();
}

std::int64_t QBMidiConfiguration::schemeVersion() const
{
    // A path without a file reports 1, the scheme that saveWithDevice writes.
    if (m_configFile && !platform::FileManager::exists(*m_configFile)) return 1;
    return entry(midiConfig(), "schemeVersion").toInt64();
}

// A custom factory may decline by returning null, and an unregistered class name is no error: both
// lead to the generic processor, so the caller gets one in either case.
platform::Ref<QBMidiPacketProcessor> QBMidiConfiguration::newPacketProcessorForDevice(QBMidiDevice& device) const
{
    const auto& config = midiConfig();
    const auto controls = entry(config, "controls").asArray();
    const auto disregarded = entry(config, "disregardedControls").asArray();
    if (!m_customClassName.empty())
        if (const auto it = processorClasses().find(m_customClassName + "Processor"); it != processorClasses().end())
            if (auto made = it->second(controls, disregarded, userInfo(), device)) return made;
    return platform::make<QBMidiPacketProcessor>(controls, disregarded, userInfo(), device);
}

// Chooses as for the processor, but hands over the "outputs" list alone, without the user info.
platform::Ref<QBMidiPacketSender> QBMidiConfiguration::newPacketSenderForDevice(QBMidiDevice& device) const
{
    const auto outputs = entry(midiConfig(), "outputs").asArray();
    if (!m_customClassName.empty())
        if (const auto it = senderClasses().find(m_customClassName + "Sender"); it != senderClasses().end())
            if (auto made = it->second(outputs, device)) return made;
    return platform::make<QBMidiPacketSender>(outputs, device);
}

// There is no generic definition to fall back on: null means that the mapping names no class, that
// the class is not registered or that its factory returned null.
platform::Ref<QBMidiHIDDefinition> QBMidiConfiguration::newHIDDefinitionForDevice(QBMidiDevice& device) const
{
    if (m_customClassName.empty()) return nullptr;
    const auto it = hidDefinitionClasses().find(m_customClassName + "HIDDefinition");
    return it != hidDefinitionClasses().end() ? it->second(device) : nullptr;
}

// Null as for the HID definition; the factory gets no device.
platform::Ref<QBMidiMenuController> QBMidiConfiguration::newMenuController() const
{
    if (m_customClassName.empty()) return nullptr;
    const auto it = menuControllerClasses().find(m_customClassName + "MenuController");
    return it != menuControllerClasses().end() ? it->second() : nullptr;
}

// Starts from a copy of the loaded dictionary, so keys not touched here survive the save. Returns
// false for a built-in mapping or a failed write, and in both cases the object stays as it was.
bool QBMidiConfiguration::saveWithDevice(const QBMidiDevice& device)
{
    if (isBuiltIn()) return false;
    platform::ValueDictionary config = midiConfig();
    // Erasing instead of writing an empty value matters because the copy may still hold the old
    // entry: a cleared UUID would otherwise come back from the file.
    const auto setOrRemove = [&](const std::string& key, bool set, platform::Value value) {
        if (set) config[key] = std::move(value);
        else config.erase(key);
    };
    config["schemeVersion"] = platform::Value(1);
    const auto info = platform::Bundle::main().infoDictionary();
    const std::string executable = info ? entry(*info, "CFBundleExecutable").toString() : std::string("quib");
    const std::string version = info ? entry(*info, "CFBundleShortVersionString").toString() : std::string();
    config["editor"] = platform::Value(executable + "-" + version);
    // One name is written as a plain string and several as an array, the two forms readIdentity
    // accepts; with none the key goes. The USB IDs below follow the same pattern.
    if (m_endpointNames.size() == 1) config["endpointName"] = platform::Value(m_endpointNames.front());
    else {
        platform::ValueArray names(m_endpointNames.begin(), m_endpointNames.end());
        setOrRemove("endpointName", !names.empty(), platform::Value(names));
    }
    // Widened to 64 bits, so a large ID is stored as a positive number.
    if (m_usbIDs.size() == 1) config["USBID"] = platform::Value(static_cast<std::int64_t>(m_usbIDs.front()));
    else {
        platform::ValueArray ids;
        for (const std::uint32_t id : m_usbIDs) ids.emplace_back(static_cast<std::int64_t>(id));
        setOrRemove("USBID", !ids.empty(), platform::Value(ids));
    }
    setOrRemove("customClassName", !m_customClassName.empty(), platform::Value(m_customClassName));
    setOrRemove("uuid", !m_uuid.empty(), platform::Value(m_uuid));
    // The whole number: a version of 300 stays 300.
    setOrRemove("version", m_version >= 0, platform::Value(m_version));
    platform::ValueArray controls;
    platform::ValueArray disregarded;
    // The lists come from the device's live processor and sender, not from the loaded file, so
    // edits made there are what gets saved. An empty list removes its key.
    if (const QBMidiPacketProcessor* processor = device.packetProcessor()) {
        controls = processor->propertyList();
        disregarded = processor->disregardedControls();
    }
    setOrRemove("controls", !controls.empty(), platform::Value(controls));
    setOrRemove("disregardedControls", !disregarded.empty(), platform::Value(disregarded));
    platform::ValueArray outputs;
    if (const QBMidiPacketSender* sender = device.packetSender()) outputs = sender->propertyList();
    setOrRemove("outputs", !outputs.empty(), platform::Value(outputs));
    setOrRemove("userInfo", !userInfo().empty(), platform::Value(userInfo()));

    // Asked for once and kept: for a new mapping configFile searches for a free name, and after
    // the write it would find this one taken.
    const std::string path = configFile();
    if (path.empty() || !platform::PropertyList::writeFile(platform::Value(config), path, platform::PropertyList::Format::xml)) {
        platform::log("Failed to write MIDI configuration: %@", path);
        return false;
    }
    // From here on the file is the source: the name set in memory is dropped, and the cache is
    // emptied so that the next access reads what was written.
    m_configFile = path;
    m_name.clear();
    m_midiConfig.reset();
    platform::NotificationCenter::defaultCenter().post(kConfigurationsChangedNotification);
    return true;
}

// Without a file of its own to rename, the name is just kept in memory; for a new mapping it later
// decides the file name. A user's mapping is renamed on disk at once.
void QBMidiConfiguration::setName(std::string name)
{
    if (!m_configFile || isBuiltIn()) {
        m_name = std::move(name);
        return;
    }
    const std::string target = configFileForName(name);
    // The name stays unchanged, without any report, when it leads to the same file, when the
    // target exists or when the move fails. validateName can tell the user beforehand about an
    // empty or taken name.
    if (target == *m_configFile || platform::FileManager::exists(target) || !platform::FileManager::move(*m_configFile, target))
        return;
    m_configFile = target;
    m_name.clear();
    platform::NotificationCenter::defaultCenter().post(kConfigurationsChangedNotification);
}

std::optional<platform::Error> QBMidiConfiguration::validateName(const std::string& name) const
{
    const auto error = [](const char* key) {
        return platform::Error("quib", 0, platform::LocalizedStrings::main().localizedString(key, "MidiConfiguration"));
    };
    if (name.empty()) return error("midiConfigurationInvalidNameError");
    const std::string target = configFileForName(name);
    // The mapping's own file does not count as taken, so confirming the current name is allowed.
    if ((m_configFile && target == *m_configFile) || !platform::FileManager::exists(target)) return std::nullopt;
    return error("midiConfigurationNameExistsError");
}

// Does nothing for built-in or unsaved mappings. If the file cannot be removed, the object keeps
// its path and contents.
void QBMidiConfiguration::deleteConfiguration()
{
    if (!m_configFile || isBuiltIn()) return;
    if (!platform::FileManager::remove(*m_configFile)) {
        platform::log("Error: could not delete configuration file.");
        return;
    }
    // The object lives on as a new mapping with an empty dictionary, but keeps its endpoint names,
    // USB IDs, class name, UUID and version.
    m_configFile.reset();
    m_name.clear();
    m_midiConfig.reset();
    platform::NotificationCenter::defaultCenter().post(kConfigurationsChangedNotification);
}

// The copy gets no file path, so even a copy of a built-in mapping can be renamed and saved. The
// name is stored explicitly because it may have come from the path; saving then picks a free file
// name based on it.
std::shared_ptr<QBMidiConfiguration> QBMidiConfiguration::copy() const
{
    auto copied = std::shared_ptr<QBMidiConfiguration>(new QBMidiConfiguration());
    copied->m_midiConfig = midiConfig();
    copied->m_name = name();
    copied->m_endpointNames = m_endpointNames;
    copied->m_usbIDs = m_usbIDs;
    copied->m_customClassName = m_customClassName;
    copied->m_userInfo = userInfo();
    copied->m_uuid = m_uuid;
    copied->m_version = m_version;
    return copied;
}

// Compares file, identity and user info. Controls, outputs, the custom class name and a name set
// in memory are left out, so two mappings that differ in these alone are equal.
bool QBMidiConfiguration::isEqual(const QBMidiConfiguration& other) const
{
    if (this == &other) return true;
    return m_configFile == other.m_configFile && m_endpointNames == other.m_endpointNames && m_usbIDs == other.m_usbIDs &&
           userInfo() == other.userInfo() && m_uuid == other.m_uuid && m_version == other.m_version;
}
