/*
 * Feeds MIDI events to a device's packet processor and checks the values and model changes that
 * come out. Some tests call midiModelValueForEvent directly to see the number made of one event;
 * others send raw bytes through the rig and look at decks, volumes and the device's selection. The
 * mapping entries given to the rig decide which key path an event reaches. State such as a last
 * value, a toggle or the mapping that took a press is kept between events, so the order of the
 * sends matters.
 */
#include "Classes/midi/QBMidiPacketProcessor.h"

#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiModel.h"
#include "Support/MidiDeviceRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Value;
using platform::ValueDictionary;
using qbtest::controlEntry;
using qbtest::MidiDeviceRig;

// The value a mapping entry makes of one event, on a device of its own.
double valueOf(const Value& entry, QBMidiEvent event, const std::string& keyPath)
{
    MidiDeviceRig rig({entry});
    QBMidiPacketProcessor& processor = rig.processor();
    const auto result = processor.midiModelValueForEvent(event, keyPath, processor.controlMappings().front().get());
    // std::get throws if the variant holds another type, such as the scratching event of a jog
    // key, so this helper fits only keys that give a plain number.
    return std::get<double>(result);
}

QBMidiEvent event(std::uint8_t status, std::uint8_t data, double value)
{
    QBMidiEvent made;
    made.status = status;
    made.data = data;
    made.value = value;
    return made;
}

struct ValueCase {
    std::string name;
    Value entry;
    QBMidiEvent event;
    double expected;
};

void PrintTo(const ValueCase& valueCase, std::ostream* out)
{
    *out << valueCase.name;
}

class QBMidiValueRuleTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(QBMidiValueRuleTest, GivesTheControlValue)
{
    const auto& entry = GetParam().entry.asDictionary();
    EXPECT_NEAR(valueOf(GetParam().entry, GetParam().event, entry.at("keyPath").asString()), GetParam().expected, 1e-9);
}

// This key takes signed steps, so its cases expect 1, -1 or -2 rather than a value from 0 to 127.
const std::string kRelative = "turntable1.skipRotary";

// A press gives 127 whatever its velocity, here 33. A plain rotary counts back from 128, so 127 is
// -1 and 126 is -2; "rotary-64" counts from 64. Sensitivity 200 doubles a step and flipped turns
// its sign, so 1 becomes -2. A flipped fader gives 127 - 27 = 100. On an absolute key an encoder
// moves the model's present value, here 63.5: 20 steps are cut to 5, giving 68.5, and 126 gives
// 61.5.
INSTANTIATE_TEST_SUITE_P(
    Events, QBMidiValueRuleTest,
    ::testing::Values(
        ValueCase{"NoteOnWithVelocityZeroIsARelease", controlEntry(0, 1, 11, "turntable1.playPause"), event(0x90, 11, 0), 0},
        ValueCase{"NoteOnIsAPress", controlEntry(0, 1, 11, "turntable1.playPause"), event(0x90, 11, 33), 127},
        ValueCase{"NoteOffIsARelease", controlEntry(0, 1, 11, "turntable1.playPause"), event(0x80, 11, 64), 0},
        ValueCase{"RotaryOneIsAStepForward", controlEntry(0, 3, 1, kRelative, {{"controlType", Value("rotary")}}), event(0xB0, 1, 1), 1},
        ValueCase{"RotaryTopIsAStepBack", controlEntry(0, 3, 1, kRelative, {{"controlType", Value("rotary")}}), event(0xB0, 1, 127), -1},
        ValueCase{"RotaryZeroCountsAsOne", controlEntry(0, 3, 1, kRelative, {{"controlType", Value("rotary")}}), event(0xB0, 1, 0), 1},
        ValueCase{"RotaryFlippedAndFaster",
                  controlEntry(0, 3, 1, kRelative, {{"controlType", Value("rotary")}, {"rotarySensitivity", Value(200)}, {"flipped", Value(true)}}),
                  event(0xB0, 1, 1), -2},
        ValueCase{"RotaryCentredAbove", controlEntry(0, 3, 1, kRelative, {{"controlType", Value("rotary-64")}}), event(0xB0, 1, 65), 1},
        ValueCase{"RotaryCentredBelow", controlEntry(0, 3, 1, kRelative, {{"controlType", Value("rotary-64")}}), event(0xB0, 1, 63), -1},
        ValueCase{"FlippedFader", controlEntry(0, 3, 7, "mixer.lineVolume1", {{"flipped", Value(true)}}), event(0xB0, 7, 27), 100},
        ValueCase{"EncoderOnAnAbsoluteKeyMovesAtMostFiveSteps", controlEntry(0, 3, 16, "turntable1.gain", {{"controlType", Value("rotary")}}),
                  event(0xB0, 16, 20), 127 * 0.5 + 5},
        ValueCase{"EncoderOnAnAbsoluteKeyBackwards", controlEntry(0, 3, 16, "turntable1.gain", {{"controlType", Value("rotary")}}),
                  event(0xB0, 16, 126), 127 * 0.5 - 2}));

TEST(QBMidiPacketProcessorTest, AnAbsoluteJogCountsItsTurnsAcrossTheWrap)
{
    MidiDeviceRig rig({controlEntry(0, 3, 21, "turntable1.scratchingWheelMove", {{"controlType", Value("rotary-absolute")}})});
    QBMidiPacketProcessor& processor = rig.processor();
    QBMidiControlMapping& jog = *processor.controlMappings().front();
    // Stands for the position an earlier event left. From 120 to 5 is 13 steps forward across the
    // end of the 128 values but 115 back, so the move counts as one turn forward.
    jog.lastMidiValue = 120;
    std::int32_t turns = 0;
    const auto value = processor.midiModelValueForEvent(event(0xB0, 21, 5), "turntable1.scratchingWheelMove", &jog, &turns);
    EXPECT_EQ(turns, 1);
    EXPECT_DOUBLE_EQ(std::get<QBScratchingEvent>(value).midiValue, 120.0);
}

TEST(QBMidiPacketProcessorTest, TheImplicitAbsoluteJogStepsFromItsOwnLastValue)
{
    // There is no mapping entry and the calls pass a null mapping, so the last value cannot come
    // from a mapping's lastMidiValue and has to be kept elsewhere between the events.
    MidiDeviceRig rig({}, {}, {{"controlType", Value("rotary-absolute")}});
    QBMidiPacketProcessor& processor = rig.processor();
    const auto step = [&](double raw) {
        const auto value = processor.midiModelValueForEvent(event(0xB0, 0, raw), "turntable1.scratchingWheelMove", nullptr);
        return std::get<QBScratchingEvent>(value).midiValue;
    };
    // The first event is measured from 64, the later ones from the event before: 650 gives 10, 700
    // then gives 50, and 600 gives -100.
    EXPECT_DOUBLE_EQ(step(650), (65 - 64) * 10.0);
    EXPECT_DOUBLE_EQ(step(700), (70 - 65) * 10.0);
    EXPECT_DOUBLE_EQ(step(600), (60 - 70) * 10.0);
}

TEST(QBMidiPacketProcessorTest, AFaderWithPickUpWaitsUntilItReachesTheModelValue)
{
    MidiDeviceRig rig({controlEntry(0, 3, 7, "mixer.lineVolume1", {{"pickupMode", Value(true)}})});
    Effect& volume = *rig.rig.model->mixer()->volumeEffectForChannel(1);
    rig.send({0xB0, 0x07, 100});
    EXPECT_NEAR(volume.currentValue(), 100.0f / 127.0f, 1e-3f);
    volume.setCurrentValue(20.0f / 127.0f);  // the screen moves it
    // Going from 100 to 90 does not pass the model's 20, so the volume stays. The pick-up state
    // turns active and reports where the fader is, 90/127.
    rig.send({0xB0, 0x07, 90});
    EXPECT_NEAR(volume.currentValue(), 20.0f / 127.0f, 1e-4f);
    EXPECT_EQ(rig.rig.model->valueForKeyPath("mixer.pickupState.lineVolume1.active"), Value(true));
    EXPECT_NEAR(rig.rig.model->valueForKeyPath("mixer.pickupState.lineVolume1.value").toDouble(), 90.0 / 127.0, 1e-9);
    rig.send({0xB0, 0x07, 10});  // passes through 20
    // Once it has crossed 20 on the way from 90, the fader sets its own position, 10, not the
    // value it passed.
    EXPECT_NEAR(volume.currentValue(), 10.0f / 127.0f, 1e-3f);
    EXPECT_EQ(rig.rig.model->valueForKeyPath("mixer.pickupState.lineVolume1.active"), Value(false));
}

TEST(QBMidiPacketProcessorTest, AToggleButtonOnAHoldKeyTurnsItOnAndOffWithItsPresses)
{
    MidiDeviceRig rig({controlEntry(0, 1, 12, "turntable1.reverseValue", {{"buttonMode", Value("toggle")}})});
    Turntable& deck = rig.rig.deck(1);
    rig.send({0x90, 12, 127});
    // This release must change nothing; on a plain hold key it would turn reverse off again.
    rig.send({0x80, 12, 0});
    EXPECT_TRUE(deck.reverse());
    rig.send({0x90, 12, 127});
    EXPECT_FALSE(deck.reverse());
    rig.send({0x80, 12, 0});
    EXPECT_FALSE(deck.reverse());
}

TEST(QBMidiPacketProcessorTest, ShiftPicksTheShiftedMappingAndItsReleaseEvenAfterShiftWasLetGo)
{
    MidiDeviceRig rig({controlEntry(0, 1, 1, "application.modifier"), controlEntry(0, 1, 11, "turntable1.playPause"),
                       controlEntry(0, 1, 11, "turntable1.bpmSync", {{"modifier", Value(true)}}), controlEntry(0, 1, 12, "turntable2.playPause")});
    Turntable& deck1 = rig.rig.deck(1);
    Turntable& deck2 = rig.rig.deck(2);
    rig.send({0x90, 1, 127});
    EXPECT_TRUE(rig.processor().model().modifier());
    rig.send({0x90, 11, 127});
    // Shift goes up before the button does. The button's release still belongs to the bpmSync
    // mapping that took its press; sent to the plain mapping, it would be a release without a
    // press.
    rig.send({0x90, 1, 0});
    rig.send({0x90, 11, 0});
    EXPECT_FALSE(deck1.isPlaying()) << "the shifted press went to the sync key";
    rig.send({0x90, 1, 127});
    rig.send({0x90, 12, 127});  // no shifted mapping: the plain one answers
    rig.send({0x90, 12, 0});
    EXPECT_TRUE(deck2.isPlaying());
}

TEST(QBMidiPacketProcessorTest, AnIgnoredEventRecordsItsValueAndSetsNothing)
{
    MidiDeviceRig rig({controlEntry(0, 3, 7, "mixer.lineVolume1")});
    Effect& volume = *rig.rig.model->mixer()->volumeEffectForChannel(1);
    volume.setCurrentValue(0.25f);
    QBMidiControlMapping* fader = rig.processor().controlMappings().front().get();
    // Holds for a single event: 120 is stored as the last value but leaves the volume at 0.25, and
    // the 127 after it sets the volume to 1.
    rig.processor().ignoreNextEventForMapping(fader);
    rig.send({0xB0, 0x07, 120});
    EXPECT_FLOAT_EQ(volume.currentValue(), 0.25f);
    EXPECT_EQ(fader->lastMidiValue, 120.0);
    rig.send({0xB0, 0x07, 127});
    EXPECT_FLOAT_EQ(volume.currentValue(), 1.0f);
}

TEST(QBMidiPacketProcessorTest, AConditionOnTheModifierStateSwitchesItsMappingAndItsLight)
{
    MidiDeviceRig rig({controlEntry(0, 1, 2, "modifierState.modifier1"),
                       controlEntry(0, 1, 11, "turntable1.playPause", {{"condition", Value("modifier1 == 0")}, {"output", Value(ValueDictionary{})}})});
    // Holding modifier1 makes the condition false, so the play mapping sends its light's off value
    // at once and its button does nothing until the modifier is released.
    rig.send({0x90, 2, 127});
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{{0x90, 11, 0}}));
    rig.send({0x90, 11, 127});
    EXPECT_FALSE(rig.rig.deck(1).isPlaying());
    rig.send({0x90, 2, 0});
    rig.send({0x90, 11, 127});
    EXPECT_TRUE(rig.rig.deck(1).isPlaying());
}

TEST(QBMidiPacketProcessorTest, ADisabledDeviceMakesNoEventsAndAGoneOneTakesNoMore)
{
    MidiDeviceRig rig({controlEntry(0, 1, 11, "turntable1.playPause")});
    rig.device->setEnabled(false);
    rig.send({0x90, 11, 127});
    EXPECT_FALSE(rig.rig.deck(1).isPlaying());
    // Enabled again first, so that after destroy only the teardown can be what stops the press.
    rig.device->setEnabled(true);
    rig.device->destroy();
    rig.send({0x90, 11, 127});
    EXPECT_FALSE(rig.rig.deck(1).isPlaying());
}

}  // namespace

namespace {

TEST(QBMidiPacketProcessorTest, EachDeviceDrivesTheDeckItSelected)
{
    // A turntableSelected key path names no fixed deck: it goes to the deck this device has
    // selected, deck 1 at the start.
    MidiDeviceRig rig({controlEntry(0, 1, 20, "application.turntable2Selected"), controlEntry(0, 1, 11, "turntableSelected.playPause"),
                       controlEntry(0, 1, 21, "application.turntableToggleSelected")});
    EXPECT_EQ(rig.device->turntableSelected(), &rig.rig.deck(1));
    rig.send({0x90, 20, 127});
    rig.send({0x90, 11, 127});
    EXPECT_TRUE(rig.rig.deck(2).isPlaying());
    EXPECT_FALSE(rig.rig.deck(1).isPlaying());
    rig.send({0x90, 21, 127});
    EXPECT_EQ(rig.device->turntableSelected(), &rig.rig.deck(1));
}

}  // namespace
