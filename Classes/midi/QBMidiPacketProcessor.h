#pragma once
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/midi/QBMidiAbstractPacketHandler.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiEvent.h"
#include "Classes/midi/QBMidiInputParser.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <functional>
#include <map>
#include <set>
#include <variant>
#include <vector>

class DJModel;
class QBMidiModel;
class QBMidiPacketSender;

/// A device's input: on the read thread it parses each packet of the device's source into
/// events and posts each to the main queue; there it finds the control mappings that answer
/// an event, turns its raw value into a control value (buttons, encoders and their
/// sensitivity, button modes, pick-up) and sets it on the device's control model. Controller
/// classes derive from it and override `processEvent` and `processMidiModelValue`. Main
/// thread, apart from the read thread's `midiEndpointReceived`.
class QBMidiPacketProcessor : public QBMidiAbstractPacketHandler,
                              public platform::MidiEndpointReceiver,
                              private QBMidiMapping::EditObserver {
    QB_OBJECT(QBMidiPacketProcessor)
public:
    /// Announced when the list `controlMappings` reads changes: learning on or off, a save or
    /// revert, a mapping inserted or removed (at its index); reads the number of mappings.
    static inline const platform::Key kControlMappings{"controlMappings"};
    /// Announced once for each edit of a mapping of that list (its key path, type, options or
    /// light), wherever it is made, after the edit; reads whether the working copy differs
    /// from the saved mappings.
    static inline const platform::Key kIsEdited{"isEdited"};
    /// What a mapping makes of an event: a number, or for a jog key a scratch event.
    using Value = std::variant<double, QBScratchingEvent>;
    /// Makes the control model of a processor; the program's own makes a `QBMidiModel`.
    using ModelFactory = std::function<platform::Ref<QBMidiModel>(DJModel& model, const platform::ValueDictionary& userInfo)>;

    /// Builds one control mapping per entry; reads the 14-bit settings of `userInfo`.
    QBMidiPacketProcessor(const platform::ValueArray& controls, const platform::ValueArray& disregardedControls,
                          const platform::ValueDictionary& userInfo, QBMidiDevice& device);
    ~QBMidiPacketProcessor() override;

    /// Replaces how control models are made (a harness records what is set); null restores it.
    static void setModelFactory(ModelFactory factory);

    /// Starts taking the source's packets, then arranges the set-up.
    void start() override;
    void destroy() override;

    QBMidiModel& model() const noexcept { return *m_model; }
    QBMidiPacketSender* packetSender() const;
    /// The working copy while the device learns, else the saved mappings.
    const std::vector<std::shared_ptr<QBMidiControlMapping>>& controlMappings() const noexcept
    {
        return m_learnedMappings ? *m_learnedMappings : m_controlMappings;
    }
    /// Stores the saved mappings and starts the working copy again.
    void setControlMappings(std::vector<std::shared_ptr<QBMidiControlMapping>> mappings);

    // Learning. While the device learns, events no mapping answers make new mappings in a
    // working copy of the list, which is saved or reverted as a whole.
    /// Makes or drops the working copy as the device's `midiLearn` says.
    void midiLearnUpdate();
    /// Whether the working copy differs from the saved mappings.
    bool isEdited() const;
    /// The working copy becomes the saved list; nothing unless learning and edited.
    void midiLearnSave();
    void midiLearnRevert();
    /// Inserts a mapping into the working copy; one without a target takes the last one's.
    void insertControlMapping(std::shared_ptr<QBMidiControlMapping> mapping, std::size_t index);
    void removeControlMappingAtIndex(std::size_t index);
    /// Program changes, channel pressure, system messages and the file's disregarded controls.
    bool midiLearnIgnoreEvent(const QBMidiEvent& event) const;
    const platform::ValueArray& disregardedControls() const noexcept { return m_disregardedControls; }
    /// The entries of the control mappings.
    platform::ValueArray propertyList() const;
    /// The outputs attached to the control mappings.
    std::vector<std::shared_ptr<QBMidiOutputMapping>> controlOutputMappings() const;
    bool hasScratchingMappings() const;

    /// Handles one event on the main thread; whether a mapping with a key took it.
    virtual bool processEvent(const QBMidiEvent& event);
    /// The mappings that answer `event` with the modifier held or not, in list order.
    std::vector<QBMidiControlMapping*> midiMappingsForEvent(const QBMidiEvent& event, bool modifier);
    /// The value `mapping` (null: the jog mapping the file's user info implies) makes of
    /// `event` for `keyPath`; the turns of an absolute encoder go to `rotaryOverflow`.
    Value midiModelValueForEvent(const QBMidiEvent& event, const std::string& keyPath, QBMidiControlMapping* mapping,
                                 std::int32_t* rotaryOverflow = nullptr);
    /// Applies a value: button mode, pick-up, then the set on the control model.
    virtual void processMidiModelValue(const Value& value, QBMidiControlMapping& mapping);
    /// The next event of `mapping` only records its raw value.
    void ignoreNextEventForMapping(QBMidiControlMapping* mapping);

    /// Sets a control value: "turntableSelected…" paths on the device's selected deck,
    /// "modifierState.modifierN" on the modifier state, the rest on the control model.
    void setControlValue(double value, const std::string& keyPath);
    /// A shared-model value as the sender reads it (the selected deck for "turntableSelected…").
    platform::Value modelValueForKeyPath(const std::string& keyPath) const;
    /// Re-evaluates every mapping's condition against the modifier state.
    void modifierStateDidChange();

    /// Read thread: parses the packets and posts their events.
    void midiEndpointReceived(platform::MidiEndpoint& source, std::span<const platform::MidiPacketView> packets) override;
    /// The parser (read thread only once started).
    QBMidiInputParser& parser() noexcept { return m_parser; }

protected:
    void didPerformSetupChanged() override;

private:
    bool applyButtonMode(double value, QBMidiControlMapping& mapping, const std::string& keyPath);
    bool pickupBlocks(double value, QBMidiControlMapping& mapping, const std::string& keyPath);
    double absoluteValueForRotaryStep(double step, QBMidiControlMapping& mapping, const std::string& keyPath);
    std::string resolvedKeyPath(const std::string& keyPath) const;

    /// Keeps where the mapping's light is before an edit, so the edit can leave it dark.
    void mappingWillEdit(QBMidiMapping& mapping) override;
    void mappingDidEdit(QBMidiMapping& mapping) override;
    /// Hears the edits of the mappings `controlMappings` reads, and of no others.
    void observeMappingEdits();
    void learnFromEvent(const QBMidiEvent& event, const std::vector<QBMidiControlMapping*>& matches, bool modifier);
    void controlMappingsDidChange();

    std::vector<std::shared_ptr<QBMidiControlMapping>> m_controlMappings;
    std::optional<std::vector<std::shared_ptr<QBMidiControlMapping>>> m_learnedMappings;
    platform::ValueArray m_disregardedControls;
    std::vector<std::shared_ptr<QBMidiControlMapping>> m_editObservedMappings;
    std::shared_ptr<QBMidiOutputMapping> m_lightBeforeEdit;
    std::vector<QBMidiControlMapping*> m_currentMappingsWithModifier;
    std::set<QBMidiControlMapping*> m_ignoreNextEventForMappings;
    std::map<std::string, std::shared_ptr<QBMidiControlMapping>, std::less<>> m_oldScratchingMappings;
    platform::ValueDictionary m_userInfo;
    platform::Ref<QBMidiModel> m_model;
    QBMidiInputParser m_parser;
    platform::Ref<platform::MidiEndpoint> m_source;
    std::vector<platform::NotificationCenter::Token> m_notifications;
};
