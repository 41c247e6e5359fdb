#pragma once
#include "Classes/midi/QBMidiAbstractPacketHandler.h"
#include "Classes/midi/QBMidiMappingCondition.h"
#include "Classes/midi/QBMidiOutputMapping.h"
#include "Classes/midi/QBMidiUserDefaultOverrides.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class QBMidiPacketProcessor;
class QBMidiSysexSendRequest;

/// A device's output: makes the controller's lights and displays follow the shared model. It
/// observes the key path of every output mapping (once per path) from set-up to tear-down
/// and sends each change as on/off or as a value scaled between the output's minimum and
/// maximum; "button-blinking" outputs blink every 0.25 s, and a play, cue or loop light gets
/// a blinking twin that blinks while its track nears its end, its cue can be set or a loop is
/// being set. Also the raw sending operations controller classes use. A device without a
/// destination never observes or sends; a disabled one sends nothing. Main thread.
class QBMidiPacketSender : public QBMidiAbstractPacketHandler {
    QB_OBJECT(QBMidiPacketSender)
public:
    static constexpr platform::Duration kBlinkInterval = std::chrono::milliseconds(250);
    /// The most bytes a packet list holds.
    static constexpr std::size_t kMaximumPacketListBytes = 272;

    /// The stand-alone outputs of the mapping file's "outputs"; selects the shared model's
    /// first deck for the device when it has none.
    QBMidiPacketSender(const platform::ValueArray& outputs, QBMidiDevice& device);
    ~QBMidiPacketSender() override;

    /// Takes the learn snapshot when the device learns already, then arranges the set-up.
    void start() override;
    void destroy() override;
    /// Observes the outputs' key paths and puts the class's setting overrides into effect.
    void performSetup() override;
    /// Stops observing; the settings the overrides replaced come back.
    void performTeardown() override;
    /// The settings (key to value) a controller class wants while it drives its controller;
    /// none in the base.
    virtual platform::ValueDictionary userDefaultOverrides() const { return {}; }

    QBMidiPacketProcessor* packetProcessor() const;
    const std::vector<std::shared_ptr<QBMidiOutputMapping>>& standaloneOutputMappings() const noexcept { return m_outputMappings; }
    /// The stand-alone outputs' entries.
    platform::ValueArray propertyList() const;
    void setPropertyList(const platform::ValueArray& outputs);
    /// Every output: the stand-alone ones, the control mappings' lights, the blinking twins.
    const std::vector<std::shared_ptr<QBMidiOutputMapping>>& outputMappings();

    void startObserving();
    void stopObserving();
    /// Re-reads the list and its observations (after the mappings changed). While the device
    /// learns, only the observations the change concerns move: a key path no longer used is
    /// dropped, a new one observed, and only outputs new to the list (or on a new key path)
    /// show their value. An output that left the list, with no equal one in it, hands its
    /// blinking on or goes dark when nothing else drives its address. An `edited` output of
    /// the list shows its value again; when the edit moved it from the address of `before`
    /// (the light as it was), that address shows what another output there says, or goes dark.
    void updateObserving(const QBMidiOutputMapping* edited = nullptr, QBMidiOutputMapping* before = nullptr);
    /// Takes or drops the learn snapshot as the device's `midiLearn` says: while it stands,
    /// edits of the working copy move the observations, and when learning ends the saved
    /// mappings' lights are put back.
    void midiLearnUpdate();
    /// The key paths observed while the device learns; none otherwise.
    const std::optional<std::set<std::string>>& learnSnapshot() const noexcept { return m_learnSnapshot; }
    /// An active output shows its model value; an inactive one with a condition goes dark.
    void updateMappingForActiveState(QBMidiOutputMapping& output);
    /// Evaluates the conditions of the outputs that have their own and updates the outputs
    /// switched, with the lights whose controls' conditions switched them.
    void modifierStateDidChange(const QBMidiMappingCondition::ModifierState& state, std::vector<QBMidiOutputMapping*> switched);
    /// The device selected another deck: its "turntableSelected…" outputs follow it.
    void turntableSelectedDidChange();

    // From model value to the controller.
    virtual void sendModelValue(float modelValue, QBMidiOutputMapping* output);
    void sendCurrentValueForMapping(QBMidiOutputMapping* output);
    void sendMidiValueConsideringBlinking(float midiValue, QBMidiOutputMapping* output);
    virtual void sendMidiValue(float midiValue, QBMidiOutputMapping* output);
    /// A HID output's light: its field of the output report is set and the report queued.
    void sendHidValue(float midiValue, QBMidiOutputMapping& output);
    void sendBlinkingOn(bool on, QBMidiOutputMapping* output);
    bool isBlinkingPaused() const noexcept { return m_blinkingPaused; }
    void setBlinkingPaused(bool paused) { m_blinkingPaused = paused; }
    bool isBlinking(const QBMidiOutputMapping* output) const;

    // Raw sends; each checks that the device is enabled.
    virtual void sendValue(std::uint8_t value, std::uint8_t channel, int messageType, std::uint8_t data);
    void sendOn(bool on, std::uint8_t channel, int messageType, std::uint8_t data) { sendValue(on ? 127 : 0, channel, messageType, data); }
    void sendMidiNote(std::uint8_t note, bool on) { sendOn(on, 0, 1, note); }
    void sendHighResValue(std::uint16_t value, std::uint8_t channel, int messageType, std::uint8_t data, int highResOffset = 32);
    /// One packet stamped now; nothing for no bytes or more than a packet list holds.
    void sendMidiPacket(std::span<const std::uint8_t> bytes);
    void sendSysex(std::span<const std::uint8_t> bytes) { sendMidiPacket(bytes); }
    /// Sends a long SysEx message in pieces to the device's destination; whether it started.
    bool sendSysexAsynchronously(QBMidiSysexSendRequest& request);

private:
    void observeKeyPath(const std::string& keyPath);
    void observeAllKeyPaths();
    /// Moves the observations to the key paths of the current list; gives those that are new.
    std::set<std::string> moveSnapshotObservations();
    void retireOutputs(const std::vector<std::shared_ptr<QBMidiOutputMapping>>& previous);
    /// The address `left` drove shows the value of the first other active output there that is
    /// not a blinking one (when it has a key path), else goes dark.
    void restoreAddressLeftBy(QBMidiOutputMapping& left);
    void modelValueChanged(const std::string& keyPath, const platform::Change& change);
    void blinkTick();
    std::string resolvedKeyPath(const std::string& keyPath) const;
    platform::Value modelValueForKeyPath(const std::string& keyPath) const;

    std::vector<std::shared_ptr<QBMidiOutputMapping>> m_outputMappings;
    std::vector<std::shared_ptr<QBMidiOutputMapping>> m_combinedOutputMappings;
    bool m_combinedValid = false;
    bool m_observing = false;
    std::map<std::string, platform::Observation> m_observations;
    std::optional<std::set<std::string>> m_learnSnapshot;
    std::shared_ptr<platform::Timer> m_blinkingTimer;
    std::uint32_t m_blinkingIndex = 0;
    std::vector<QBMidiOutputMapping*> m_blinkingMappings;
    bool m_blinkingPaused = false;
    QBMidiUserDefaultOverrides::Lease m_overrides;
};
