/*
 * Turns MIDI values into field numbers and stores them in the owning report's buffer. setMidiValue
 * converts and passes the result to setHidValue, while setData copies raw bytes past both
 * conversion and byte order. An element without a report drops its writes, and nothing here sends
 * the report.
 */
#include "Classes/midi/QBMidiHIDOutputElement.h"

#include "Classes/midi/QBMidiHIDReportDescriptor.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>

const platform::ClassInfo& QBMidiHIDOutputElement::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<QBMidiHIDOutputElement>("QBMidiHIDOutputElement", QBMidiHIDElement::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiHIDOutputElement);

void QBMidiHIDOutputElement::setMidiValue(double midiValue)
{
    setHidValue(m_conversion ? m_conversion(midiValue) : hidValueForMidiValue(midiValue));
}

std::uint32_t QBMidiHIDOutputElement::hidValueForMidiValue(double midiValue) const
{
    const std::uint64_t width = numBits() & 0xFFu;
    if (width == 0 || width > 32) return 0;
    // Dividing by 128 over range + 1 gives equal steps: in 8 bits 64 becomes 128 and 127 becomes
    // 254; in one bit 63 gives 0 and 64 gives 1.
    const double scaled = std::trunc(midiValue / 128.0 * (range() + 1.0)) + double(minValue());
    // Beyond what 64 bits hold nothing meaningful is left; the field keeps its low bits below.
    const auto v = static_cast<std::int64_t>(std::clamp(scaled, -9.0e18, 9.0e18));
    std::uint32_t raw = static_cast<std::uint32_t>(v);
    if (width == 1) raw = v != 0 ? 1u : 0u;
    else if (width >= 9) raw = orderedForWidth(width <= 16 && byteOrder() == 1 ? raw & 0xFFFFu : raw);
    // Shifting a 32-bit one by 32 is undefined, so the full width skips the mask. A negative
    // number keeps its low bits: -1 in 8 bits is 0xFF.
    return width == 32 ? raw : raw & ((1u << width) - 1u);
}

void QBMidiHIDOutputElement::setHidValue(std::uint32_t hidValue)
{
    if (auto report = reportDescriptor()) writeField(report->data(), hidValue);
}

void QBMidiHIDOutputElement::setData(std::span<const std::uint8_t> bytes)
{
    if (bitIndex() != 0) {
        platform::log("Error: cannot set unaligned HID element data for %@", description());
        return;
    }
    auto report = reportDescriptor();
    if (!report) return;
    auto& data = report->data();
    const std::uint64_t count = numBytes();
    if (byteIndex() >= data.size() || data.size() - byteIndex() < count) return;
    // Two bytes given to a three-byte field leave its third byte 0; bytes beyond the field are
    // ignored.
    for (std::uint64_t i = 0; i < count; ++i) data[byteIndex() + i] = i < bytes.size() ? bytes[i] : 0;
}

platform::Ref<QBMidiHIDOutputElement> QBMidiHIDOutputElement::apply(const std::function<void(QBMidiHIDOutputElement&)>& configure)
{
    configure(*this);
    return platform::retained(this);
}
