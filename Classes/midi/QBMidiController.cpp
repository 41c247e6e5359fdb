/*
 * Keeps the list of connected MIDI devices in step with the system's endpoints and chooses a
 * mapping for each. A set-up change or the launch timer leads to `midiSetupChanged`, which drops
 * devices whose source went offline, then builds, configures and lists the new ones. The mapping
 * list is shared by these choices and is read again when a new device turns up or the files
 * change. Offers to the user go out as alerts, whose answers come back through
 * `alertViewClickedButtonAtIndex` and are told apart by tag.
 */
#include "Classes/midi/QBMidiController.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/midi/QBMidiClockController.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiConfigurationController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiEndpointPairing.h"
#include "Classes/midi/QBMidiSoftwarePortSettings.h"
#include "Classes/model/DJModel.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <algorithm>
#include <cstdio>

namespace {
// The tags of the new-device offer's alert and of the newer-mapping offer's.
constexpr std::int64_t kNewDeviceAlertTag = 0;
constexpr std::int64_t kNewerConfigurationAlertTag = 1;
// The new-device offer's alert carries its device under this key.
constexpr std::string_view kAlertDeviceKey = "device";

// The factory lives in a function so that it exists on first use, whatever the order in which
// static objects are built. It stays empty until the interface registers one, and then no screen
// can be made.
QBMidiController::ConfigurationControllerFactory& configurationControllerFactory()
{
    static QBMidiController::ConfigurationControllerFactory factory;
    return factory;
}
// The analytics event of a controller being connected.
constexpr std::int32_t kMidiDeviceConnectedEvent = 12;
}  // namespace

const platform::ClassInfo& QBMidiController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiController>("QBMidiController", platform::Object::staticClassInfo())
                                 .property(kMidiActive, &QBMidiController::midiActive, &QBMidiController::setMidiActive);
    return info;
}

QB_REGISTER_CLASS(QBMidiController);

QBMidiController& QBMidiController::sharedMidiController()
{
    const auto instance = QBSingletonController::sharedInstanceForClass(staticClassInfo());
    return *static_cast<QBMidiController*>(instance.get());   // the registry keeps it
}

// Both observers hold weak references, so the notification centre does not keep the controller
// alive, and a notice that arrives after it has gone does nothing.
QBMidiController::QBMidiController()
{
    m_notifications.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillTerminateNotification, nullptr,
        [weak = platform::Weak<QBMidiController>(this)](const platform::Notification&) {
            if (const auto self = weak.lock()) self->destroyAllDevices();
        }));
    m_notifications.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiConfiguration::kConfigurationsChangedNotification, nullptr,
        [weak = platform::Weak<QBMidiController>(this)](const platform::Notification&) {
            if (const auto self = weak.lock()) self->loadConfigurations();
        }));
}

QBMidiController::~QBMidiController()
{
    if (m_startupScan) m_startupScan->invalidate();
    destroyAllDevices();
}

DJModel& QBMidiController::djModel() const
{
    return m_model ? *m_model : DJModel::sharedDJModel();
}

void QBMidiController::setMidiActive(bool active)
{
    // Returning before the notice is made means that observers of `midiActive` hear of real
    // changes only, although `updateMidiActive` calls this after each scan, addition and removal.
    if (active == m_midiActive) return;
    const platform::ChangeNotice notice(*this, kMidiActive);
    m_midiActive = active;
}

void QBMidiController::updateMidiActive()
{
    setMidiActive(std::any_of(m_devices.begin(), m_devices.end(), [](const auto& device) { return device->isActive(); }));
}

void QBMidiController::handleApplicationDidFinishLaunching()
{
    if (m_didTriggerStartup) return;
    m_didTriggerStartup = true;
    // Observing starts before the timer does, so a set-up change during the 200 ms pause is
    // scanned at once. The timer's scan then finds those sources with devices already and goes
    // past them.
    m_notifications.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        platform::MidiEndpointManager::kSetupChangedNotification, nullptr,
        [weak = platform::Weak<QBMidiController>(this)](const platform::Notification&) {
            if (const auto self = weak.lock()) self->midiSetupChanged();
        }));
    m_clock = QBMidiClockController::makeForModel(djModel());
    // A desktop has cores enough: the scan follows launching after a short pause.
    m_startupScan = platform::Timer::schedule<QBMidiController>(*this, kStartupScanDelay, platform::Repeats::no,
                                                                [](QBMidiController& registry, platform::Timer&) {
                                                                    // The timer has fired and is let go before the scan,
                                                                    // so the destructor does not find a finished timer
                                                                    // to invalidate.
                                                                    registry.m_startupScan.reset();
                                                                    registry.midiSetupChanged();
                                                                });
}

void QBMidiController::rescanDevices()
{
    platform::MidiEndpointManager::sharedManager().restart();
}

// Each source is in one of three states: known and offline, which removes its device; unknown,
// online and allowed by the port settings, which makes one; or anything else, which is left alone.
// That makes repeated scans cheap, and a second scan with no change adds nothing.
void QBMidiController::midiSetupChanged()
{
    const QBMidiSoftwarePortSettings ports;
    bool reloaded = false;
    // Copied: removing a device may change the manager's lists.
    const auto sources = platform::MidiEndpointManager::sharedManager().sources();
    for (const auto& source : sources) {
        QBMidiDevice* existing = deviceForEndpoint(*source);
        if (existing && !source->isOnline()) {
            // The screen goes first, because reverting and closing it still works on the device
            // that the next call destroys.
            closeConfigurationWindowForDevice(*existing);
            removeMidiDevice(*existing);
            continue;
        }
        if (existing || !source->isOnline() || !ports.mayDrive(*source)) continue;
        // The mapping files are read again at most once in a scan, and only when it finds a new
        // device. Three controllers plugged in together cost one reload.
        if (!reloaded) {
            loadConfigurations();
            reloaded = true;
        }
        auto device = createDeviceForSourceEndpoint(source);
        auto configuration = preferredConfigurationForDevice(*device);
        // With no fitting or general mapping in the list, the device gets one made for it, which
        // `isNew()` tells from those loaded from files.
        if (!configuration) configuration = QBMidiConfiguration::forDevice(*device);
        // No mapping is made for it: it plays the general one until the user teaches it, and
        // is offered its configuration unless the user declined before.
        const bool unconfigured = compatibleConfigurationsForDevice(*device).empty();
        const bool declined = device->isIgnored();
        device->setConfiguration(configuration);
        // Puts back the mark that storing the general mapping's file has just overwritten. Without
        // it, a controller the user declined would be offered again the next time it is connected.
        if (unconfigured && declined) device->setIgnored(true);
        if (!configuration->isNew()) checkNewerConfigurationForDevice(*device);
        const std::string name = device->displayName() == source->displayName() ? device->displayName()
                                                                                 : device->displayName() + " [" + source->displayName() + "]";
        char usb[16];
        std::snprintf(usb, sizeof usb, "%X", device->usbID());
        platform::log("Added MIDI controller: %@ (%@, USB ID: 0x%@)", name, configuration->kindName(), std::string(usb));
        // `device` is moved into the list on the next line, so a second reference is needed for
        // the offer. The offer follows the addition because `showConfigurationWindowForDevice`
        // turns down a device that is not listed.
        const platform::Ref<QBMidiDevice> added = device;
        addMidiDevice(std::move(device));
        if (unconfigured) askConfigureNewDevice(*added);
    }
    // A HID interface that went while its controller stayed may be back.
    for (const auto& device : m_devices)
        if (device->hidDefinition() && !device->isHIDOpen()) device->openHIDDevice();
    // Needed even when no device was added or removed, as a device may have become active or
    // inactive by itself since the last scan.
    updateMidiActive();
}

platform::Ref<QBMidiDevice> QBMidiController::createDeviceForSourceEndpoint(const platform::Ref<platform::MidiEndpoint>& source)
{
    // Destinations the program may not drive are left out before pairing. The callback tells the
    // pairing which endpoints a listed device already uses, so that two devices of the same model
    // need not end up on one destination.
    const QBMidiSoftwarePortSettings ports;
    std::vector<platform::Ref<platform::MidiEndpoint>> destinations;
    for (const auto& destination : platform::MidiEndpointManager::sharedManager().destinations())
        if (ports.mayDrive(*destination)) destinations.push_back(destination);
    const auto pairing = QBMidiEndpointPairing::forSource(
        *source, destinations, [this](const platform::MidiEndpoint& endpoint) { return deviceForEndpoint(endpoint) != nullptr; });
    auto device = platform::make<QBMidiDevice>(source, pairing.destination, djModel());
    // Without a name from the pairing the device keeps none of its own and `displayName()` falls
    // back to the source's.
    if (!pairing.displayName.empty()) device->setDisplayName(pairing.displayName);
    return device;
}

void QBMidiController::addMidiDevice(platform::Ref<QBMidiDevice> device)
{
    if (!device) return;
    char usb[16];
    std::snprintf(usb, sizeof usb, "0x%X", device->usbID());
    QBTAnalyticsController::logEventWithParameters(
        kMidiDeviceConnectedEvent, {{"MIDI Device", platform::Value(device->displayName() + " (" + usb + ")")}});
    {
        // The notice has its own block so that it ends as soon as the list has changed. The
        // activity update and the notification after it then reach observers who already know the
        // new list.
        const platform::ChangeNotice notice(*this, kDevices);
        m_devices.push_back(std::move(device));
    }
    updateMidiActive();
    platform::NotificationCenter::defaultCenter().post(QBMidiDevice::kConfigurationChangedNotification, this);
}

void QBMidiController::removeMidiDevice(QBMidiDevice& device)
{
    const auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d.get() == &device; });
    if (it == m_devices.end()) return;
    // The list may hold the last reference to the device, and the argument refers to the same
    // object. This reference keeps it alive through `destroy()`, the erasure and the notices that
    // follow.
    const platform::Ref<QBMidiDevice> kept = *it;
    kept->destroy();
    {
        const platform::ChangeNotice notice(*this, kDevices);
        m_devices.erase(it);
    }
    updateMidiActive();
    platform::NotificationCenter::defaultCenter().post(QBMidiDevice::kConfigurationChangedNotification, this);
}

// Endpoints are compared by address, not by name, so two identical controllers stay apart. A
// destination counts as well as a source, which is how pairing learns that one is taken.
QBMidiDevice* QBMidiController::deviceForEndpoint(const platform::MidiEndpoint& endpoint) const
{
    for (const auto& device : m_devices)
        if (device->sourceEndpoint().get() == &endpoint || device->destinationEndpoint().get() == &endpoint) return device.get();
    return nullptr;
}

void QBMidiController::destroyAllDevices()
{
    // The screens are released before the devices they show. The activity flag below is set
    // directly, so emptying the list this way sends no `midiActive` or `devices` notice.
    m_configurationControllers.clear();
    for (const auto& device : m_devices) device->destroy();
    m_devices.clear();
    m_midiActive = false;
}

// A separate flag records the loading, so that an empty result is not read from disk on each call.
// The reference follows later reloads, but iterators into the list do not outlast one.
const std::vector<std::shared_ptr<QBMidiConfiguration>>& QBMidiController::configurations()
{
    if (!m_configurationsLoaded) loadConfigurations();
    return m_configurations;
}

std::shared_ptr<QBMidiConfiguration> QBMidiController::newerConfigurationForDevice(const QBMidiDevice& device)
{
    const auto& own = device.configuration();
    // Only a device on a mapping that is not built in gets an offer; one that plays a built-in
    // mapping, or none, ends here.
    if (!own || own->isBuiltIn()) return nullptr;
    std::vector<std::shared_ptr<QBMidiConfiguration>> candidates;
    for (const auto& configuration : configurations()) {
        if (!configuration->isBuiltIn() || configuration->version() <= own->version()) continue;
        // A uuid decides alone when the device's mapping has one. Otherwise both the USB IDs and
        // the endpoint names must be equal, which several built-in mappings may satisfy.
        const bool matches = !own->uuid().empty() ? configuration->uuid() == own->uuid()
                                                  : configuration->usbIDs() == own->usbIDs() &&
                                                        configuration->endpointNames() == own->endpointNames();
        if (matches) candidates.push_back(configuration);
    }
    // Narrows matches without a uuid by name. For a mapping called "Mixer", candidates "Mixer 2"
    // and "Club" shrink to "Mixer 2"; if no candidate's name contains "Mixer", all of them stay.
    if (own->uuid().empty()) {
        std::vector<std::shared_ptr<QBMidiConfiguration>> named;
        for (const auto& candidate : candidates)
            if (candidate->name().find(own->name()) != std::string::npos) named.push_back(candidate);
        if (!named.empty()) candidates = std::move(named);
    }
    if (candidates.empty()) return nullptr;
    // The last match in list order is the one offered. If version 5 of its uuid was recorded for
    // this device, version 5 is passed over and version 6 is offered.
    auto newer = candidates.back();
    // Offered once already: not again until a still newer one ships.
    if (newer->uuid() == device.latestConfigurationUUID() && newer->version() <= device.latestConfigurationVersion()) return nullptr;
    return newer;
}

void QBMidiController::checkNewerConfigurationForDevice(QBMidiDevice& device)
{
    auto newer = newerConfigurationForDevice(device);
    if (!newer) return;
    const auto& strings = platform::LocalizedStrings::main();
    auto alert = platform::make<platform::AlertView>(
        platform::formatString(strings.localizedString("newMidiConfigurationAvailableMsgText", "MidiConfiguration"),
                               {platform::FormatArgument(device.displayName())}),
        strings.localizedString("newMidiConfigurationAvailableInfoText", "MidiConfiguration"), strings.localizedString("Cancel"),
        std::vector<std::string>{strings.localizedString("OK")});
    alert->setTag(kNewerConfigurationAlertTag);
    alert->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    // Both members are set before the alert shows, because the answer is matched with them: this
    // alert carries only its tag. The device is retained, so it outlives the offer even if it is
    // unplugged meanwhile.
    m_deviceShowingSheet = platform::retained(&device);
    m_offeredConfiguration = std::move(newer);
    alert->show();
}

void QBMidiController::askConfigureNewDevice(QBMidiDevice& device)
{
    if (device.isIgnored()) return;
    const auto& strings = platform::LocalizedStrings::main();
    auto alert = platform::make<platform::AlertView>(
        platform::formatString(strings.localizedString("newMidiDeviceFoundMsgText", "MidiConfiguration"),
                               {platform::FormatArgument(device.displayName())}),
        strings.localizedString("newMidiDeviceFoundInfoText", "MidiConfiguration"), strings.localizedString("Cancel"),
        std::vector<std::string>{strings.localizedString("OK")});
    alert->setTag(kNewDeviceAlertTag);
    // The device travels with its own alert and not in a member, so offers for two new controllers
    // can be open together and each answer reaches the right one.
    alert->setAssociatedValue(kAlertDeviceKey, platform::Value(&device));
    alert->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    alert->show();
}

void QBMidiController::setConfigurationControllerFactory(ConfigurationControllerFactory factory)
{
    configurationControllerFactory() = std::move(factory);
}

// The list holds plain objects, so each is cast before its device is compared by address. Null
// means that no screen has been made for the device.
QBMidiConfigurationController* QBMidiController::configurationControllerForDevice(const QBMidiDevice& device) const
{
    for (const auto& object : m_configurationControllers) {
        auto* controller = dynamic_cast<QBMidiConfigurationController*>(object.get());
        if (controller && &controller->device() == &device) return controller;
    }
    return nullptr;
}

void QBMidiController::showConfigurationWindowForDevice(QBMidiDevice* device)
{
    // The pointer is compared with the listed devices before anything else is done with it. A
    // controller unplugged while its offer was on screen is no longer listed, so "OK" opens
    // nothing.
    if (!device || std::none_of(m_devices.begin(), m_devices.end(), [&](const auto& d) { return d.get() == device; })) return;
    QBMidiConfigurationController* controller = configurationControllerForDevice(*device);
    if (!controller && configurationControllerFactory()) {
        platform::Ref<platform::Object> made = configurationControllerFactory()(*device);
        controller = dynamic_cast<QBMidiConfigurationController*>(made.get());
        // What the factory returns is kept only if it really is a configuration controller;
        // anything else is released here and no window appears.
        if (controller) m_configurationControllers.push_back(std::move(made));
    }
    if (controller) controller->showWindow();
}

void QBMidiController::closeConfigurationWindowForDevice(QBMidiDevice& device)
{
    const auto it = std::find_if(m_configurationControllers.begin(), m_configurationControllers.end(), [&](const auto& object) {
        auto* controller = dynamic_cast<QBMidiConfigurationController*>(object.get());
        return controller && &controller->device() == &device;
    });
    if (it == m_configurationControllers.end()) return;
    // The screen leaves the list before it closes, so code run by the closing no longer finds it
    // through `configurationControllerForDevice`. The local reference keeps it alive until
    // `revertAndClose()` returns.
    const platform::Ref<platform::Object> kept = *it;
    m_configurationControllers.erase(it);
    dynamic_cast<QBMidiConfigurationController&>(*kept).revertAndClose();
}

void QBMidiController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (alert.tag() == kNewDeviceAlertTag) {
        // The local reference holds the device while the answer is handled, so the alert's own
        // hold on it can be dropped first.
        const platform::Ref<platform::Object> object = alert.associatedValue(kAlertDeviceKey).objectRef();
        auto* device = dynamic_cast<QBMidiDevice*>(object.get());
        alert.setAssociatedValue(kAlertDeviceKey, platform::Value());
        if (!device) return;
        if (index == alert.cancelButtonIndex()) device->setIgnored(true);
        else showConfigurationWindowForDevice(device);
        return;
    }
    if (alert.tag() != kNewerConfigurationAlertTag || !m_deviceShowingSheet || !m_offeredConfiguration) return;
    // Moving both members out first ends the offer before the device announces its new mapping.
    // `deviceShowingSheet()` is then already null for observers, and a second answer stops at the
    // check above.
    const auto device = std::move(m_deviceShowingSheet);
    const auto offered = std::move(m_offeredConfiguration);
    device->setLatestConfiguration(*offered);
    if (index != alert.cancelButtonIndex()) device->setConfiguration(offered);
}

// Builds the new list beside the old one, since each loaded mapping is compared with the old
// entries. An equal one is replaced by the object already in use, so devices and list go on
// sharing it; files that cannot be loaded are skipped.
void QBMidiController::loadConfigurations()
{
    std::vector<std::shared_ptr<QBMidiConfiguration>> loaded;
    for (const std::string& path : QBMidiConfiguration::configFiles()) {
        auto configuration = QBMidiConfiguration::withConfigFile(path);
        if (!configuration) continue;
        const auto previous = std::find_if(m_configurations.begin(), m_configurations.end(),
                                           [&](const auto& old) { return old->isEqual(*configuration); });
        loaded.push_back(previous != m_configurations.end() ? *previous : configuration);
    }
    m_configurations = std::move(loaded);
    m_configurationsLoaded = true;
}

std::vector<std::shared_ptr<QBMidiConfiguration>> QBMidiController::compatibleConfigurationsForDevice(const QBMidiDevice& device)
{
    std::vector<std::shared_ptr<QBMidiConfiguration>> compatible;
    const std::uint32_t usbID = device.usbID();
    const std::string& name = device.displayName();
    for (const auto& configuration : configurations()) {
        const auto& ids = configuration->usbIDs();
        const auto& names = configuration->endpointNames();
        // A USB ID of 0 means unknown and matches nothing, which leaves the name to decide, and
        // that must be equal in full. Either match is enough, and the result keeps the order of
        // `configurations()`.
        if ((usbID != 0 && std::find(ids.begin(), ids.end(), usbID) != ids.end()) || std::find(names.begin(), names.end(), name) != names.end())
            compatible.push_back(configuration);
    }
    return compatible;
}

std::shared_ptr<QBMidiConfiguration> QBMidiController::preferredConfigurationForDevice(const QBMidiDevice& device)
{
    const auto compatible = compatibleConfigurationsForDevice(device);
    if (compatible.empty()) {
        // A built-in mapping made for no controller in particular serves any controller.
        for (const auto& configuration : configurations())
            if (configuration->isBuiltIn() && configuration->endpointNames().empty() && configuration->usbIDs().empty()) return configuration;
        return nullptr;
    }
    // The stored text may also be the ignored mark. When no compatible mapping has that file, the
    // first compatible one is taken.
    const std::string stored = device.configFile();
    if (!stored.empty())
        for (const auto& configuration : compatible)
            if (configuration->storedConfigFile() == stored) return configuration;
    return compatible.front();
}
