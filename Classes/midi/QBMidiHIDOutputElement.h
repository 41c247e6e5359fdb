#pragma once
#include "Classes/midi/QBMidiHIDElement.h"

#include <functional>

/// A field of a report to the controller (a light, a display segment): a value from 0 to
/// 127 becomes the field's number, written into the report's buffer. Main thread.
class QBMidiHIDOutputElement : public QBMidiHIDElement {
    QB_OBJECT(QBMidiHIDOutputElement)
public:
    using QBMidiHIDElement::QBMidiHIDElement;

    /// The number written when the report's buffer is made.
    std::uint32_t defaultHidValue() const noexcept { return m_defaultHidValue; }
    void setDefaultHidValue(std::uint32_t value) noexcept { m_defaultHidValue = value; }
    /// Replaces the standard conversion of a value to the field's number.
    void setHidValueConversionBlock(std::function<std::uint32_t(double)> block) { m_conversion = std::move(block); }

    /// Converts `midiValue` (0 … 127) and writes the field.
    void setMidiValue(double midiValue);
    /// The standard conversion: scaled to minValue … maxValue, by width and byte order, kept
    /// to numBits bits.
    std::uint32_t hidValueForMidiValue(double midiValue) const;
    /// Writes the field into the report's buffer; nothing when the report has none.
    void setHidValue(std::uint32_t hidValue);
    /// Copies up to numBytes bytes into the field and zeroes the rest of it; only for fields
    /// that start on a byte (others log and change nothing).
    void setData(std::span<const std::uint8_t> bytes);

    platform::Ref<QBMidiHIDOutputElement> apply(const std::function<void(QBMidiHIDOutputElement&)>& configure);

private:
    std::uint32_t m_defaultHidValue = 0;
    std::function<std::uint32_t(double)> m_conversion;
};
