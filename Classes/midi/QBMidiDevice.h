#pragma once
#include "Classes/midi/QBMidiMapping.h"
#include "Platform/Foundation/Object.h"
#include "Platform/MIDI/HidBackend.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class DJModel;
class QBMidiHIDDefinition;
class QBMidiMenuController;
class QBMidiConfiguration;
class QBMidiControlMapping;
class QBMidiPacketProcessor;
class QBMidiPacketSender;
class Turntable;
namespace platform {
class HidConnection;
}

/// One connected controller: its source endpoint, the destination of the same hardware (or
/// none), a name, a USB ID, the mapping that drives it, and the packet processor and packet
/// sender made from that mapping. Each device selects a deck of its own, which its
/// "turntableSelected…" key paths reach. Its settings ("midiConfiguration", "midiClock")
/// follow the hardware across restarts. A controller whose mapping names a HID definition also
/// talks over the HID interface the definition claims: its input reports become events of
/// the definition's elements, and its lights go out as output reports. Main thread;
/// `isEnabled` is safe on any thread.
class QBMidiDevice : public platform::Object {
    QB_OBJECT(QBMidiDevice)
public:
    static inline const platform::Key kTurntableSelected{"turntableSelected"};
    /// Announced when the configuration's processor replaces the last one, or it goes.
    static inline const platform::Key kPacketProcessor{"packetProcessor"};
    static inline const std::string kConfigurationChangedNotification = "QBMIDIDeviceConfigurationChanged";
    /// Posted (on the next turn) when a device's first mapping names a logo image that exists;
    /// its object is the image.
    static inline const std::string kRunLogoAnimationNotification = "DJRunLogoAnimation";

    /// A device over the endpoints acting on `model`, which must outlive it; enabled.
    QBMidiDevice(platform::Ref<platform::MidiEndpoint> source, platform::Ref<platform::MidiEndpoint> destination, DJModel& model);
    ~QBMidiDevice() override;

    DJModel& djModel() const noexcept { return m_model; }
    const platform::Ref<platform::MidiEndpoint>& sourceEndpoint() const noexcept { return m_source; }
    const platform::Ref<platform::MidiEndpoint>& destinationEndpoint() const noexcept { return m_destination; }
    bool hasOutput() const noexcept { return m_destination != nullptr; }

    /// The name given, else the source's display name.
    const std::string& displayName() const;
    void setDisplayName(std::string name) { m_displayName = std::move(name); }
    /// Vendor ID in the upper 16 bits, product ID in the lower; from the source while unset.
    std::uint32_t usbID() const;
    void setUSBID(std::uint32_t usbID) { m_usbID = usbID; }

    const std::shared_ptr<QBMidiConfiguration>& configuration() const noexcept { return m_configuration; }
    /// The address of the controller's support page that its mapping names; empty without one.
    std::string supportWebsite() const;
    /// Keeps a configuration that differs from the current one, builds the processor and
    /// sender from it, records the choice and posts the configuration-changed notification.
    void setConfiguration(std::shared_ptr<QBMidiConfiguration> configuration);
    /// Destroys the processor and sender and makes them again from the configuration, with its
    /// HID definition and menu controller where it names registered ones.
    void reloadConfiguration();
    QBMidiPacketProcessor* packetProcessor() const noexcept { return m_processor.get(); }
    QBMidiPacketSender* packetSender() const noexcept { return m_sender.get(); }
    /// The HID definition of the configuration's controller model, loaded; null for MIDI only.
    QBMidiHIDDefinition* hidDefinition() const noexcept { return m_hidDefinition.get(); }
    /// The menu controller of the configuration's controller model; null when it names none.
    QBMidiMenuController* menuController() const noexcept { return m_menuController.get(); }
    /// Where the mappings' "hidElementKey"s are found: the definition's reports (none without one).
    QBMidiHIDElementLookup hidElementLookup() const;

    // The HID interface, open while the definition claims one that is plugged in.
    /// Opens the first HID interface the definition claims when none is open; whether one is
    /// open now. Made again after a set-up change, as the interface may have come back.
    bool openHIDDevice();
    /// Closes the HID interface; the definition stays.
    void closeHIDDevice();
    bool isHIDOpen() const noexcept;
    /// The open interface; null when none is.
    const platform::HidDeviceInfo* hidDeviceInfo() const noexcept;
    /// Copies the last input report into `buffer`: its length (cut to the buffer), or -1 when
    /// no interface is open or nothing came yet.
    int readHIDData(std::span<std::uint8_t> buffer) const;
    /// Queues an output report (report ID first) for the interface; priority above 0 goes
    /// ahead of the others. False when no interface is open or it cannot take the report.
    bool writeHIDData(std::span<const std::uint8_t> data) { return writeHIDData(data, 0); }
    bool writeHIDData(std::span<const std::uint8_t> data, int priority);
    /// Drops the output reports not sent yet.
    void purgeHIDDataWriteQueue();
    /// Waits (at most a second) until the queued output reports went out; whether they did.
    bool waitForHIDDataWriteQueue();
    /// A flag a controller class may keep; nothing reads it.
    bool hidActive() const noexcept { return m_hidActive; }
    void setHidActive(bool active) noexcept { m_hidActive = active; }
    /// Turns an input report into events of the definition's elements and processes them.
    void hidReportReceived(std::span<const std::uint8_t> report, double time);

    Turntable* turntableSelected() const noexcept { return m_turntableSelected.get(); }
    /// `keyPath` with a leading "turntableSelected" replaced by the selected deck's
    /// "turntableN" (deck 1 while none is selected); any other path as it is.
    std::string keyPathForSelectedTurntable(const std::string& keyPath) const;
    void setTurntableSelected(platform::Ref<Turntable> deck);

    bool isEnabled() const noexcept { return m_enabled.load(std::memory_order_acquire); }
    void setEnabled(bool enabled) noexcept { m_enabled.store(enabled, std::memory_order_release); }
    bool midiLearn() const noexcept { return m_midiLearn; }
    /// Learning on makes the processor work on a copy of its mappings; off drops what was not saved.
    void setMidiLearn(bool learn);
    /// Whether learned changes wait to be saved.
    bool isEdited() const;
    /// Keeps the learned mappings: a user file is written in place; a built-in one is never
    /// written, a user copy of it is written to Documents (named for this device, so that the
    /// next start finds it) and chosen. Whether the mappings were written: when not, the
    /// failure is logged and the mapping chosen before stays chosen.
    bool midiLearnSave();
    void midiLearnRevert();
    /// Told which mapping the controller's last touch reached while learning.
    using MappingActivatedHandler = std::function<void(QBMidiControlMapping&)>;
    const MappingActivatedHandler& mappingActivatedHandler() const noexcept { return m_mappingActivated; }
    void setMappingActivatedHandler(MappingActivatedHandler handler) { m_mappingActivated = std::move(handler); }
    /// Enabled, with at least one control mapping.
    bool isActive() const;

    /// The path of the mapping file chosen for the device, "ignored", or empty.
    std::string configFile() const;
    bool isIgnored() const { return configFile() == "ignored"; }
    void setIgnored(bool ignored);
    /// The newer built-in mapping last offered for the device (its "uuid" and "version" in
    /// the device setting "midiConfiguration.latest"); empty and -1 when none was.
    std::string latestConfigurationUUID() const;
    std::int64_t latestConfigurationVersion() const;
    /// Records `configuration` as offered.
    void setLatestConfiguration(const QBMidiConfiguration& configuration);
    /// Whether the device takes the beat clock ("midiClock" is 1).
    bool midiClock() const;
    void setMidiClock(bool midiClock);

    /// Tears the processor and sender down; the device does nothing more.
    void destroy();

private:
    /// Posts the logo animation for the mapping's logo image, when it names one that exists.
    void runLogoAnimation() const;

    DJModel& m_model;
    platform::Ref<platform::MidiEndpoint> m_source;
    platform::Ref<platform::MidiEndpoint> m_destination;
    std::string m_displayName;
    mutable std::uint32_t m_usbID = 0;
    std::shared_ptr<QBMidiConfiguration> m_configuration;
    platform::Ref<QBMidiPacketProcessor> m_processor;
    platform::Ref<QBMidiPacketSender> m_sender;
    platform::Ref<QBMidiHIDDefinition> m_hidDefinition;
    platform::Ref<QBMidiMenuController> m_menuController;
    std::unique_ptr<platform::HidConnection> m_hid;
    std::vector<std::uint8_t> m_lastHidReport;
    bool m_hasHidReport = false;
    bool m_hidActive = false;
    platform::Ref<Turntable> m_turntableSelected;
    std::atomic<bool> m_enabled{true};
    bool m_midiLearn = false;
    MappingActivatedHandler m_mappingActivated;
};
