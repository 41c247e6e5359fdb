/*
 * Joins one MIDI source, and its HID interface if it has one, to the mapping that gives its
 * controls a meaning. `setConfiguration` takes a mapping and has `reloadConfiguration` rebuild the
 * HID definition, packet sender and packet processor from it. HID reports then pass through
 * `hidReportReceived`, where the definition turns them into events for the processor. The user's
 * choices are stored per source endpoint, so without a source they read as defaults and changes to
 * them are dropped.
 */
#include "Classes/midi/QBMidiDevice.h"

#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiHIDDefinition.h"
#include "Classes/midi/QBMidiMenuController.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiPacketSender.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/MIDI/HidConnection.h"
#include "Platform/MIDI/MidiDevicePropertyStore.h"
#include "Platform/MIDI/MidiHostTime.h"
#include "Platform/UI/Image.h"

#include <algorithm>
#include <chrono>

namespace {

// This setting holds either the file of the chosen mapping or the word "ignored", so writing one
// replaces the other.
constexpr std::string_view kConfigurationSetting = "midiConfiguration";
constexpr std::string_view kLatestConfigurationSetting = "midiConfiguration.latest";
constexpr std::string_view kClockSetting = "midiClock";
constexpr auto kHidWriteWait = std::chrono::seconds(1);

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
    // Does nothing more if the registry has destroyed the device already, as `destroy()` returns
    // early once processor and sender are gone.
    destroy();
}

const std::string& QBMidiDevice::displayName() const
{
    if (m_displayName.empty() && m_source) return m_source->displayName();
    return m_displayName;
}

std::uint32_t QBMidiDevice::usbID() const
{
    // The ID is kept once it is known. While it is 0 the source is asked again on each call, so an
    // ID that becomes available later is still picked up.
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
    // An equal mapping counts as no change even when it is another object, so the processor and
    // its state are not thrown away for nothing.
    if (configuration == m_configuration || (configuration && m_configuration && configuration->isEqual(*m_configuration))) return;
    m_configuration = std::move(configuration);
    reloadConfiguration();
    auto& store = platform::MidiDevicePropertyStore::sharedStore();
    if (m_source && m_configuration) {
        // A mapping with a file is remembered for the next connection. A new one has no file to
        // remember, so an old entry is removed, unless it is the ignored mark, which must survive.
        if (!m_configuration->isNew()) store.setStringProperty(*m_source, m_configuration->configFile(), kConfigurationSetting);
        else if (!isIgnored()) store.removePropertyForKey(*m_source, kConfigurationSetting);
    }
    platform::NotificationCenter::defaultCenter().post(kConfigurationChangedNotification, this);
}

// Takes the old parts down completely before it builds new ones, all within one `packetProcessor`
// notice. Without a mapping it stops after the first half and leaves the device with no processor,
// sender or open HID interface.
void QBMidiDevice::reloadConfiguration()
{
    const platform::ChangeNotice notice(*this, kPacketProcessor);
    const bool first = !m_processor;
    // Destroying comes before letting go, because another holder may keep the object alive:
    // `hidReportReceived` does so while it handles a report.
    if (m_processor) m_processor->destroy();
    if (m_sender) m_sender->destroy();
    m_processor = nullptr;
    m_sender = nullptr;
    m_menuController = nullptr;
    closeHIDDevice();
    m_hidDefinition = nullptr;
    if (!m_configuration) return;
    // The definition before the mappings that name its elements.
    m_hidDefinition = m_configuration->newHIDDefinitionForDevice(*this);
    if (m_hidDefinition) m_hidDefinition->load();
    openHIDDevice();
    // The sender first: the processor's lights go out through it.
    m_sender = m_configuration->newPacketSenderForDevice(*this);
    m_processor = m_configuration->newPacketProcessorForDevice(*this);
    // Neither part starts until both exist, since a starting processor may already send lights
    // through the sender.
    m_processor->start();
    m_sender->start();
    m_menuController = m_configuration->newMenuController();
    // Switching to another mapping does not play the logo again; only a load that found no
    // processor does.
    if (first) runLogoAnimation();
}

void QBMidiDevice::runLogoAnimation() const
{
    const std::string name = m_configuration->logoImageName();
    if (name.empty()) return;
    auto image = platform::Image::named(name);
    if (!image) return;
    // Posted on a later turn of the main queue, so that observers do not run in the middle of a
    // reload. The captured image stays alive until then.
    platform::mainQueue().async([image = std::move(image)] {
        platform::NotificationCenter::defaultCenter().post(kRunLogoAnimationNotification, image.get());
    });
}

void QBMidiDevice::setTurntableSelected(platform::Ref<Turntable> deck)
{
    if (deck == m_turntableSelected) return;
    {
        const platform::ChangeNotice notice(*this, kTurntableSelected);
        m_turntableSelected = std::move(deck);
    }
    // The sender hears of the new deck after the notice has ended, when `turntableSelected()`
    // already gives it.
    if (m_sender) m_sender->turntableSelectedDidChange();
}

void QBMidiDevice::setMidiLearn(bool learn)
{
    m_midiLearn = learn;
    // The sender's snapshot stands while the working copy comes and goes, so that the lights
    // move with it.
    if (learn && m_sender) m_sender->midiLearnUpdate();
    if (m_processor) m_processor->midiLearnUpdate();
    if (!learn && m_sender) m_sender->midiLearnUpdate();
}

bool QBMidiDevice::isEdited() const
{
    return m_processor && m_processor->isEdited();
}

bool QBMidiDevice::midiLearnSave()
{
    if (!m_processor || !m_configuration) return false;
    m_processor->midiLearnSave();
    // A built-in mapping is never written over: the device gets a renamed copy, which is saved as
    // the user's own. Any other mapping is saved in place.
    if (!m_configuration->isBuiltIn()) return m_configuration->saveWithDevice(*this);
    auto copy = m_configuration->copy();
    copy->setName(platform::formatString(platform::LocalizedStrings::main().localizedString("midiDeviceConfigurationCopyName", "MidiConfiguration"),
                                         {platform::FormatArgument(m_configuration->name())}));
    // A copy of a mapping made for no controller in particular is this device's from now on.
    if (copy->endpointNames().empty() && copy->usbIDs().empty()) copy->setIdentity({displayName()}, usbID());
    // The device switches only after the copy is on disk. If saving fails it stays with the
    // built-in mapping and the caller gets false.
    if (!copy->saveWithDevice(*this)) return false;
    setConfiguration(std::move(copy));
    return true;
}

void QBMidiDevice::midiLearnRevert()
{
    if (m_processor) m_processor->midiLearnRevert();
}

// Replaces the leading "turntableSelected" by the number of the deck the device has selected. With
// deck 2, "turntableSelected.volume" becomes "turntable2.volume"; with no deck selected, it
// becomes "turntable1.volume".
std::string QBMidiDevice::keyPathForSelectedTurntable(const std::string& keyPath) const
{
    static constexpr std::string_view kSelected = "turntableSelected";
    // The character after the word must be a dot or the end of the path, so a longer key such as
    // "turntableSelectedColor" passes through unchanged.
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
    // -1 means that no offer was recorded. It lies below any real version, so even a mapping of
    // version 0 counts as not offered yet.
    return version != latest.end() && version->second.isNumber() ? version->second.toInt64() : -1;
}

void QBMidiDevice::setLatestConfiguration(const QBMidiConfiguration& configuration)
{
    if (!m_source) return;
    // Uuid and version are written as one entry, so that the version is always that of the mapping
    // the uuid names.
    platform::MidiDevicePropertyStore::sharedStore().setDictionaryProperty(
        *m_source, {{"uuid", platform::Value(configuration.uuid())}, {"version", platform::Value(std::int64_t(configuration.version()))}},
        kLatestConfigurationSetting);
}

std::string QBMidiDevice::configFile() const
{
    // For an ignored device this gives the mark and not a file, so callers must be ready for text
    // that matches no mapping.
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
    // Makes a second call harmless and silent: with both parts gone there is no change to
    // announce. The mapping itself is not cleared.
    if (!m_processor && !m_sender) return;
    const platform::ChangeNotice notice(*this, kPacketProcessor);
    if (m_processor) m_processor->destroy();
    if (m_sender) m_sender->destroy();
    m_processor = nullptr;
    m_sender = nullptr;
    closeHIDDevice();
    m_hidDefinition = nullptr;
}

QBMidiHIDElementLookup QBMidiDevice::hidElementLookup() const
{
    QBMidiHIDElementLookup lookup;
    if (m_hidDefinition) {
        // These pointers lead into the current definition, so the lookup must not be kept past the
        // next reload or `destroy()`.
        lookup.inputs = &m_hidDefinition->inputReportDescriptors();
        lookup.outputs = &m_hidDefinition->outputReportDescriptors();
    }
    lookup.deviceName = displayName();
    return lookup;
}

bool QBMidiDevice::openHIDDevice()
{
    if (isHIDOpen()) return true;
    // A connection that has lost its hardware may still be held here; it is cleared away before a
    // new one is sought.
    closeHIDDevice();
    if (!m_hidDefinition) return false;
    auto& backend = platform::HidBackend::shared();
    for (const platform::HidDeviceInfo& info : backend.enumerate()) {
        // The first claimed interface that opens is used. One that fails to open is logged and the
        // search goes on, as the controller may show several.
        if (!m_hidDefinition->claimsHidDevice(info)) continue;
        std::string error;
        auto handle = backend.open(info.path, error);
        if (!handle) {
            platform::log("Error: could not open the HID device %@ (%@): %@", info.product, info.path, error);
            continue;
        }
        // The device owns the connection, so callbacks with a strong reference would keep both
        // alive for ever.
        const platform::Weak<QBMidiDevice> weak(this);
        m_hid = std::make_unique<platform::HidConnection>(
            std::move(handle), info,
            [weak](const platform::HidReport& report) {
                // Host ticks become seconds: at 1,000,000 ticks a second, a stamp of 2,500,000
                // gives 2.5.
                if (const auto self = weak.lock())
                    self->hidReportReceived(report.view(), static_cast<double>(report.timeStamp) / QBMidiHostTicksPerSecond());
            },
            [weak] {
                // Closed on the next turn: the connection is still handing this notice over.
                platform::mainQueue().async([weak] {
                    const auto self = weak.lock();
                    // By this turn the device may have gone, or have opened the interface again. A
                    // connection that is open is left alone.
                    if (!self || !self->m_hid || self->m_hid->isOpen()) return;
                    platform::log("HID device %@ (%@) went away", self->m_hid->info().product, self->m_hid->info().path);
                    self->closeHIDDevice();
                });
            });
        platform::log("Opened the HID device %@ (%@) for %@", info.product, info.path, displayName());
        return true;
    }
    return false;
}

void QBMidiDevice::closeHIDDevice()
{
    m_hid.reset();
    // The last report goes with its connection, so `readHIDData` cannot hand out bytes from the
    // earlier one.
    m_lastHidReport.clear();
    m_hasHidReport = false;
}

bool QBMidiDevice::isHIDOpen() const noexcept
{
    return m_hid && m_hid->isOpen();
}

const platform::HidDeviceInfo* QBMidiDevice::hidDeviceInfo() const noexcept
{
    return m_hid ? &m_hid->info() : nullptr;
}

int QBMidiDevice::readHIDData(std::span<std::uint8_t> buffer) const
{
    // -1 means closed or nothing received yet, while 0 can be the length of an empty report. A
    // 64-byte report read into an 8-byte buffer gives its first 8 bytes and returns 8.
    if (!isHIDOpen() || !m_hasHidReport) return -1;
    const std::size_t length = std::min(buffer.size(), m_lastHidReport.size());
    std::copy_n(m_lastHidReport.begin(), length, buffer.begin());
    return static_cast<int>(length);
}

bool QBMidiDevice::writeHIDData(std::span<const std::uint8_t> data, int priority)
{
    // A disabled device sends nothing, and the caller sees the same false as for a closed
    // interface or a refused write.
    return isEnabled() && isHIDOpen() && m_hid->write(data, priority);
}

void QBMidiDevice::purgeHIDDataWriteQueue()
{
    if (m_hid) m_hid->purgeWrites();
}

bool QBMidiDevice::waitForHIDDataWriteQueue()
{
    // Blocks the caller for up to one second, but answers false at once when the interface is
    // closed.
    return isHIDOpen() && m_hid->waitForWrites(kHidWriteWait);
}

void QBMidiDevice::hidReportReceived(std::span<const std::uint8_t> report, double time)
{
    // The report is kept before the device is checked, so `readHIDData` stays current even while
    // the device is disabled or has no processor.
    m_lastHidReport.assign(report.begin(), report.end());
    m_hasHidReport = true;
    if (!isEnabled() || !m_hidDefinition || !m_processor) return;
    // An event may change the mapping, which makes the processor and definition anew.
    const platform::Ref<QBMidiPacketProcessor> processor = m_processor;
    const platform::Ref<QBMidiHIDDefinition> definition = m_hidDefinition;
    for (const QBMidiEvent& event : definition->eventsForHidReport(report, time)) {
        // Tested before each event: once the mapping has changed, the remaining events belong to
        // the old one and are dropped.
        if (m_processor != processor) return;
        processor->processEvent(event);
    }
}
