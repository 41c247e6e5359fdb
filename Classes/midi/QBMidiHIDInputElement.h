#pragma once
#include "Classes/midi/QBMidiHIDElement.h"
#include "Classes/midi/QBMidiHIDOutputElement.h"

#include <functional>

/// A field of a report from the controller, read as a value from 0 to 127 like a MIDI
/// controller: a change of the field reports the new value once, a field that did not change
/// reports nothing, and while its enabler's field is 0 it reports nothing at all. Main thread.
class QBMidiHIDInputElement : public QBMidiHIDElement {
    QB_OBJECT(QBMidiHIDInputElement)
public:
    using QBMidiHIDElement::QBMidiHIDElement;
    ~QBMidiHIDInputElement() override;

    std::uint32_t lastHidValue() const noexcept { return m_lastHidValue; }
    const std::optional<double>& lastMidiValue() const noexcept { return m_lastMidiValue; }

    /// The output element of the same key (the control's light).
    const platform::Ref<QBMidiHIDOutputElement>& outputElement() const noexcept { return m_outputElement; }
    void setOutputElement(platform::Ref<QBMidiHIDOutputElement> element);
    const platform::Ref<QBMidiHIDInputElement>& enablerElement() const noexcept { return m_enablerElement; }
    /// Keeps the enabler and marks it ignored by MIDI learn.
    void setEnablerElement(platform::Ref<QBMidiHIDInputElement> enabler);
    /// Replaces the standard conversion of a field to a value.
    void setMidiValueConversionBlock(std::function<double(std::uint32_t)> block) { m_conversion = std::move(block); }

    /// The field's number, or none for a report too short to hold the field.
    std::optional<std::uint32_t> hidValueForHidReport(std::span<const std::uint8_t> report) const;
    /// The new value when the field changed and counts; none otherwise (a short report too).
    std::optional<double> midiValueForHidReport(std::span<const std::uint8_t> report);
    /// The standard conversion: the number by width, signedness and byte order, scaled from
    /// minValue … maxValue to 0 … 127.
    double midiValueForHidValue(std::uint32_t hidValue) const;

    /// Calls `configure` with the element; gives the element, for definitions written as one
    /// expression.
    platform::Ref<QBMidiHIDInputElement> apply(const std::function<void(QBMidiHIDInputElement&)>& configure);

private:
    std::uint32_t m_lastHidValue = 0;
    std::optional<double> m_lastMidiValue;
    platform::Ref<QBMidiHIDOutputElement> m_outputElement;
    platform::Ref<QBMidiHIDInputElement> m_enablerElement;
    std::function<double(std::uint32_t)> m_conversion;
};
