#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class DJModel;
class QBMidiHIDDefinition;
class QBMidiConfiguration;
class QBMidiControlMapping;
class QBMidiPacketProcessor;
class QBMidiPacketSender;
class Turntable;

/// One connected controller: its source endpoint, the destination of the same hardware (or
/// none), a name, a USB ID, the mapping that drives it, and the packet processor and packet
/// sender made from that mapping. Each device selects a deck of its own, which its
/// "turntableSelected…" key paths reach. Its settings ("midiConfiguration", "midiClock")
/// follow the hardware across restarts. Main thread; `isEnabled` is safe on any thread.
class QBMidiDevice : public platform::Object {
    QB_OBJECT(QBMidiDevice)
public:
    static inline const platform::Key kTurntableSelected{"turntableSelected"};
    /// Announced when the configuration's processor replaces the last one, or it goes.
    static inline const platform::Key kPacketProcessor{"packetProcessor"};
    static inline const std::string kConfigurationChangedNotification = "QBMIDIDeviceConfigurationChanged";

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
    /// Destroys the processor and sender and makes them again from the configuration.
    void reloadConfiguration();
    QBMidiPacketProcessor* packetProcessor() const noexcept { return m_processor.get(); }
    QBMidiPacketSender* packetSender() const noexcept { return m_sender.get(); }
    /// The HID definition of the configuration's controller model, loaded; null for MIDI only.
    QBMidiHIDDefinition* hidDefinition() const noexcept { return m_hidDefinition.get(); }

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
    DJModel& m_model;
    platform::Ref<platform::MidiEndpoint> m_source;
    platform::Ref<platform::MidiEndpoint> m_destination;
    std::string m_displayName;
    mutable std::uint32_t m_usbID = 0;
    std::shared_ptr<QBMidiConfiguration> m_configuration;
    platform::Ref<QBMidiPacketProcessor> m_processor;
    platform::Ref<QBMidiPacketSender> m_sender;
    platform::Ref<QBMidiHIDDefinition> m_hidDefinition;
    platform::Ref<Turntable> m_turntableSelected;
    std::atomic<bool> m_enabled{true};
    bool m_midiLearn = false;
    MappingActivatedHandler m_mappingActivated;
};
