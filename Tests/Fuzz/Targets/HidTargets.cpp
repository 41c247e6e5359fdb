/*
 * Checks that a field is read from a HID report exactly when the report can hold it, and that the
 * events made from reports agree with their elements. One run cuts its input into reports and
 * gives each to two controllers of the same layout: the elements of one are read directly, the
 * other sits behind a definition that turns reports into events. Elements remember their last
 * value, so a report's events are compared before the next report is read. A run answers with the
 * first broken rule, or with an empty string.
 */
#include "Fuzz/Targets/HidTargets.h"

#include "Classes/midi/QBMidiHIDDefinition.h"
#include "Classes/midi/QBMidiHIDElement.h"
#include "Classes/midi/QBMidiHIDInputElement.h"
#include "Classes/midi/QBMidiHIDReportDescriptor.h"

#include <cmath>
#include <string>

namespace qbfuzz {
namespace {

using Input = QBMidiHIDInputElement;

/// A controller's input report of every kind of field: buttons, a nibble inside a byte, a
/// field across bytes from inside one, byte-aligned fields of both byte orders, signed and not,
/// an enabled jog, and a field that reaches past the report's end.
struct Controller {
    Controller()
    {
        // No field starts at byte 0, where every seed carries 1, the ID given to the descriptor.
        auto touch = QBMidiHIDElement::elementWithKey<Input>("touch", "Touch", 1, QBMidiHIDBitIndex{0});
        auto play = QBMidiHIDElement::elementWithKey<Input>("play", "Play", 1, QBMidiHIDBitIndex{7});
        auto nibble = platform::make<Input>("nibble", "Nibble", 2, 4);
        nibble->setBitIndex(3);
        auto across = platform::make<Input>("across", "Across", 3, 12);
        // Twelve bits from bit 6 end at bit 17, so the field touches bytes 3, 4 and 5 and shares
        // byte 5 with the next one.
        across->setBitIndex(6);
        auto big = QBMidiHIDElement::elementWithKey<Input>("big", "Big", 5, QBMidiHIDByteCount{2});
        big->setByteOrder(1);
        auto little = QBMidiHIDElement::elementWithKey<Input>("little", "Little", 7, QBMidiHIDByteCount{2});
        little->setMinValue(-32768);
        little->setMaxValue(32767);
        auto wide = QBMidiHIDElement::elementWithKey<Input>("wide", "Wide", 9, QBMidiHIDByteCount{4});
        auto jog = QBMidiHIDElement::elementWithKey<Input>("jog", "Jog", 13, QBMidiHIDByteCount{1});
        jog->setEnablerElement(touch);
        // This needs bytes 15 to 18, while the declared 16-byte report ends at byte 15. Such a
        // report must leave the field without a value; one of 19 bytes can hold it.
        auto past = QBMidiHIDElement::elementWithKey<Input>("past", "Past", 15, QBMidiHIDByteCount{4});
        elements = {touch, play, nibble, across, big, little, wide, jog, past};
        report = QBMidiHIDReportDescriptor::reportDescriptorWithID(1, 16, {elements.begin(), elements.end()});
    }

    std::vector<platform::Ref<Input>> elements;
    platform::Ref<QBMidiHIDReportDescriptor> report;
};

std::vector<Bytes> seeds()
{
    return {Bytes{1, 0x81, 0x78, 0xC0, 0x32, 0x12, 0x34, 0xFF, 0x7F, 1, 2, 3, 4, 0x40, 0, 0},
            Bytes{1, 0x00, 0x00}, Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}};
}

// Inputs are cut into reports at 0xFE, so that one run sees a sequence of them.
std::string readReports(std::span<const std::uint8_t> input)
{
    Controller controller;
    // The same reports as a device hands them to its definition, which makes the events.
    Controller defined;
    const auto definition = platform::make<QBMidiHIDDefinition>();
    definition->setInputReportDescriptors({defined.report});
    std::size_t start = 0;
    // The loop goes one step past the last byte, so the piece after the last 0xFE is read too, and
    // an empty input still gives one empty report.
    for (std::size_t end = 0; end <= input.size(); ++end) {
        if (end != input.size() && input[end] != 0xFE) continue;
        const auto report = input.subspan(start, end - start);
        start = end + 1;
        for (const auto& element : controller.elements) {
            const auto field = element->hidValueForHidReport(report);
            // The index is compared first because the subtraction is unsigned and would wrap for a
            // shorter report. With 6 bytes the two-byte field at 5 does not fit: 6 - 5 = 1.
            const bool fits = element->byteIndex() < report.size() && report.size() - element->byteIndex() >= element->numBytes();
            if (field.has_value() != fits) return "a field read from a report that cannot hold it: " + element->key();
            const auto value = element->midiValueForHidReport(report);
            if (value && !std::isfinite(*value)) return "a value that is not a number: " + element->key();
            if (value && element->numBits() == 1 && *value != 0.0 && *value != 127.0) return "a button between off and on";
        }
        const auto events = definition->eventsForHidReport(report, 1.0);
        if (events.size() > defined.elements.size()) return "more events than elements";
        for (const auto& event : events) {
            const auto* element = dynamic_cast<const Input*>(event.hidElement.get());
            if (!element || element->reportDescriptor() != defined.report) return "an event of an element of no report";
            if (event.value != element->lastMidiValue()) return "an event that is not its element's last value: " + element->key();
            if (event.messageType() != element->midiMessageType()) return "an event of another message type: " + element->key();
        }
    }
    return {};
}

}  // namespace

std::vector<FuzzTarget> hidTargets()
{
    return {{"hid-report", seeds, readReports}};
}

}  // namespace qbfuzz
