/*
 * Checks the MIDI bytes a device's packet sender puts out as the model changes, including
 * blinking, learning, teardown and setting overrides. A test changes a deck, a volume or a
 * display, the output bound to that key path turns it into packets, and rig.sent() hands back
 * those gathered since it was last called. Each expectation therefore covers just the steps after
 * the previous one, and leaving out a call would mix their packets. Blinking moves only with
 * rig.advance.
 */
#include "Classes/midi/QBMidiPacketSender.h"

#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableDisplay.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Support/MidiDeviceRig.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueDictionary;
using Packets = std::vector<std::vector<std::uint8_t>>;
using qbtest::MidiDeviceRig;

// The four addressing keys overwrite any of the same name in more. Channels count from 0 and fill
// the low half of the status byte; type 1 sends 0x90 and type 3 sends 0xB0, so type 3 on channel 2
// gives 0xB2.
Value output(int channel, int type, int data, const std::string& keyPath, ValueDictionary more = {})
{
    more["midiChannel"] = Value(channel);
    more["midiMessageType"] = Value(type);
    more["midiData"] = Value(data);
    more["keyPath"] = Value(keyPath);
    return Value(std::move(more));
}

struct OutputCase {
    std::string name;
    Value entry;
    float volume;  // line 1's volume, 0 … 1
    Packets expected;
};

void PrintTo(const OutputCase& outputCase, std::ostream* out)
{
    *out << outputCase.name;
}

class QBMidiOutputRuleTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(QBMidiOutputRuleTest, SendsTheModelValue)
{
    MidiDeviceRig rig({}, {GetParam().entry});
    // From another value first: an unchanged value sends nothing.
    Effect& volume = *rig.rig.model->mixer()->volumeEffectForChannel(1);
    // Starts at 0.6, or at 0.3 for a case that asks for 0.6 itself, so that the second call is a
    // real change.
    volume.setCurrentValue(GetParam().volume == 0.6f ? 0.3f : 0.6f);
    volume.setCurrentValue(GetParam().volume);
    const Packets sent = rig.sent();
    ASSERT_FALSE(sent.empty());
    // The starting value may send packets of its own, so only the last ones are compared, as many
    // as the case expects.
    EXPECT_EQ(Packets(sent.end() - static_cast<std::ptrdiff_t>(GetParam().expected.size()), sent.end()), GetParam().expected);
}

const std::string kVolume = "mixer.volumeEffectChannel1.currentValue";

// Without the "control" type an output knows just on and off, so 0.3 already sends the maximum.
// With it the value is blended: 10 + 0.5 * 90 = 55, and with the ends reversed 100 - 0.25 * 90 =
// 77.5, sent as 78. highRes adds a second message for the low seven bits, on the controller 32
// above the first: 7 and 0x27.
INSTANTIATE_TEST_SUITE_P(
    Outputs, QBMidiOutputRuleTest,
    ::testing::Values(
        OutputCase{"OnIsTheMaximum", output(0, 1, 5, kVolume), 0.3f, {{0x90, 5, 127}}},
        OutputCase{"OffIsTheMinimum", output(0, 1, 5, kVolume, {{"midiMinValue", Value(3)}}), 0.0f, {{0x90, 5, 3}}},
        OutputCase{"FlippedOnIsTheMinimum", output(0, 1, 5, kVolume, {{"flipped", Value(true)}}), 0.3f, {{0x90, 5, 0}}},
        OutputCase{"ABlendScalesBetweenItsEnds",
                   output(2, 3, 9, kVolume, {{"controlType", Value("control")}, {"midiMinValue", Value(10)}, {"midiMaxValue", Value(100)}}),
                   0.5f, {{0xB2, 9, 55}}},
        OutputCase{"ABlendWithItsEndsReversedStaysBetweenThem",
                   output(2, 3, 9, kVolume, {{"controlType", Value("control")}, {"midiMinValue", Value(100)}, {"midiMaxValue", Value(10)}}),
                   0.25f, {{0xB2, 9, 78}}},
        OutputCase{"AHighResolutionPair", output(0, 3, 7, kVolume, {{"controlType", Value("control")}, {"highRes", Value(true)}}), 1.0f,
                   {{0xB0, 7, 0x7F}, {0xB0, 0x27, 0x7F}}}));

TEST(QBMidiPacketSenderTest, APlayLightBlinksNearTheEndAndThenShowsThePlayStateAgain)
{
    // The empty output dictionary is enough to give the button a light at the control's own
    // address, 0x90 with note 11.
    MidiDeviceRig rig({qbtest::controlEntry(0, 1, 11, "turntable1.playPause", {{"output", Value(ValueDictionary{})}})});
    Turntable& deck = rig.rig.deck(1);
    deck.setIsPlaying(true);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}}));
    TurntableDisplay& display = *deck.display();
    display.setIsApproachingEndOfSong(true);
    rig.advance(0.25);
    rig.advance(0.25);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}, {0x90, 11, 0}, {0x90, 11, 127}}));
    // Paused while lit, the blink sends nothing; once resumed, its next change is to dark.
    rig.sender().setBlinkingPaused(true);
    rig.advance(0.5);
    EXPECT_TRUE(rig.sent().empty());
    rig.sender().setBlinkingPaused(false);
    rig.advance(0.25);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 0}}));
    // The blink ends in its dark phase here, so the play state has to be sent again, or the light
    // of a playing deck would stay dark.
    display.setIsApproachingEndOfSong(false);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}}));
    rig.advance(1.0);
    EXPECT_TRUE(rig.sent().empty());
}

TEST(QBMidiPacketSenderTest, ADisabledDeviceSendsNothingAndTearDownSwitchesTheLightsOff)
{
    MidiDeviceRig rig({}, {output(0, 1, 5, kVolume)});
    rig.device->setEnabled(false);
    rig.rig.model->mixer()->volumeEffectForChannel(1)->setCurrentValue(0.7f);
    EXPECT_TRUE(rig.sent().empty());
    rig.device->setEnabled(true);
    rig.rig.model->mixer()->volumeEffectForChannel(1)->setCurrentValue(0.8f);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 5, 127}}));
    rig.device->destroy();
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 5, 0}}));
}

TEST(QBMidiPacketSenderTest, APacketLongerThanAListIsNotSent)
{
    MidiDeviceRig rig;
    // 0xF0 and 0xF7 open and close a system exclusive message, so it is the length of 300 bytes
    // that keeps this one back; the short one below goes out whole.
    std::vector<std::uint8_t> sysex(300, 0x01);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    rig.sender().sendSysex(sysex);
    EXPECT_TRUE(rig.sent().empty());
    rig.sender().sendSysex(std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    EXPECT_EQ(rig.sent(), (Packets{{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}));
}

}  // namespace

namespace {

TEST(QBMidiPacketSenderTest, LearningMovesTheLightsWithTheWorkingCopyAndPutsTheSavedOnesBack)
{
    MidiDeviceRig rig({qbtest::controlEntry(0, 1, 11, "turntable1.playPause", {{"output", Value(ValueDictionary{})}})});
    Turntable& deck1 = rig.rig.deck(1);
    Turntable& deck2 = rig.rig.deck(2);
    deck1.setIsPlaying(true);
    deck2.setIsPlaying(false);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}}));
    deck1.display()->setIsApproachingEndOfSong(true);  // the play light blinks, lit first
    rig.advance(0.25);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}, {0x90, 11, 0}}));

    // Learning edits a working copy of the mappings. The snapshot lists lights by the key path
    // they follow, so the playPause button appears under isPlaying.
    rig.device->setMidiLearn(true);
    ASSERT_TRUE(rig.sender().learnSnapshot().has_value());
    EXPECT_TRUE(rig.sender().learnSnapshot()->contains("turntable1.isPlaying"));
    EXPECT_TRUE(rig.sent().empty()) << "the working copy's lights equal the saved ones";
    rig.advance(0.25);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}})) << "and the blink goes on";

    // A mapping inserted into the working copy lights its button and follows its deck.
    auto learned = std::make_shared<QBMidiControlMapping>(0, 1, 12, false, "turntable2.playPause");
    learned->setHasOutput(true);
    rig.processor().insertControlMapping(learned, 1);
    // The light, then its blinking twin, which does not blink and so restores it.
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 12, 0}, {0x90, 12, 0}}));
    EXPECT_TRUE(rig.sender().learnSnapshot()->contains("turntable2.isPlaying"));
    // Just one packet this time: the light follows the deck, while its twin stays silent because
    // deck 2 is not near its end.
    deck2.setIsPlaying(true);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 12, 127}}));
    rig.advance(0.25);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 0}})) << "the blink is not restarted by the edit";

    // Leaving learning without saving: the learned light goes dark and follows nothing.
    rig.device->setMidiLearn(false);
    EXPECT_FALSE(rig.sender().learnSnapshot().has_value());
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 12, 0}}));
    deck2.setIsPlaying(false);
    EXPECT_TRUE(rig.sent().empty());
    rig.advance(0.25);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}}));
    deck1.display()->setIsApproachingEndOfSong(false);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}})) << "the saved light shows the play state again";
    rig.advance(1.0);
    EXPECT_TRUE(rig.sent().empty());
}

TEST(QBMidiPacketSenderTest, AnEditedLightFollowsItsNewKeyPathAndRange)
{
    MidiDeviceRig rig({qbtest::controlEntry(0, 1, 11, "turntable1.playPause", {{"output", Value(ValueDictionary{})}})});
    Turntable& deck1 = rig.rig.deck(1);
    Turntable& deck2 = rig.rig.deck(2);
    deck1.setIsPlaying(true);
    deck2.setIsPlaying(false);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}}));
    rig.device->setMidiLearn(true);
    // Fetched after learning began, so the edits below go to the working copy and reach the sender
    // without inserting the mapping again.
    QBMidiControlMapping& button = *rig.processor().controlMappings().front();
    button.setKeyPath("turntable2.playPause");
    // The light, then its new blinking twin, which restores it.
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 0}, {0x90, 11, 0}})) << "the light shows its new deck at once";
    EXPECT_FALSE(rig.sender().learnSnapshot()->contains("turntable1.isPlaying"));
    deck1.setIsPlaying(false);
    EXPECT_TRUE(rig.sent().empty());
    deck2.setIsPlaying(true);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 127}}));
    // Deck 2 is playing, so the light is on and the new maximum goes out at once, from the light
    // and its twin alike.
    button.output()->setMidiMaxValue(100);
    EXPECT_EQ(rig.sent(), (Packets{{0x90, 11, 100}, {0x90, 11, 100}}));
    button.output()->setMidiChannel(2);
    EXPECT_EQ(rig.sent(), (Packets{{0x92, 11, 100}, {0x92, 11, 100}, {0x90, 11, 0}})) << "the light moves, its old address goes dark";
}

TEST(QBMidiPacketSenderTest, AControllerClassesSettingOverridesHoldFromSetUpToTearDown)
{
    struct HamsterSender : QBMidiPacketSender {
        using QBMidiPacketSender::QBMidiPacketSender;
        ValueDictionary userDefaultOverrides() const override { return {{"DJMidiHamsterSwitch", Value(true)}}; }
    };
    // The mapping file below names its class "RigHamster"; the sender is registered under that
    // name with "Sender" added, which is how the two are matched.
    QBMidiConfiguration::registerSenderClass("RigHamsterSender", [](const platform::ValueArray& outputs, QBMidiDevice& owner) {
        return platform::Ref<QBMidiPacketSender>(platform::make<HamsterSender>(outputs, owner));
    });
    // The standard defaults are shared by the whole process, so the key gets a known value first
    // and is removed at the end to keep it from reaching other tests.
    auto& defaults = platform::Defaults::standard();
    defaults.setBoolForKey(false, "DJMidiHamsterSwitch");
    MidiDeviceRig rig;
    const std::string path = rig.folder.pathOf("Hamster.quibMidiMapping");
    platform::PropertyList::writeFile(Value(ValueDictionary{{"customClassName", Value("RigHamster")}}), path,
                                      platform::PropertyList::Format::xml);
    rig.device->setConfiguration(QBMidiConfiguration::withConfigFile(path));
    EXPECT_FALSE(defaults.boolForKey("DJMidiHamsterSwitch")) << "the set-up comes on the next turn";
    // Advancing by zero runs the deferred set-up without moving the clock.
    rig.advance(0.0);
    EXPECT_TRUE(defaults.boolForKey("DJMidiHamsterSwitch"));
    // Teardown puts back the false that was stored before the override.
    rig.device->destroy();
    EXPECT_FALSE(defaults.boolForKey("DJMidiHamsterSwitch"));
    defaults.removeObjectForKey("DJMidiHamsterSwitch");
}

}  // namespace
