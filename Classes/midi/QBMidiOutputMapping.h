#pragma once
#include "Classes/midi/QBMidiMapping.h"
#include <algorithm>

class QBMidiControlMapping;

/// Which key path of the shared model lights an LED or drives a display, and how its value
/// becomes a MIDI value: on/off between `midiMinValue` and `midiMaxValue`, or, when it
/// blends (control type "control"), scaled between them; optionally as a 14-bit pair. An
/// output hangs off a control mapping (the light of that button) or stands alone; an
/// attached one follows its control's address and takes its key path from the control's
/// metadata, while whatever is set explicitly overrides that. Main thread.
class QBMidiOutputMapping final : public QBMidiMapping {
public:
    QBMidiOutputMapping() = default;
    QBMidiOutputMapping(int channel, int type, int data, std::string keyPath) : QBMidiMapping(channel, type, data, std::move(keyPath)) {}
    /// An entry of a mapping file's "outputs" (or a control's "output"); its HID element is
    /// looked up among `lookup`'s output reports.
    static std::shared_ptr<QBMidiOutputMapping> fromPropertyList(const platform::ValueDictionary& entry,
                                                                 const QBMidiHIDElementLookup& lookup = {});
    /// A copy without a control that keeps the derived fields.
    std::shared_ptr<QBMidiOutputMapping> copy() const;

    // Explicit value where one is set, else what follows from the control. Setting the derived
    // value clears the explicit one, so the output keeps following its control.
    int midiChannel() const noexcept override { return m_midiChannel >= 0 ? m_midiChannel : m_outputMidiChannel; }
    void setMidiChannel(int channel) override;
    int midiData() const noexcept override { return m_midiData >= 0 ? m_midiData : m_outputMidiData; }
    void setMidiData(int data) override;
    int midiMessageType() const noexcept override
    {
        if (m_midiMessageType >= 0) return m_midiMessageType;
        return m_outputMidiMessageType >= 0 ? m_outputMidiMessageType : hidElementMessageType();
    }
    void setMidiMessageType(int type) override;
    /// The light's field: the one set, else the output element of the control's HID element.
    const platform::Ref<QBMidiHIDElement>& hidElement() const noexcept override { return m_hidElement ? m_hidElement : m_outputHidElement; }
    void setHidElement(platform::Ref<QBMidiHIDElement> element) override;
    const std::string& keyPath() const noexcept override { return m_keyPath.empty() ? m_outputKeyPath : m_keyPath; }

    /// The explicit control type, else the HID element's; a MIDI output implies none.
    std::string controlType() const override;
    void setControlType(const std::string& type) override;
    std::string intrinsicControlType() const override { return {}; }

    QBMidiControlMapping* control() const noexcept { return m_control; }
    /// The control's; re-derives from it.
    void setControl(QBMidiControlMapping* control);
    /// Takes the channel, type, data byte and key path the control implies where none is set.
    void updatePropertiesFromControl();

    /// Whether the output sends a scaled value ("control") instead of on/off.
    bool blend() const { return controlType() == "control"; }
    void setBlend(bool blend);
    bool canBlend() const;
    bool modelFlipped() const noexcept { return m_modelFlipped; }
    int midiMinValue() const noexcept { return m_midiMinValue; }
    int midiMaxValue() const noexcept { return m_midiMaxValue; }
    /// A value outside 0 … 127 is replaced by 0 for the minimum and 127 for the maximum.
    void setMidiMinValue(int value)
    {
        const Edit edit(*this);
        m_midiMinValue = static_cast<std::int8_t>(value >= 0 && value <= 127 ? value : 0);
    }
    void setMidiMaxValue(int value)
    {
        const Edit edit(*this);
        m_midiMaxValue = static_cast<std::int8_t>(value >= 0 && value <= 127 ? value : 127);
    }
    bool isHighRes() const noexcept { return m_highRes; }
    void setHighRes(bool highRes)
    {
        const Edit edit(*this);
        m_highRes = highRes;
    }
    int highResOffset() const noexcept { return m_highResOffset; }
    void setHighResOffset(int offset)
    {
        const Edit edit(*this);
        m_highResOffset = static_cast<std::int8_t>(std::clamp(offset, 0, 127));
    }

    platform::ValueDictionary propertyList() const override;
    bool isEqual(const QBMidiMapping& other) const override;
    std::size_t hash() const override;
    const char* className() const noexcept override { return "QBMidiOutputMapping"; }

private:
    bool setEntryValue(const std::string& key, const platform::Value& value) override;
    bool looksUpOutputReports() const noexcept override { return true; }
    QBMidiMapping& editRoot() noexcept override;

    QBMidiControlMapping* m_control = nullptr;
    std::int8_t m_midiMinValue = 0;
    std::int8_t m_midiMaxValue = 127;
    bool m_modelFlipped = false;
    std::string m_outputKeyPath;
    platform::Ref<QBMidiHIDElement> m_outputHidElement;
    std::int8_t m_outputMidiChannel = -1;
    std::int8_t m_outputMidiData = -1;
    std::int32_t m_outputMidiMessageType = kQBMidiMessageTypeUnset;
    bool m_highRes = false;
    std::int8_t m_highResOffset = 32;
};
