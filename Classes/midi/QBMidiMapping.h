#pragma once
#include "Classes/midi/QBMidiHIDElement.h"
#include "Classes/midi/QBMidiMappingCondition.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Message types of a mapping: the status byte's high nibble less 8 (0 note off, 1 note on,
/// 2 polyphonic aftertouch, 3 control change, 4 program change, 5 channel pressure, 6 pitch
/// bend, 7 system); -1 is unset.
constexpr int kQBMidiMessageTypeUnset = -1;
/// Note off and note on are one control.
constexpr int QBMidiCanonicalMessageType(int type) noexcept { return type == 0 ? 1 : type; }
/// "button" 1, "button-blinking" 2, "control" 3, "rotary" 4, "rotary-64" 5,
/// "rotary-absolute" 6; any other name 0.
int QBMidiControlTypeTagForName(std::string_view name) noexcept;
/// The name of a tag from 1 to 6; empty for any other.
std::string_view QBMidiControlTypeNameForTag(int tag) noexcept;
/// Whether the name is one of the three encoder types.
bool QBMidiIsRotaryControlTypeName(std::string_view name) noexcept;

/// Where a file entry's "hidElementKey" is found: the report descriptors of the device's HID
/// definition (a control looks among the input reports, an output among the output reports)
/// and the device's name for the warning when a key is not there.
struct QBMidiHIDElementLookup {
    const std::vector<platform::Ref<QBMidiHIDReportDescriptor>>* inputs = nullptr;
    const std::vector<platform::Ref<QBMidiHIDReportDescriptor>>* outputs = nullptr;
    std::string deviceName;
};

/// What ties one element of a controller (channel, message type and data byte, or a field of
/// a HID report) to a key path: the control type, the flipped flag, an optional condition over the control model's
/// modifier state, and every key of its file entry it does not know, written back unchanged.
/// A value object: copied, compared and read from and written to a mapping file's entries.
/// Main thread.
class QBMidiMapping {
public:
    /// Hears once of each edit that changes a mapping's entry: its address, key path, control
    /// type or options, or a field of its attached output. The list that holds the mapping
    /// follows edits made anywhere through it.
    class EditObserver {
    public:
        /// Before the outermost edit changes anything (also when it ends up changing nothing).
        virtual void mappingWillEdit(QBMidiMapping&) {}
        virtual void mappingDidEdit(QBMidiMapping& mapping) = 0;

    protected:
        ~EditObserver() = default;
    };

    virtual ~QBMidiMapping() = default;

    /// Not copied with the mapping.
    void setEditObserver(EditObserver* observer) noexcept { m_editObserver = observer; }
    EditObserver* editObserver() const noexcept { return m_editObserver; }

    // The address. A channel is clamped to 0 … 15 (-1 unsets it).
    virtual int midiChannel() const noexcept { return m_midiChannel; }
    virtual void setMidiChannel(int channel);
    virtual int midiData() const noexcept { return m_midiData; }
    virtual void setMidiData(int data);
    /// The type set, else the HID element's.
    virtual int midiMessageType() const noexcept { return m_midiMessageType >= 0 ? m_midiMessageType : hidElementMessageType(); }
    virtual void setMidiMessageType(int type);
    /// The field of a HID report the mapping stands for; null for a MIDI mapping.
    virtual const platform::Ref<QBMidiHIDElement>& hidElement() const noexcept { return m_hidElement; }
    virtual void setHidElement(platform::Ref<QBMidiHIDElement> element);
    bool isHID() const noexcept { return hidElement() != nullptr; }
    /// 0x80 | type << 4 | channel.
    std::uint8_t midiStatus() const noexcept;
    void setMidiStatus(std::uint8_t status);

    /// The explicit control type, else the one the message type implies.
    virtual std::string controlType() const;
    /// Keeps `type` only where it differs from the implied one, so an entry never records that.
    virtual void setControlType(const std::string& type);
    /// The HID element's type; else "button" for notes, "control" for aftertouch, controllers
    /// and pitch bend, else empty.
    virtual std::string intrinsicControlType() const;
    int controlTypeTag() const;
    const std::string& explicitControlType() const noexcept { return m_controlType; }

    virtual const std::string& keyPath() const noexcept { return m_keyPath; }
    virtual void setKeyPath(const std::string& keyPath);
    bool hasActionKey() const noexcept { return m_hasActionKey; }
    /// The first component of the key path; empty without one.
    std::string targetKey() const;
    void setTargetKey(const std::string& target);
    /// The whole key path when it has two components or more; else empty.
    std::string actionKey() const;
    void setActionKey(const std::string& action) { setKeyPath(action); }

    virtual bool isFlipped() const noexcept { return m_flipped; }
    void setFlipped(bool flipped)
    {
        const Edit edit(*this);
        m_flipped = flipped;
    }

    bool isActive() const noexcept { return m_active; }
    virtual void setActive(bool active) { m_active = active; }
    const std::string& condition() const noexcept { return m_condition; }
    void setCondition(const std::string& condition);
    /// The compiled condition; one that does not parse logs "Error: invalid condition '%@': %@"
    /// once and always holds. None without a condition.
    const QBMidiMappingCondition* conditionPredicate() const;
    /// Sets `active` from the condition (only when that changes it); whether it changed.
    bool evaluateConditionWithState(const QBMidiMappingCondition::ModifierState& state);

    const platform::ValueDictionary& undefinedProperties() const noexcept { return m_undefinedProperties; }

    /// The file entry (keys written only where they differ from the defaults).
    virtual platform::ValueDictionary propertyList() const;
    /// Applies an entry key by key; a key the mapping does not know logs
    /// "Warning: setting undefined key "%@" in %@" and is kept. A "hidElementKey" becomes the
    /// element of that key in `lookup`; one that is not there logs
    /// "Warning: unknown HID element '%@' for %@" and stays in the entry.
    virtual void setPropertyList(const platform::ValueDictionary& entry, const QBMidiHIDElementLookup& lookup = {});

    /// The same element: with a HID element an equal one; else channel and data equal, and
    /// the same canonical message type.
    bool matchesChannelMessageTypeData(int channel, int type, int data, const QBMidiHIDElement* element = nullptr) const noexcept;
    bool matchesMapping(const QBMidiMapping& other) const noexcept
    {
        return matchesChannelMessageTypeData(other.midiChannel(), other.midiMessageType(), other.midiData(), other.hidElement().get());
    }

    virtual bool isEqual(const QBMidiMapping& other) const;
    virtual std::size_t hash() const;
    virtual const char* className() const noexcept { return "QBMidiMapping"; }

protected:
    /// The changes of one edit: the observer of the mapping whose entry holds them hears of it
    /// once, when the outermost edit ends, and only when that entry changed.
    class Edit {
    public:
        explicit Edit(QBMidiMapping& mapping);
        ~Edit();
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;

    private:
        QBMidiMapping& m_root;
    };
    /// The mapping whose entry holds this one's: an attached output's control, else itself.
    virtual QBMidiMapping& editRoot() noexcept { return *this; }

    QBMidiMapping() = default;
    QBMidiMapping(int channel, int type, int data, std::string keyPath);
    QBMidiMapping(const QBMidiMapping& other);
    QBMidiMapping& operator=(const QBMidiMapping&) = delete;

    /// Takes one key of an entry; false when the class does not know it.
    virtual bool setEntryValue(const std::string& key, const platform::Value& value);
    /// Called after the address, the key path or the control type changed.
    virtual void addressDidChange() {}
    /// Whether "hidElementKey" names an element of the output reports.
    virtual bool looksUpOutputReports() const noexcept { return false; }
    int hidElementMessageType() const noexcept { return hidElement() ? hidElement()->midiMessageType() : kQBMidiMessageTypeUnset; }
    void storeControlType(const std::string& type);

    std::string m_controlType;
    std::string m_keyPath;
    platform::Ref<QBMidiHIDElement> m_hidElement;
    std::int8_t m_midiChannel = -1;
    std::int8_t m_midiData = -1;
    std::int32_t m_midiMessageType = kQBMidiMessageTypeUnset;
    bool m_flipped = false;
    bool m_hasActionKey = false;
    bool m_active = true;

private:
    EditObserver* m_editObserver = nullptr;
    int m_editDepth = 0;
    std::optional<platform::ValueDictionary> m_entryBeforeEdit;
    platform::ValueDictionary m_undefinedProperties;
    mutable int m_controlTypeTag = 0;
    std::string m_condition;
    mutable std::optional<QBMidiMappingCondition> m_conditionPredicate;
};
