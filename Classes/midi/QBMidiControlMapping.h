#pragma once
#include "Classes/midi/QBMidiMapping.h"
#include "Classes/midi/QBMidiOutputMapping.h"

#include <vector>

class QBMidiHIDOutputElement;
namespace platform {
class Image;
}

/// Which key path of a device's control model an incoming message drives, and how its raw
/// value is read: control type, button mode ("toggle", "hold", "on", "off"), encoder
/// sensitivity and acceleration, pick-up (soft takeover), and whether it answers only while
/// the modifier (shift) is held. It may carry the output of its own light. Also keeps what
/// the event processing needs between messages. Main thread.
class QBMidiControlMapping final : public QBMidiMapping {
public:
    QBMidiControlMapping() = default;
    QBMidiControlMapping(int channel, int type, int data, bool modifier, std::string keyPath)
        : QBMidiMapping(channel, type, data, std::move(keyPath)), m_modifier(modifier) {}
    ~QBMidiControlMapping() override;
    /// A mapping of a field of a HID report.
    QBMidiControlMapping(platform::Ref<QBMidiHIDElement> element, bool modifier, std::string keyPath);
    /// An entry of a mapping file's "controls" (its HID element looked up in `lookup`); learn
    /// detection is off for it.
    static std::shared_ptr<QBMidiControlMapping> fromPropertyList(const platform::ValueDictionary& entry,
                                                                  const QBMidiHIDElementLookup& lookup = {});
    /// A copy with a copy of the output; it starts active.
    std::shared_ptr<QBMidiControlMapping> copy() const;

    /// The same element (for a HID event the very element object) and, unless
    /// `ignoringModifier`, the same modifier state (the shift button's own mapping answers in
    /// both).
    bool matchesChannelMessageTypeDataModifier(int channel, int type, int data, bool modifier, bool ignoringModifier,
                                               const QBMidiHIDElement* element = nullptr) const noexcept;

    bool isButton() const { return controlTypeTag() == 1; }
    bool isRotary() const { const int tag = controlTypeTag(); return tag >= 4 && tag <= 6; }
    bool canSupportPickupMode() const { return controlTypeTag() == 3; }
    bool pickupMode() const { return m_pickupMode && canSupportPickupMode(); }
    void setPickupMode(bool pickupMode)
    {
        const Edit edit(*this);
        m_pickupMode = pickupMode;
    }
    /// A button whose key toggles or holds by itself.
    bool canChangeButtonMode() const;
    bool canBeFlipped() const;
    /// Not for the modifier; for a HID mapping only when its element has a light.
    bool canHaveOutput() const;
    /// The output element of the HID element's key; null for MIDI.
    platform::Ref<QBMidiHIDOutputElement> hidOutputElement() const;
    /// Whether the key path drives a deck's scratching controller.
    bool isUsingScratchingController() const;
    bool isFlipped() const noexcept override;

    /// Empty unless the button mode can be changed.
    std::string buttonMode() const;
    void setButtonMode(const std::string& mode)
    {
        const Edit edit(*this);
        m_buttonMode = mode;
    }
    float rotarySensitivity() const noexcept { return m_rotarySensitivity; }
    /// A sensitivity that is no finite number is refused: the mapping keeps its own.
    void setRotarySensitivity(float percent);
    std::int32_t rotaryAcceleration() const noexcept { return m_rotaryAcceleration; }
    void setRotaryAcceleration(std::int32_t percent)
    {
        const Edit edit(*this);
        m_rotaryAcceleration = percent;
    }
    bool modifier() const noexcept { return m_modifier; }
    void setModifier(bool modifier)
    {
        const Edit edit(*this);
        m_modifier = modifier;
    }

    /// The configuration screen leaves its selection alone when this control is touched while
    /// learning (a controller class sets it, for a control the hand touches all the time such
    /// as a jog wheel's touch). Copied with the mapping; not part of its entry.
    bool suppressAutoSelect() const noexcept { return m_suppressAutoSelect; }
    void setSuppressAutoSelect(bool suppress) noexcept { m_suppressAutoSelect = suppress; }

    const std::shared_ptr<QBMidiOutputMapping>& output() const noexcept { return m_output; }
    void setOutput(std::shared_ptr<QBMidiOutputMapping> output);
    bool hasOutput() const noexcept { return m_output != nullptr; }
    void setHasOutput(bool hasOutput);
    void setActive(bool active) override;

    // Learning the control type from the values a control sends (controllers without an
    // explicit type only).
    void addMidiLearnValue(float value);
    void midiLearnReset();
    void stopMidiLearnDetection();

    // The mapping screens' menus, from the bundle's "MidiMappingMenu.plist": the targets (the
    // decks for "turntable") and each target's actions offered for a control type; the
    // encoder types use the menu of "control".
    /// The menu of `controlType`; none without the resource (read again on the next call).
    static std::optional<platform::ValueDictionary> mappingMenuDefinitionForControlType(const std::string& controlType);
    static platform::ValueArray mappingMenuTargetKeysForControlType(const std::string& controlType);
    /// The actions of `targetKey` as whole key paths (lines beginning with "-" or "#" as they
    /// stand); none when the menu has no list for it.
    static std::optional<platform::ValueArray> mappingMenuKeysForTargetKey(const std::string& targetKey, const std::string& controlType);
    /// "target" or "action": what the menus offer this mapping, and what it has chosen.
    std::optional<platform::ValueArray> availableKeysForIdentifier(const std::string& identifier) const;
    std::string keyForIdentifier(const std::string& identifier) const;
    /// A key path's title ("Play/Pause" for "turntable1.playPause"; "Deck 1" for "turntable1").
    static std::string titleForMidiModelKeyPath(const std::string& keyPath);
    std::string targetTitle() const { return titleForMidiModelKeyPath(targetKey()); }
    std::string actionTitle() const { return titleForMidiModelKeyPath(actionKey()); }
    /// What the name of a control type's picture begins with.
    static constexpr std::string_view kControlTypeIconPrefix = "MidiControlType-";
    /// The picture of the control type a mapping row shows, from the bundle; null when the
    /// type has none.
    platform::Ref<platform::Image> controlTypeIcon() const;
    /// "Note C4", "CC 7", "Pitch", "Aftertouch D2", a HID element's name, with " (SHIFT)" for a
    /// modifier mapping.
    std::string controlDescription() const;
    /// The control type's title, the description, the data byte in hexadecimal, the channel.
    std::string longDescription() const;

    // What event processing keeps between messages.
    std::optional<double> lastModelValue;
    std::optional<double> lastMidiModelValue;
    double lastMidiValue = 64.0;
    std::int32_t rotaryOverflow = 0;

    platform::ValueDictionary propertyList() const override;
    void setPropertyList(const platform::ValueDictionary& entry, const QBMidiHIDElementLookup& lookup = {}) override;
    bool isEqual(const QBMidiMapping& other) const override;
    std::size_t hash() const override;
    const char* className() const noexcept override { return "QBMidiControlMapping"; }

private:
    bool setEntryValue(const std::string& key, const platform::Value& value) override;
    void addressDidChange() override;

    std::shared_ptr<QBMidiOutputMapping> m_output;
    std::string m_buttonMode;
    float m_rotarySensitivity = 100.0f;
    std::int32_t m_rotaryAcceleration = 50;
    bool m_modifier = false;
    bool m_pickupMode = false;
    bool m_suppressAutoSelect = false;
    bool m_midiLearnStopped = false;
    std::vector<float> m_midiLearnRotaryValues;
    std::uint8_t m_midiLearnButtonValue = 255;
};
