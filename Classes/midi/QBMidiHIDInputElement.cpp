/*
 * Turns a field of incoming reports into MIDI-style values, one for each change.
 * midiValueForHidReport reads the field, compares it with the last number seen, asks the enabler
 * and then converts, so its result depends on the reports before. hidValueForHidReport and
 * midiValueForHidValue keep no state and can be called at any time.
 */
#include "Classes/midi/QBMidiHIDInputElement.h"

#include "Classes/midi/QBMidiHIDOutputElement.h"

const platform::ClassInfo& QBMidiHIDInputElement::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassInfo::describe<QBMidiHIDInputElement>("QBMidiHIDInputElement", QBMidiHIDElement::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMidiHIDInputElement);

QBMidiHIDInputElement::~QBMidiHIDInputElement() = default;

void QBMidiHIDInputElement::setOutputElement(platform::Ref<QBMidiHIDOutputElement> element)
{
    m_outputElement = std::move(element);
}

void QBMidiHIDInputElement::setEnablerElement(platform::Ref<QBMidiHIDInputElement> enabler)
{
    // Done before the move below empties `enabler`; null removes the current enabler.
    if (enabler) enabler->setIgnoreForMidiLearn(true);
    m_enablerElement = std::move(enabler);
}

std::optional<std::uint32_t> QBMidiHIDInputElement::hidValueForHidReport(std::span<const std::uint8_t> report) const
{
    return readField(report);
}

std::optional<double> QBMidiHIDInputElement::midiValueForHidReport(std::span<const std::uint8_t> report)
{
    const auto field = readField(report);
    // The last number starts at 0, so a first report that holds 0 gives no value.
    if (!field || *field == m_lastHidValue) return std::nullopt;
    if (m_enablerElement) {
        // The enabler is read from the same report without touching its own last number, so its
        // own change is still reported.
        const auto enabler = m_enablerElement->hidValueForHidReport(report);
        if (!enabler || *enabler == 0) {
            // Remembering the number while disabled keeps the field silent when the enabler
            // returns, until the field itself changes.
            m_lastHidValue = *field;
            m_lastMidiValue.reset();
            return std::nullopt;
        }
    }
    // A custom conversion gets the number as read, before byte order, sign and scaling.
    const double value = m_conversion ? m_conversion(*field) : midiValueForHidValue(*field);
    m_lastHidValue = *field;
    m_lastMidiValue = value;
    return value;
}

double QBMidiHIDInputElement::midiValueForHidValue(std::uint32_t hidValue) const
{
    const std::uint64_t width = numBits() & 0xFFu;
    double number = 0.0;
    if (width == 1) number = hidValue != 0 ? 1.0 : 0.0;
    else if (width >= 2 && width <= 8)
        number = isSigned() ? double(static_cast<std::int8_t>(hidValue & 0xFFu)) : double(hidValue & 0xFFu);
    else if (width >= 9 && width <= 16) {
        const std::uint32_t ordered = orderedForWidth(hidValue & 0xFFFFu) & 0xFFFFu;
        number = isSigned() ? double(static_cast<std::int16_t>(ordered)) : double(ordered);
    } else if (width >= 17 && width <= 32) {
        const std::uint32_t ordered = orderedForWidth(hidValue);
        number = isSigned() ? double(static_cast<std::int32_t>(ordered)) : double(ordered);
    } else
        return 0.0;
    const double span = range();
    // Equal bounds would divide by zero. With bounds of -127 and 127 the span is 254, and a
    // centred 0 becomes 127 / 254 * 127 = 63.5.
    if (span == 0.0) return 0.0;
    return (number - double(minValue())) / span * 127.0;
}

platform::Ref<QBMidiHIDInputElement> QBMidiHIDInputElement::apply(const std::function<void(QBMidiHIDInputElement&)>& configure)
{
    configure(*this);
    // The returned reference keeps the element alive after the temporary from elementWithKey goes.
    return platform::retained(this);
}
