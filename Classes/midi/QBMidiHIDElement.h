#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QBMidiHIDReportDescriptor;

/// The first bit of a field within its first byte, 0 to 7 (bit 0 the least significant).
struct QBMidiHIDBitIndex {
    std::uint8_t value;
};
/// A field's width in whole bytes.
struct QBMidiHIDByteCount {
    std::uint64_t value;
};

/// One named bit field of a HID report: where it lies (byte, first bit, width), how its
/// number reads (signed, byte order, the range that maps to 0 … 127) and which control type
/// a mapping treats it as. The element's report holds it; the report is not retained.
///
/// Fields are read and written by one convention, so that what an output element writes an
/// input element of the same place reads back: a field within one byte is its bits; a
/// byte-aligned field of several bytes has its first report byte most significant; a field of
/// several bytes that starts inside a byte runs from its first bit upward through the
/// following bytes. The byte-order code then swaps the number's bytes on both sides alike.
/// Main thread.
class QBMidiHIDElement : public platform::Object {
    QB_OBJECT(QBMidiHIDElement)
public:
    /// A 1-bit field (`QBMidiHIDElement`, or `Element` for the input and output kinds).
    template <class Element = QBMidiHIDElement>
    static platform::Ref<Element> elementWithKey(std::string key, std::string name, std::uint64_t byteIndex,
                                                 QBMidiHIDBitIndex bitIndex)
    {
        auto element = platform::make<Element>(std::move(key), std::move(name), byteIndex, 1);
        element->setBitIndex(bitIndex.value);
        return element;
    }
    /// A field of whole bytes from bit 0 of `byteIndex`.
    template <class Element = QBMidiHIDElement>
    static platform::Ref<Element> elementWithKey(std::string key, std::string name, std::uint64_t byteIndex,
                                                 QBMidiHIDByteCount numBytes)
    {
        return platform::make<Element>(std::move(key), std::move(name), byteIndex, numBytes.value * 8);
    }

    QBMidiHIDElement() = default;
    QBMidiHIDElement(std::string key, std::string name, std::uint64_t byteIndex, std::uint64_t numBits);

    const std::string& key() const noexcept { return m_key; }
    const std::string& name() const noexcept { return m_name; }
    std::uint64_t byteIndex() const noexcept { return m_byteIndex; }
    std::uint64_t numBits() const noexcept { return m_numBits; }
    std::uint8_t bitIndex() const noexcept { return m_bitIndex; }
    /// Keeps the low three bits.
    void setBitIndex(std::uint8_t bitIndex) noexcept { m_bitIndex = bitIndex & 7u; }
    /// The bytes the field touches: ((numBits + bitIndex - 1) div 8) + 1.
    std::uint64_t numBytes() const noexcept;

    bool isSigned() const noexcept { return m_isSigned; }
    void setIsSigned(bool isSigned) noexcept { m_isSigned = isSigned; }
    bool flipped() const noexcept { return m_flipped; }
    void setFlipped(bool flipped) noexcept { m_flipped = flipped; }
    bool ignoreForMidiLearn() const noexcept { return m_ignoreForMidiLearn; }
    void setIgnoreForMidiLearn(bool ignore) noexcept { m_ignoreForMidiLearn = ignore; }
    /// 1 or 2 select the conversions of multi-byte fields; 2 when made.
    std::int64_t byteOrder() const noexcept { return m_byteOrder; }
    void setByteOrder(std::int64_t byteOrder) noexcept { m_byteOrder = byteOrder; }

    /// The numbers that map to 0 and to 127; a maximum of 0 stands for 2^numBits - 1. A
    /// negative bound makes the field signed.
    std::int64_t minValue() const noexcept { return m_minValue; }
    void setMinValue(std::int64_t value) noexcept;
    std::int64_t maxValue() const noexcept;
    void setMaxValue(std::int64_t value) noexcept;

    /// "button" for one bit, "control" for more, none for no bits.
    std::optional<std::string> intrinsicControlType() const;
    /// The stored type when there is one, else the intrinsic one.
    std::optional<std::string> controlType() const;
    /// Stores nothing for the intrinsic type.
    void setControlType(std::optional<std::string> type);
    int controlTypeTag() const noexcept;
    /// -1 for no type, 1 (note on) for the button types, 3 (control change) for the others.
    int midiMessageType() const noexcept;

    platform::Ref<QBMidiHIDReportDescriptor> reportDescriptor() const;
    /// Set by the report that takes the element.
    void setReportDescriptor(QBMidiHIDReportDescriptor* descriptor);
    /// Whether the field ends at or beyond the report's size.
    bool isOutOfBounds() const;
    /// Whether the bit ranges meet; never for an equal element or one in the report ID byte.
    bool overlapsElement(const QBMidiHIDElement& other) const;

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    std::string description() const override;

protected:
    /// The field's number in `report`, or none when the report is too short to hold it or the
    /// field is wider than 32 bits.
    std::optional<std::uint32_t> readField(std::span<const std::uint8_t> report) const;
    /// Writes the low numBits of `raw` into the field; the other bits stay.
    void writeField(std::vector<std::uint8_t>& report, std::uint32_t raw) const;
    /// The byte-order rule for the field's width, the same both ways.
    std::uint32_t orderedForWidth(std::uint32_t value) const noexcept;
    /// maxValue - minValue, as the conversions scale by.
    double range() const noexcept;

private:
    std::uint8_t m_bitIndex = 0;
    bool m_isSigned = false;
    bool m_flipped = false;
    bool m_ignoreForMidiLearn = false;
    platform::Weak<QBMidiHIDReportDescriptor> m_reportDescriptor;
    std::string m_key;
    std::string m_name;
    std::uint64_t m_byteIndex = 0;
    std::uint64_t m_numBits = 0;
    std::int64_t m_byteOrder = 2;
    std::int64_t m_minValue = 0;
    std::int64_t m_maxValue = 0;
    std::optional<std::string> m_controlType;
};
