/*
 * Places one numbered bit field within a HID report's bytes and moves its number in and out.
 * readField and writeField follow one placement rule from opposite sides, so a change to either
 * needs the matching change in the other. orderedForWidth and range are the shared steps of the
 * input and output conversions built on top. Placement depends on the first byte, first bit and
 * width; the report itself is reached through a weak reference, here for bounds checks and
 * equality.
 */
#include "Classes/midi/QBMidiHIDElement.h"

#include "Classes/midi/QBMidiHIDReportDescriptor.h"
#include "Classes/midi/QBMidiMapping.h"
#include "Platform/Foundation/Log.h"

#include <functional>

const platform::ClassInfo& QBMidiHIDElement::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<QBMidiHIDElement>("QBMidiHIDElement", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiHIDElement);

namespace {
// Fields wider than this read and write as 0.
constexpr std::uint64_t kWidestField = 32;

std::uint32_t swapped16(std::uint32_t value) noexcept
{
    return ((value & 0xFFu) << 8) | ((value >> 8) & 0xFFu);
}

std::uint32_t swapped32(std::uint32_t value) noexcept
{
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}
}  // namespace

QBMidiHIDElement::QBMidiHIDElement(std::string key, std::string name, std::uint64_t byteIndex, std::uint64_t numBits)
    : m_key(std::move(key)), m_name(std::move(name)), m_byteIndex(byteIndex), m_numBits(numBits)
{
}

// Ten bits from bit 3 give (10 + 3 - 1) / 8 + 1 = 2 bytes.
std::uint64_t QBMidiHIDElement::numBytes() const noexcept
{
    // Signed, so that a field of no bits touches its one byte instead of wrapping round.
    const auto bits = static_cast<std::int64_t>(m_numBits) + m_bitIndex - 1;
    return static_cast<std::uint64_t>(bits / 8 + 1);
}

void QBMidiHIDElement::setMinValue(std::int64_t value) noexcept
{
    m_minValue = value;
    // A later bound of zero or more does not clear the flag; setIsSigned does.
    if (value < 0) m_isSigned = true;
}

std::int64_t QBMidiHIDElement::maxValue() const noexcept
{
    if (m_maxValue != 0) return m_maxValue;
    // From 63 bits on, the shift and subtraction below would overflow. With no stored maximum, 8
    // bits give 256 - 1 = 255.
    if (m_numBits >= 63) return INT64_MAX;
    return (std::int64_t(1) << m_numBits) - 1;
}

void QBMidiHIDElement::setMaxValue(std::int64_t value) noexcept
{
    m_maxValue = value;
    if (value < 0) m_isSigned = true;
}

std::optional<std::string> QBMidiHIDElement::intrinsicControlType() const
{
    if (m_numBits == 0) return std::nullopt;
    return m_numBits == 1 ? "button" : "control";
}

std::optional<std::string> QBMidiHIDElement::controlType() const
{
    // An empty stored name counts as no override.
    if (m_controlType && !m_controlType->empty()) return m_controlType;
    return intrinsicControlType();
}

void QBMidiHIDElement::setControlType(std::optional<std::string> type)
{
    m_controlType = type == intrinsicControlType() ? std::nullopt : std::move(type);
}

int QBMidiHIDElement::controlTypeTag() const noexcept
{
    const auto type = controlType();
    return type ? QBMidiControlTypeTagForName(*type) : 0;
}

int QBMidiHIDElement::midiMessageType() const noexcept
{
    const int tag = controlTypeTag();
    if (tag == 0) return -1;
    // These are the status byte's high nibble without its top bit, the same numbers
    // QBMidiInputParser switches on: 0x90 gives 1 and 0xB0 gives 3.
    return tag == 1 || tag == 2 ? 1 : 3;
}

platform::Ref<QBMidiHIDReportDescriptor> QBMidiHIDElement::reportDescriptor() const
{
    return m_reportDescriptor.lock();
}

void QBMidiHIDElement::setReportDescriptor(QBMidiHIDReportDescriptor* descriptor)
{
    // Weak because the report owns its elements; a strong reference back would form a cycle that
    // keeps both alive.
    m_reportDescriptor = platform::Weak<QBMidiHIDReportDescriptor>(descriptor);
}

bool QBMidiHIDElement::isOutOfBounds() const
{
    const auto report = reportDescriptor();
    // Without a report the size is 0, so every field is out of bounds. With a size of 5, 16 bits
    // at byte 3 end in byte 4 and fit.
    const std::uint64_t size = report ? report->reportSize() : 0;
    return m_byteIndex + numBytes() - 1 >= size;
}

bool QBMidiHIDElement::overlapsElement(const QBMidiHIDElement& other) const
{
    if (isEqual(other) || m_byteIndex == 0 || other.m_byteIndex == 0) return false;
    // Ranges are half open, so neighbours do not meet: four bits from bit 0 of byte 1 cover 8 to
    // 12, four from bit 4 cover 12 to 16, and 12 < 12 fails.
    const std::uint64_t start = 8 * m_byteIndex + m_bitIndex;
    const std::uint64_t otherStart = 8 * other.m_byteIndex + other.m_bitIndex;
    return start < otherStart + other.m_numBits && otherStart < start + m_numBits;
}

bool QBMidiHIDElement::isEqual(const platform::Object& other) const
{
    if (this == &other) return true;
    const auto* element = dynamic_cast<const QBMidiHIDElement*>(&other);
    return element && element->m_key == m_key && element->reportDescriptor() == reportDescriptor();
}

// Uses the key alone, so equal elements hash alike and joining a report does not change the hash.
std::size_t QBMidiHIDElement::hash() const
{
    return std::hash<std::string>{}(m_key);
}

std::string QBMidiHIDElement::description() const
{
    return platform::format("%@(%@: %@)", platform::Object::description(), m_key, m_name);
}

std::optional<std::uint32_t> QBMidiHIDElement::readField(std::span<const std::uint8_t> report) const
{
    // The index is compared with the size first, so the subtraction after it cannot wrap below
    // zero.
    if (m_numBits > kWidestField || m_byteIndex >= report.size() || report.size() - m_byteIndex < numBytes())
        return std::nullopt;
    const std::uint64_t width = m_numBits;
    const std::uint8_t* field = report.data() + m_byteIndex;
    // With bit index 2 and width 3, 0xB4 shifted right by 2 is 0x2D, and masked with 7 gives 5.
    if (m_bitIndex + width <= 8) {
        const std::uint32_t mask = (1u << width) - 1u;
        return (std::uint32_t(field[0]) >> m_bitIndex) & mask;
    }
    std::uint64_t raw = 0;
    if (m_bitIndex == 0) {
        // Twelve bits over the bytes AB CD assemble to 0xABCD; the 4 spare bits are shifted out,
        // which leaves 0xABC.
        for (std::uint64_t i = 0; i < numBytes(); ++i) raw = (raw << 8) | field[i];
        const std::uint64_t spare = numBytes() * 8 - width;  // the last byte's unused low bits
        raw >>= spare;
    } else {
        // Lower report bits become lower number bits. Eight bits from bit 4 over A0 05 take A as
        // the low half and 5 as the high half: 0x5A.
        for (std::uint64_t k = 0; k < width; ++k) {
            const std::uint64_t bit = m_bitIndex + k;
            raw |= std::uint64_t((field[bit / 8] >> (bit % 8)) & 1u) << k;
        }
    }
    return static_cast<std::uint32_t>(raw);
}

void QBMidiHIDElement::writeField(std::vector<std::uint8_t>& report, std::uint32_t raw) const
{
    if (m_numBits == 0 || m_numBits > kWidestField || m_byteIndex >= report.size() ||
        report.size() - m_byteIndex < numBytes())
        return;
    std::uint8_t* field = report.data() + m_byteIndex;
    const auto setBit = [field](std::uint64_t byte, std::uint64_t bit, bool on) {
        const auto mask = static_cast<std::uint8_t>(1u << bit);
        field[byte] = on ? std::uint8_t(field[byte] | mask) : std::uint8_t(field[byte] & ~mask);
    };
    if (m_bitIndex == 0 && m_numBits > 8) {
        // As the reading side assembles it: the field's bytes as one number, first byte most
        // significant, its unused low bits in the last byte.
        const std::uint64_t bytes = numBytes();
        // Writing 0xABC into 12 bits leaves 4 spare bits: bit 0 lands in bit 4 of the second byte
        // and bit 11 in bit 7 of the first, giving AB and C in the upper half of the next byte.
        const std::uint64_t spare = bytes * 8 - m_numBits;
        for (std::uint64_t k = 0; k < m_numBits; ++k) {
            const std::uint64_t position = k + spare;
            setBit(bytes - 1 - position / 8, position % 8, (raw >> k) & 1u);
        }
        return;
    }
    for (std::uint64_t k = 0; k < m_numBits; ++k) {
        const std::uint64_t bit = m_bitIndex + k;
        setBit(bit / 8, bit % 8, (raw >> k) & 1u);
    }
}

std::uint32_t QBMidiHIDElement::orderedForWidth(std::uint32_t value) const noexcept
{
    // Fields arrive with their first byte most significant, so order 2 reads the least significant
    // byte first: the bytes 34 12 give 0x3412, swapped to 0x1234.
    const std::uint64_t width = m_numBits & 0xFFu;
    if (width >= 9 && width <= 16) return m_byteOrder == 2 ? swapped16(value & 0xFFFFu) : value;
    if (width >= 17 && width <= 32) return m_byteOrder == 2 ? swapped32(value) : value;
    return value;
}

double QBMidiHIDElement::range() const noexcept
{
    // Each bound becomes a double before the subtraction, so far-apart bounds cannot overflow
    // 64-bit integers.
    return static_cast<double>(maxValue()) - static_cast<double>(m_minValue);
}
