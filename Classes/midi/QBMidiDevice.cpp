#include "Classes/midi/QBMidiDevice.h"

#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiHIDDefinition.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiPacketSender.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/MIDI/MidiDevicePropertyStore.h"

namespace {

constexpr std::string_view kConfigurationSetting = "midiConfiguration";
constexpr std::string_view kLatestConfigurationSetting = "midiConfiguration.latest";
constexpr std::string_view kClockSetting = "midiClock";

}  // namespace

const platform::ClassInfo& QBMidiDevice::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBMidiDevice>("QBMidiDevice", platform::Object::staticClassInfo())
            .property(kTurntableSelected, platform::ValueKind::object,
                      [](platform::Object& o) { return platform::Value(static_cast<QBMidiDevice&>(o).turntableSelected()); })
            .property(kPacketProcessor, platform::ValueKind::object,
                      [](platform::Object& o) { return platform::Value(static_cast<QBMidiDevice&>(o).packetProcessor()); });
    return info;
}

QBMidiDevice::QBMidiDevice(platform::Ref<platform::MidiEndpoint> source, platform::Ref<platform::MidiEndpoint> destination, DJModel& model)
    : m_model(model), m_source(std::move(source)), m_destination(std::move(destination))
{
}

QBMidiDevice::~QBMidiDevice()
{
    destroy();
}

const std::string& QBMidiDevice::displayName() const
{
    if (m_displayName.empty() && m_source) return m_source->displayName();
    return m_displayName;
}

std::uint32_t QBMidiDevice::usbID() const
{
    if (m_usbID == 0 && m_source) m_usbID = m_source->usbVendorProduct();
    return m_usbID;
}

std::string QBMidiDevice::supportWebsite() const
{
    if (!m_configuration) return {};
    const auto& file = m_configuration->midiConfig();
    const auto entry = file.find("supportWebsite");
    return entry != file.end() && entry->second.isString() ? entry->second.asString() : std::string();
}

void QBMidiDevice::setConfiguration(std::shared_ptr<QBMidiConfiguration> configuration)
{
    if (configuration == m_configuration || (configuration && m_configuration && configuration->isEqual(*m_configuration))) return;
    m_configuration = std::move(configuration);
    reloadConfiguration();
    auto& store = platform::MidiDevicePropertyStore::sharedStore();
    if (m_source && m_configuration) {
        if (!m_configuration->isNew()) store.setStringProperty(*m_source, m_configuration->configFile(), kConfigurationSetting);
        else if (!isIgnored()) store.removePropertyForKey(*m_source, kConfigurationSetting);
    }
    platform::NotificationCenter::defaultCenter().post(kConfigurationChangedNotification, this);
}

void QBMidiDevice::reloadConfiguration()
{
    const platform::ChangeNotice notice(*this, kPacketProcessor);
    if (m_processor) m_processor->destroy();
    if (m_sender) m_sender->destroy();
    m_processor = nullptr;
    m_sender = nullptr;
    m_hidDefinition = nullptr;
    if (!m_configuration) return;
    // The definition before the mappings that name its elements.
    m_hidDefinition = m_configuration->newHIDDefinitionForDevice(*this);
    if (m_hidDefinition) m_hidDefinition->load();
    // The sender first: the processor's lights go out through it.
    m_sender = m_configuration->newPacketSenderForDevice(*this);
    m_processor = m_configuration->newPacketProcessorForDevice(*this);
    m_processor->start();
    m_sender->start();
}

void QBMidiDevice::setTurntableSelected(platform::Ref<Turntable> deck)
{
    if (deck == m_turntableSelected) return;
    {
        const platform::ChangeNotice notice(*this, kTurntableSelected);
        m_turntableSelected = std::move(deck);
    }
    if (m_sender) m_sender->turntableSelectedDidChange();
}

void QBMidiDevice::setMidiLearn(bool learn)
{
    m_midiLearn = learn;
    if (m_processor) m_processor->midiLearnUpdate();
}

bool QBMidiDevice::isEdited() const
{
    return m_processor && m_processor->isEdited();
}

bool QBMidiDevice::midiLearnSave()
{
    if (!m_processor || !m_configuration) return false;
    m_processor->midiLearnSave();
    if (!m_configuration->isBuiltIn()) return m_configuration->saveWithDevice(*this);
    auto copy = m_configuration->copy();
    copy->setName(platform::formatString(platform::LocalizedStrings::main().localizedString("midiDeviceConfigurationCopyName", "MidiConfiguration"),
                                         {platform::FormatArgument(m_configuration->name())}));
    // A copy of a mapping made for no controller in particular is this device's from now on.
    if (copy->endpointNames().empty() && copy->usbIDs().empty()) copy->setIdentity({displayName()}, usbID());
    if (!copy->saveWithDevice(*this)) return false;
    setConfiguration(std::move(copy));
    return true;
}

void QBMidiDevice::midiLearnRevert()
{
    if (m_processor) m_processor->midiLearnRevert();
}

std::string QBMidiDevice::keyPathForSelectedTurntable(const std::string& keyPath) const
{
    static constexpr std::string_view kSelected = "turntableSelected";
    if (!keyPath.starts_with(kSelected) || (keyPath.size() > kSelected.size() && keyPath[kSelected.size()] != '.')) return keyPath;
    const int number = m_turntableSelected ? m_turntableSelected->turntableNumber() : 1;
    return "turntable" + std::to_string(number) + keyPath.substr(kSelected.size());
}

bool QBMidiDevice::isActive() const
{
    return isEnabled() && m_processor && !m_processor->controlMappings().empty();
}

std::string QBMidiDevice::latestConfigurationUUID() const
{
    if (!m_source) return {};
    const auto latest = platform::MidiDevicePropertyStore::sharedStore().dictionaryPropertyForKey(*m_source, kLatestConfigurationSetting);
    const auto uuid = latest.find("uuid");
    return uuid != latest.end() && uuid->second.isString() ? uuid->second.asString() : std::string();
}

std::int64_t QBMidiDevice::latestConfigurationVersion() const
{
    if (!m_source) return -1;
    const auto latest = platform::MidiDevicePropertyStore::sharedStore().dictionaryPropertyForKey(*m_source, kLatestConfigurationSetting);
    const auto version = latest.find("version");
    return version != latest.end() && version->second.isNumber() ? version->second.toInt64() : -1;
}

void QBMidiDevice::setLatestConfiguration(const QBMidiConfiguration& configuration)
{
    if (!m_source) return;
    platform::MidiDevicePropertyStore::sharedStore().setDictionaryProperty(
        *m_source, {{"uuid", platform::Value(configuration.uuid())}, {"version", platform::Value(std::int64_t(configuration.version()))}},
        kLatestConfigurationSetting);
}

std::string QBMidiDevice::configFile() const
{
    return m_source ? platform::MidiDevicePropertyStore::sharedStore().stringPropertyForKey(*m_source, kConfigurationSetting) : std::string();
}

void QBMidiDevice::setIgnored(bool ignored)
{
    if (!m_source) return;
    auto& store = platform::MidiDevicePropertyStore::sharedStore();
    if (ignored) store.setStringProperty(*m_source, "ignored", kConfigurationSetting);
    else store.removePropertyForKey(*m_source, kConfigurationSetting);
}

bool QBMidiDevice::midiClock() const
{
    return m_source && platform::MidiDevicePropertyStore::sharedStore().integerPropertyForKey(*m_source, kClockSetting) == 1;
}

void QBMidiDevice::setMidiClock(bool midiClock)
{
    if (!m_source) return;
    auto& store = platform::MidiDevicePropertyStore::sharedStore();
    if (midiClock) store.setIntegerProperty(*m_source, 1, kClockSetting);
    else store.removePropertyForKey(*m_source, kClockSetting);
}

void QBMidiDevice::destroy()
{
    if (!m_processor && !m_sender) return;
    const platform::ChangeNotice notice(*this, kPacketProcessor);
    if (m_processor) m_processor->destroy();
    if (m_sender) m_sender->destroy();
    m_processor = nullptr;
    m_sender = nullptr;
    m_hidDefinition = nullptr;
}
