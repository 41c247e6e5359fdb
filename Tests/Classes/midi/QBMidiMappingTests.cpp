/*
 * Exercises a control mapping and the output that belongs to it: storing them as property lists,
 * matching incoming messages, following or overriding values, conditions and learning. A mapping
 * is built either from its numbers and key path or from a property list, and the two differ later,
 * because only the first kind learns its control type from values. An output takes its settings
 * from its control until one of them is overridden, so several tests change the control after the
 * output exists and read the output again.
 */
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiOutputMapping.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueDictionary;

TEST(QBMidiMappingTest, AnEntryWrittenAndReadAgainGivesAnEqualMappingAndKeepsUnknownKeys)
{
    // The entry mixes keys the mapping understands, a nested output and vendorNote, which it does
    // not interpret but has to carry through. Dropping unknown keys on writing would lose data
    // that others put into the entry.
    const ValueDictionary entry = {{"midiChannel", Value(2)},
                                   {"midiMessageType", Value(3)},
                                   {"midiData", Value(21)},
                                   {"keyPath", Value("turntable1.pitchBendMove")},
                                   {"controlType", Value("rotary-64")},
                                   {"rotarySensitivity", Value(150.0)},
                                   {"rotaryAcceleration", Value(20)},
                                   {"condition", Value("modifier2 == 1")},
                                   {"modifier", Value(true)},
                                   {"vendorNote", Value("kept as it was")},
                                   {"output", Value(ValueDictionary{{"midiMaxValue", Value(100)}, {"highRes", Value(true)}})}};
    const auto mapping = QBMidiControlMapping::fromPropertyList(entry);
    const ValueDictionary written = mapping->propertyList();
    EXPECT_EQ(written.at("vendorNote"), Value("kept as it was"));
    const auto again = QBMidiControlMapping::fromPropertyList(written);
    // Equality, hash and written form are compared together: equal mappings must share a hash, and
    // a second write has to give the same dictionary as the first.
    EXPECT_TRUE(again->isEqual(*mapping));
    EXPECT_EQ(again->hash(), mapping->hash());
    EXPECT_EQ(again->propertyList(), written);
}

TEST(QBMidiMappingTest, DefaultsAndImpliedValuesAreNotWritten)
{
    QBMidiControlMapping mapping(0, 3, 7, false, "mixer.lineVolume1");
    // The type equals what message type 3 implies here, so although it was set explicitly it is
    // left out of the written entry.
    mapping.setControlType("control");  // what a controller implies
    mapping.setHasOutput(true);
    const ValueDictionary written = mapping.propertyList();
    for (const char* key : {"controlType", "rotarySensitivity", "rotaryAcceleration", "modifier", "pickupMode", "flipped"})
        EXPECT_FALSE(written.contains(key)) << key;
    // The output has nothing of its own to store, but its empty dictionary is still written;
    // without it a reader could not tell that the mapping has an output.
    EXPECT_EQ(written.at("output"), Value(ValueDictionary{}));
}

TEST(QBMidiMappingTest, MatchingTakesNotesAsOneControlAndTheShiftButtonInBothStates)
{
    // Message types 0 and 1 count as the same control, so a mapping made for type 0 matches a type
    // 1 message on the same channel and data. Type 3 and another channel do not match.
    const QBMidiControlMapping noteOff(1, 0, 60, false, "turntable1.playPause");
    EXPECT_TRUE(noteOff.matchesChannelMessageTypeDataModifier(1, 1, 60, false, false));
    EXPECT_FALSE(noteOff.matchesChannelMessageTypeDataModifier(1, 3, 60, false, false));
    EXPECT_FALSE(noteOff.matchesChannelMessageTypeDataModifier(2, 1, 60, false, false));
    EXPECT_FALSE(noteOff.matchesChannelMessageTypeDataModifier(1, 1, 60, true, false));
    // The last two flags are the modifier of the message and that of the mapping being sought
    // here: a pressed modifier makes the plain mapping miss unless the last argument is true.
    EXPECT_TRUE(noteOff.matchesChannelMessageTypeDataModifier(1, 1, 60, true, true));
    // The mapping for the modifier key itself has to match in both states; otherwise its release,
    // which arrives while the modifier is still on, would find no mapping.
    const QBMidiControlMapping shift(0, 1, 1, false, "application.modifier");
    EXPECT_TRUE(shift.matchesChannelMessageTypeDataModifier(0, 1, 1, true, false));
    EXPECT_TRUE(shift.matchesChannelMessageTypeDataModifier(0, 1, 1, false, false));
}

TEST(QBMidiMappingTest, AnOutputFollowsItsControlUnlessSetOtherwise)
{
    QBMidiControlMapping bend(3, 6, 0, false, "turntable1.pitch");
    // Not every input type is used for the output: type 6 turns into 1 and type 2 into 3.
    bend.setHasOutput(true);
    EXPECT_EQ(bend.output()->midiMessageType(), 1);
    QBMidiControlMapping aftertouch(3, 2, 5, false, "turntable1.gain");
    aftertouch.setHasOutput(true);
    EXPECT_EQ(aftertouch.output()->midiMessageType(), 3);

    QBMidiControlMapping play(0, 1, 11, false, "turntable2.playPause");
    play.setHasOutput(true);
    QBMidiOutputMapping& light = *play.output();
    // The output shows a state rather than an action, so playPause on deck 2 gives isPlaying on
    // the same deck.
    EXPECT_EQ(light.keyPath(), "turntable2.isPlaying");
    light.setMidiChannel(0);  // its control's: no override
    play.setMidiChannel(5);
    EXPECT_EQ(light.midiChannel(), 5);
    // 40 differs from the control's 11, so it is kept as an override: moving the control to 12
    // leaves it alone, and it is the one key the output writes.
    light.setMidiData(40);
    play.setMidiData(12);
    EXPECT_EQ(light.midiData(), 40);
    EXPECT_EQ(light.propertyList(), (ValueDictionary{{"midiData", Value(40)}}));
}

TEST(QBMidiMappingTest, AConditionThatDoesNotParseLeavesTheMappingAlwaysActive)
{
    QBMidiControlMapping mapping(0, 1, 1, false, "turntable1.playPause");
    mapping.setCondition("modifier1 == 1");
    // The result tells whether the activity changed, not whether the condition holds: the empty
    // state turns the mapping off and gives true. The unparsable text further down leaves it on
    // and gives false.
    EXPECT_TRUE(mapping.evaluateConditionWithState({}));
    EXPECT_FALSE(mapping.isActive());
    EXPECT_TRUE(mapping.evaluateConditionWithState({1}));
    EXPECT_TRUE(mapping.isActive());
    mapping.setCondition("modifier1 == ");
    EXPECT_FALSE(mapping.evaluateConditionWithState({}));
    EXPECT_TRUE(mapping.isActive());
}

TEST(QBMidiMappingTest, AnOutputsEndsOutsideTheMidiRangeAreReplaced)
{
    QBMidiOutputMapping output;
    output.setMidiMinValue(-3);
    output.setMidiMaxValue(200);
    EXPECT_EQ(output.midiMinValue(), 0);
    EXPECT_EQ(output.midiMaxValue(), 127);
    // Channel 40 is brought to the top of the range, 15, and not wrapped, which would give 8.
    const auto read = QBMidiOutputMapping::fromPropertyList({{"midiChannel", Value(40)}});
    EXPECT_EQ(read->midiChannel(), 15);
}

struct LearnCase {
    std::string name;
    std::vector<float> values;
    std::string controlType;
};

// GoogleTest finds this by its name and argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const LearnCase& learnCase, std::ostream* out)
{
    *out << learnCase.name;
}

class QBMidiLearnDetectionTest : public ::testing::TestWithParam<LearnCase> {};

TEST_P(QBMidiLearnDetectionTest, FindsTheControlTypeFromTheValuesSent)
{
    QBMidiControlMapping mapping(0, 3, 20, false, "");
    for (const float value : GetParam().values) mapping.addMidiLearnValue(value);
    EXPECT_EQ(mapping.controlType(), GetParam().controlType);
}

// Repeats the pattern in whole rounds and then cuts to the exact count: four values asked for 30
// give eight rounds, 32 values, less two. The pattern must not be empty, or the loop would not
// end.
std::vector<float> repeated(std::initializer_list<float> pattern, std::size_t count)
{
    std::vector<float> values;
    while (values.size() < count)
        for (const float value : pattern) values.push_back(value);
    values.resize(count);
    return values;
}

// Small steps near 0 and 127 give "rotary", small steps on both sides of 64 give "rotary-64", and
// a sweep over the whole range gives "control". Two values, 127 and then 0, are enough for
// "button".
INSTANTIATE_TEST_SUITE_P(Values, QBMidiLearnDetectionTest,
                         ::testing::Values(LearnCase{"PressAndRelease", {127, 0}, "button"},
                                           LearnCase{"SmallStepsBothWays", repeated({1, 2, 127, 126, 4, 125}, 30), "rotary"},
                                           LearnCase{"StepsAroundTheCentre", repeated({65, 63, 66, 62}, 30), "rotary-64"},
                                           LearnCase{"AFaderSweep", repeated({0, 20, 40, 60, 80, 100, 120, 127}, 40), "control"}));

TEST(QBMidiMappingTest, AMappingReadFromAFileLearnsNothing)
{
    const auto mapping = QBMidiControlMapping::fromPropertyList(
        {{"midiChannel", Value(0)}, {"midiMessageType", Value(3)}, {"midiData", Value(20)}, {"keyPath", Value("mixer.crossfade")}});
    // The same press and release makes a freshly built mapping a button; here the type has to stay
    // as it was read.
    mapping->addMidiLearnValue(127);
    mapping->addMidiLearnValue(0);
    EXPECT_EQ(mapping->controlType(), "control");
}

}  // namespace
