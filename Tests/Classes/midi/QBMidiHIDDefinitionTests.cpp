/*
 * Checks how fields of HID reports turn into MIDI values and back. An element names a place in a
 * report by byte, bit and width; a descriptor groups elements under a report ID and a size; a
 * definition holds the input and output descriptors and pairs their elements by key. Input
 * elements are fed whole reports and remember the last field value, so the order of the reports
 * within a test matters. Output elements write into the byte buffer of their descriptor, which the
 * tests read through data(). A table of round trips ties the two directions together.
 */
#include "Classes/midi/QBMidiHIDDefinition.h"
#include "Classes/midi/QBMidiHIDInputElement.h"
#include "Classes/midi/QBMidiHIDOutputElement.h"
#include "Classes/midi/QBMidiHIDReportDescriptor.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using platform::make;
using platform::Ref;
using Input = QBMidiHIDInputElement;
using Output = QBMidiHIDOutputElement;
using Bytes = std::vector<std::uint8_t>;

// Builds a descriptor with ID 7, hence the 7 that leads the matching reports. The caller has to
// hold the result in a local: an element does not keep its descriptor alive, and its
// reportDescriptor() turns empty once the last reference goes, as the final test shows.
Ref<QBMidiHIDReportDescriptor> reportOf(std::uint64_t size, std::vector<Ref<QBMidiHIDElement>> elements)
{
    return QBMidiHIDReportDescriptor::reportDescriptorWithID(7, size, std::move(elements));
}

TEST(QBMidiHIDElementTest, AFourBitFieldInsideAByteReadsItsBitsAndScalesToTheMidiRange)
{
    auto element = make<Input>("knob", "Knob", 2, 4);
    // Bits 3 to 6 of byte 2 make up the field, mask 0b0111'1000. The first report sets just those
    // bits, which shift down to 15; the second sets just the other four and must read 0.
    element->setBitIndex(3);
    const auto keep = reportOf(4, {element});
    EXPECT_EQ(element->hidValueForHidReport(Bytes{7, 0, 0b0111'1000, 0}), 15u);
    EXPECT_EQ(element->hidValueForHidReport(Bytes{7, 0, 0b1000'0111, 0}), 0u);
    EXPECT_EQ(element->maxValue(), 15);
    // Four bits reach at most 2^4 - 1 = 15, so 15 / 15 × 127 lands exactly on the top of the MIDI
    // range.
    EXPECT_DOUBLE_EQ(element->midiValueForHidValue(15), 127.0);
    EXPECT_DOUBLE_EQ(element->midiValueForHidValue(0), 0.0);
    EXPECT_EQ(element->midiValueForHidReport(Bytes{7, 0, 0b0111'1000, 0}), 127.0);
}

TEST(QBMidiHIDElementTest, AButtonReportsOnlyWhenItsBitChanges)
{
    // Bit 5 is mask 0x20. The element compares the field with its previous value, starting from 0,
    // so the calls below depend on their order: 0x20 sets the bit, 0x3F leaves it set and 0x1F
    // clears it, which is reported as 0.0 and not as nothing.
    auto button = QBMidiHIDElement::elementWithKey<Input>("play", "Play", 1, QBMidiHIDBitIndex{5});
    const auto keep = reportOf(2, {button});
    EXPECT_EQ(button->midiValueForHidReport(Bytes{7, 0}), std::nullopt);  // still 0: no change
    EXPECT_EQ(button->midiValueForHidReport(Bytes{7, 0x20}), 127.0);
    EXPECT_EQ(button->midiValueForHidReport(Bytes{7, 0x3F}), std::nullopt);  // other bits moved, not this one
    EXPECT_EQ(button->midiValueForHidReport(Bytes{7, 0x1F}), 0.0);
    EXPECT_EQ(button->lastMidiValue(), 0.0);
}

TEST(QBMidiHIDElementTest, WhileTheEnablerIsZeroNothingIsReportedAndTheLastValueIsCleared)
{
    auto touch = QBMidiHIDElement::elementWithKey<Input>("touch", "Touch", 1, QBMidiHIDBitIndex{0});
    auto jog = QBMidiHIDElement::elementWithKey<Input>("jog", "Jog", 2, QBMidiHIDByteCount{1});
    // Makes the touch bit a gate for the jog field: jog reports only while that bit is 1 in the
    // same report. Serving as an enabler also takes the touch element out of MIDI learn.
    jog->setEnablerElement(touch);
    EXPECT_TRUE(touch->ignoreForMidiLearn());
    const auto keep = reportOf(3, {touch, jog});
    EXPECT_EQ(jog->midiValueForHidReport(Bytes{7, 1, 10}), 10.0 / 255 * 127);
    EXPECT_EQ(jog->midiValueForHidReport(Bytes{7, 0, 20}), std::nullopt);
    EXPECT_EQ(jog->lastMidiValue(), std::nullopt);
    // The raw value is stored even while the enabler holds the report back. That is why the same
    // 20, with the enabler on again, counts as unchanged and yields nothing.
    EXPECT_EQ(jog->lastHidValue(), 20u);
    EXPECT_EQ(jog->midiValueForHidReport(Bytes{7, 1, 20}), std::nullopt);  // the field itself did not change
}

TEST(QBMidiHIDElementTest, AReportTooShortForTheFieldIsRefused)
{
    // The field takes bytes 2 and 3, so a report needs four bytes. With three there is no value at
    // all, not one made from the half that arrived, and the stored raw value stays 0.
    auto wide = QBMidiHIDElement::elementWithKey<Input>("pitch", "Pitch", 2, QBMidiHIDByteCount{2});
    const auto keep = reportOf(4, {wide});
    EXPECT_EQ(wide->hidValueForHidReport(Bytes{7, 0, 0xFF}), std::nullopt);
    EXPECT_EQ(wide->midiValueForHidReport(Bytes{7, 0, 0xFF}), std::nullopt);
    EXPECT_EQ(wide->lastHidValue(), 0u);
    EXPECT_EQ(wide->hidValueForHidReport(Bytes{}), std::nullopt);
}

TEST(QBMidiHIDElementTest, GeometryBoundsAndOverlaps)
{
    auto twelve = make<QBMidiHIDElement>("fader", "Fader", 2, 12);
    // 14 & 7 = 6. Twelve bits from bit 6 end at bit 17, so the field touches three bytes: 2, 3 and
    // 4.
    twelve->setBitIndex(6 + 8);  // only the low three bits count
    EXPECT_EQ(twelve->bitIndex(), 6);
    EXPECT_EQ(twelve->numBytes(), 3u);
    // Four bytes end at byte 3, one short of the field, while five hold it. The element answers
    // for the descriptor that took it last, so the bounds check has to follow its own reportOf.
    const auto small = reportOf(4, {twelve});
    EXPECT_TRUE(twelve->isOutOfBounds());
    const auto large = reportOf(5, {twelve});
    EXPECT_FALSE(twelve->isOutOfBounds());

    auto idBit = QBMidiHIDElement::elementWithKey("id", "ID", 0, QBMidiHIDBitIndex{0});
    auto wholeFirst = QBMidiHIDElement::elementWithKey("first", "First", 0, QBMidiHIDByteCount{2});
    auto neighbour = QBMidiHIDElement::elementWithKey("b", "B", 3, QBMidiHIDBitIndex{3});
    auto apart = QBMidiHIDElement::elementWithKey("c", "C", 4, QBMidiHIDBitIndex{5});
    // Both fields start at bit 0 of byte 0, where the report ID sits, and still do not count as
    // overlapping, whichever of the two is asked.
    EXPECT_FALSE(idBit->overlapsElement(*wholeFirst));
    EXPECT_FALSE(wholeFirst->overlapsElement(*idBit));
    EXPECT_TRUE(twelve->overlapsElement(*neighbour));  // bits 22 … 33 hold bit 27
    EXPECT_FALSE(twelve->overlapsElement(*apart));     // bit 37 lies beyond
    EXPECT_FALSE(twelve->overlapsElement(*twelve));
}

// One bit makes a button with message type 1, a byte makes a control with type 3, and zero bits
// give no control type and -1. A type that was set wins over the width, and the message type
// follows it.
TEST(QBMidiHIDElementTest, ControlTypesFollowTheWidthUnlessSetAndGiveTheMessageType)
{
    auto bit = QBMidiHIDElement::elementWithKey("b", "B", 1, QBMidiHIDBitIndex{0});
    auto byte = QBMidiHIDElement::elementWithKey("k", "K", 1, QBMidiHIDByteCount{1});
    auto none = make<QBMidiHIDElement>("n", "N", 1, 0);
    EXPECT_EQ(bit->controlType(), "button");
    EXPECT_EQ(bit->midiMessageType(), 1);
    EXPECT_EQ(byte->controlType(), "control");
    EXPECT_EQ(byte->midiMessageType(), 3);
    EXPECT_EQ(none->controlType(), std::nullopt);
    EXPECT_EQ(none->midiMessageType(), -1);
    byte->setControlType("rotary-64");
    EXPECT_EQ(byte->controlTypeTag(), 5);
    EXPECT_EQ(byte->midiMessageType(), 3);
    bit->setControlType("button-blinking");
    EXPECT_EQ(bit->midiMessageType(), 1);
    byte->setControlType("control");  // the intrinsic type: nothing stored
    EXPECT_EQ(byte->controlType(), "control");
    auto signedField = make<QBMidiHIDElement>("s", "S", 1, 8);
    // A minimum below zero is enough to make the field count as signed.
    signedField->setMinValue(-128);
    EXPECT_TRUE(signedField->isSigned());
}

TEST(QBMidiHIDOutputElementTest, ValuesBecomeFieldBitsAndTheFirstReportCarriesDefaultsAndItsID)
{
    auto light = QBMidiHIDElement::elementWithKey<Output>("play", "Play", 1, QBMidiHIDBitIndex{2});
    auto cue = QBMidiHIDElement::elementWithKey<Output>("cue", "Cue", 1, QBMidiHIDBitIndex{4});
    // Both defaults are in place before the report is built, so its bytes start as ID 7, then bit
    // 2 and bit 4 of byte 1 (0x04 | 0x10 = 0x14), then 0 for the level without a default.
    cue->setDefaultHidValue(1);
    light->setDefaultHidValue(1);
    auto level = make<Output>("level", "Level", 2, 7);
    const auto report = reportOf(3, {light, cue, level});
    EXPECT_EQ(report->data(), (Bytes{7, 0b0001'0100, 0}));
    // Play and cue share byte 1, so writing one must change its own bit alone: clearing bit 2
    // leaves the cue bit 0x10 standing.
    light->setMidiValue(0);
    EXPECT_EQ(report->data()[1], 0b0001'0000);
    // By the scaling of the round trip below, 127 / 128 × 2 is 1.98, which truncates to 1 and sets
    // the bit.
    light->setMidiValue(127);
    EXPECT_EQ(report->data()[1], 0b0001'0100);
    level->setMidiValue(64);
    EXPECT_EQ(report->data()[2], 64);
    report->data()[2] = 0x80;  // a bit beyond the field stays
    level->setMidiValue(127);
    EXPECT_EQ(report->data()[2], 0xFF);
}

TEST(QBMidiHIDOutputElementTest, OnlyAFieldOnAByteBoundaryTakesRawBytes)
{
    auto display = QBMidiHIDElement::elementWithKey<Output>("display", "Display", 1, QBMidiHIDByteCount{3});
    auto odd = make<Output>("odd", "Odd", 1, 8);
    odd->setBitIndex(1);
    const auto report = reportOf(5, {display});
    const auto other = reportOf(5, {odd});
    // Filling the buffer with 9 shows which bytes setData touches. Two bytes given to a three-byte
    // field are followed by a zero, and byte 4, past the field, keeps its 9.
    report->data().assign({7, 9, 9, 9, 9});
    display->setData(Bytes{1, 2});
    EXPECT_EQ(report->data(), (Bytes{7, 1, 2, 0, 9}));
    // The capture has to exist before the refused call, or its log line would not be counted. The
    // refusal leaves the buffer as it was.
    platform::LogCapture log;
    odd->setData(Bytes{1});
    EXPECT_EQ(log.count("Error: cannot set unaligned HID element data for"), 1u);
    EXPECT_EQ(other->data(), (Bytes{7, 0, 0, 0, 0}));
}

// One place and byte order shared by an output and an input element.
struct RoundTrip {
    std::uint64_t byteIndex;
    std::uint8_t bitIndex;
    std::uint64_t numBits;
    // With 2 a multi-byte field is stored low byte first; with 1 the 16-bit row below has its high
    // byte first.
    std::int64_t byteOrder;
    Bytes expected;  ///< the report after writing 100 (of 127)
};

class QBMidiHIDRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// What an output element writes, an input element of the same place and order reads back:
// the light of a control and its control agree on multi-byte fields too.
TEST_P(QBMidiHIDRoundTripTest, AnInputElementReadsBackWhatTheOutputElementOfItsPlaceWrote)
{
    const RoundTrip& c = GetParam();
    auto output = make<Output>("x", "X", c.byteIndex, c.numBits);
    auto input = make<Input>("x", "X", c.byteIndex, c.numBits);
    // Both elements go through the same loop so that their geometry cannot drift apart; only the
    // direction differs.
    for (auto& element : std::vector<Ref<QBMidiHIDElement>>{output, input}) {
        element->setBitIndex(c.bitIndex);
        element->setByteOrder(c.byteOrder);
    }
    const auto outputs = reportOf(6, {output});
    const auto inputs = reportOf(6, {input});
    output->setMidiValue(100);
    EXPECT_EQ(outputs->data(), c.expected);
    const auto field = input->hidValueForHidReport(outputs->data());
    // Stops the test before the dereference below if the report gave no value.
    ASSERT_TRUE(field);
    // The number written, 100 / 128 of the field's span, comes back on the input's scale.
    const double written = std::trunc(100.0 / 128.0 * (double(output->maxValue()) + 1.0));
    // The scales differ slightly: output multiplies by 128ths of the span, input divides by the
    // maximum. For 16 bits, 51200 / 65535 × 127 is about 99.22, not 100, so the expectation is
    // computed and not simply 100.
    EXPECT_DOUBLE_EQ(input->midiValueForHidValue(*field), written / double(input->maxValue()) * 127.0);
}

// Two rows rest on a shift by six bits. The 12-bit field gives 0xC80 << 6 = 0x32000, laid out
// upward from byte 2 as 00 20 03. The 10-bit field gives 0x320 << 6 = 0xC800, stored high byte
// first as C8 00.
INSTANTIATE_TEST_SUITE_P(
    Table, QBMidiHIDRoundTripTest,
    ::testing::Values(
        // 100 / 128 × 65536 = 51200 = 0xC800; byte order 2 stores it low byte first
        RoundTrip{1, 0, 16, 2, Bytes{7, 0x00, 0xC8, 0, 0, 0}},
        RoundTrip{1, 0, 16, 1, Bytes{7, 0xC8, 0x00, 0, 0, 0}},
        // 100 / 128 × 4096 = 3200 = 0xC80, from bit 6 of byte 2 upward
        RoundTrip{2, 6, 12, 1, Bytes{7, 0, 0x00, 0x20, 0x03, 0}},
        // 100 / 128 × 2^32 = 0xC8000000, byte order 2: low byte first
        RoundTrip{1, 0, 32, 2, Bytes{7, 0x00, 0x00, 0x00, 0xC8, 0}},
        // 100 / 128 × 1024 = 800 = 0x320 in the top ten bits of two bytes
        RoundTrip{1, 0, 10, 1, Bytes{7, 0xC8, 0x00, 0, 0, 0}}));

TEST(QBMidiHIDDefinitionTest, InputElementsGetTheOutputOfTheirKeyOnceBothListsAreSet)
{
    auto definition = make<QBMidiHIDDefinition>();
    auto play = QBMidiHIDElement::elementWithKey<Input>("play", "Play", 1, QBMidiHIDBitIndex{0});
    auto cue = QBMidiHIDElement::elementWithKey<Input>("cue", "Cue", 1, QBMidiHIDBitIndex{1});
    auto playLight = QBMidiHIDElement::elementWithKey<Output>("play", "Play", 1, QBMidiHIDBitIndex{0});
    // Without any input descriptors the lookup gives no list at all, which is different from an
    // empty one.
    EXPECT_EQ(definition->inputElementsForKeys({"play"}), std::nullopt);
    definition->setInputReportDescriptors({reportOf(2, {play, cue})});
    // Setting the inputs alone links nothing; the pairing by key happens once the outputs are
    // there too. Cue has no output of its key and stays unpaired.
    EXPECT_FALSE(play->outputElement());
    definition->setOutputReportDescriptors({reportOf(2, {playLight})});
    EXPECT_EQ(play->outputElement(), playLight);
    EXPECT_FALSE(cue->outputElement());
    EXPECT_EQ(definition->inputElementForKey("cue"), cue);
    EXPECT_EQ(definition->outputElementForKey("play"), playLight);
    EXPECT_FALSE(definition->outputElementForKey("cue"));
    const auto found = definition->inputElementsForKeys({"cue", "play"});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (std::vector<Ref<QBMidiHIDElement>>{play, cue}));  // in element order
    // The report begins with 9 while the one input descriptor has ID 7, and that descriptor is
    // handed back all the same.
    EXPECT_EQ(definition->inputReportDescriptorForHidReport(Bytes{9, 9}), definition->inputReportDescriptors().front());
}

TEST(QBMidiHIDDefinitionTest, AReportThatTakesOtherElementsReleasesTheOldOnes)
{
    auto first = QBMidiHIDElement::elementWithKey("a", "A", 1, QBMidiHIDBitIndex{0});
    auto second = QBMidiHIDElement::elementWithKey("a", "A", 1, QBMidiHIDBitIndex{0});
    auto report = reportOf(2, {first});
    EXPECT_EQ(first->reportDescriptor(), report);
    report->setElements({second});
    // The replaced element must lose its way back to the report, otherwise it would go on
    // answering for a buffer it no longer belongs to.
    EXPECT_FALSE(first->reportDescriptor());
    EXPECT_EQ(second->reportDescriptor(), report);
    EXPECT_FALSE(first->isEqual(*second));  // same key, other reports
    // Drops the last reference to the descriptor. The element still exists, and its link back
    // reads as empty instead of dangling.
    report = nullptr;
    EXPECT_FALSE(second->reportDescriptor());
}

}  // namespace
