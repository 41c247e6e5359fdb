/*
 * Checks what is known about control keys apart from running them: the model paths behind a key,
 * its title, the menus that offer it, and the names and tags shown for a mapping. Two tests build
 * the rig to compare these tables with the keys the live nodes declare, so a key added in one
 * place and forgotten in the other shows up here. The rest call static functions or short-lived
 * mappings and need no model.
 */
#include "Classes/midi/QBMidiModelMetadata.h"

#include "Classes/midi/QBMidiApplication.h"
#include "Classes/midi/QBMidiButtonModeTagTransformer.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiControlTypeTagTransformer.h"
#include "Classes/midi/QBMidiFloatToIntTransformer.h"
#include "Classes/midi/QBMidiMixer.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiSampler.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/midi/QBMidiUtils.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/LocalizedStrings.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

TEST(QBMidiModelMetadataTest, ADeckKeyGivesTheModelKeyPathsOfItsOwnDeck)
{
    const auto loop = QBMidiModelMetadata::metadataForMidiModelKeyPath("turntable2.loopingActive");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->controlType(), "button-toggle");
    // The deck number of the key asked for is carried into the state path, so deck 2's control
    // never reports deck 1's state.
    EXPECT_EQ(loop->modelStateKeyPath(), "turntable2.looping");
    const auto fader = QBMidiModelMetadata::metadataForMidiModelKeyPath("mixer.lineVolume2");
    ASSERT_TRUE(fader);
    EXPECT_EQ(fader->modelValueKeyPath(), "mixer.volumeEffectChannel2.currentValue");
    EXPECT_FALSE(QBMidiModelMetadata::metadataForMidiModelKeyPath("turntable1.noSuchKey"));
}

TEST(QBMidiModelMetadataTest, EveryControlKeyHasATitle)
{
    qbtest::ControlModelRig rig;
    const auto& strings = platform::LocalizedStrings::main();
    // Deck titles are stored once under "turntable." without a number, so the keys of deck 1's
    // node stand for both decks.
    std::vector<std::pair<std::string, std::vector<std::string>>> nodes = {{"turntable.", rig.midi->midiTurntableNumber(1)->controlKeys()},
                                                                          {"mixer.", rig.midi->mixer().controlKeys()},
                                                                          {"application.", rig.midi->application().controlKeys()},
                                                                          {"sampler.", rig.midi->sampler().controlKeys()}};
    std::size_t count = 0;
    for (const auto& [prefix, keys] : nodes)
        for (const std::string& key : keys) {
            // A lookup without an entry gives back the key itself, so a result that differs from
            // it shows that a title exists.
            EXPECT_NE(strings.localizedString(prefix + key, "MidiModelKeyPath"), prefix + key);
            ++count;
        }
    // Without a lower bound the loops would also pass if the nodes returned empty key lists.
    EXPECT_GT(count, 200u);
    EXPECT_EQ(QBMidiControlMapping::titleForMidiModelKeyPath("turntable1"), "Deck 1");
    EXPECT_EQ(QBMidiControlMapping::titleForMidiModelKeyPath("turntable1.playPause"), "Play/Pause");
}

TEST(QBMidiModelMetadataTest, TheMenusOfferBothDecksAndWholeKeyPathsThatTheModelHas)
{
    qbtest::ControlModelRig rig;
    const auto targets = QBMidiControlMapping::mappingMenuTargetKeysForControlType("rotary-64");
    // Stops the test before the entries are indexed; both decks come first, followed by at least
    // one more target.
    ASSERT_GE(targets.size(), 3u);
    EXPECT_EQ(targets[0], Value("turntable1"));
    EXPECT_EQ(targets[1], Value("turntable2"));
    for (const std::string type : {"button", "control"})
        for (const Value& target : QBMidiControlMapping::mappingMenuTargetKeysForControlType(type)) {
            const auto keys = QBMidiControlMapping::mappingMenuKeysForTargetKey(target.asString(), type);
            ASSERT_TRUE(keys) << target.asString();
            for (const Value& key : *keys) {
                std::string_view rest;
                const std::string& path = key.asString();
                // The lookup gives the node and leaves the remaining part of the path in rest,
                // which is then the key to ask the node for.
                QBMidiModelNode* node = rig.midi->nodeForKeyPath(path, &rest);
                // Scratching paths are accepted by their own list; for the others the node must
                // exist before it is asked, which the order of the && ensures.
                EXPECT_TRUE(QBMidiModel::scratchingEventKeyPaths().contains(path) || (node && node->hasControlKey(rest))) << path;
            }
        }
    QBMidiControlMapping fader(0, 3, 7, false, "mixer.lineVolume1");
    // The target is the part of the key path before the dot, and "action" is the other identifier
    // that has keys to offer.
    EXPECT_EQ(fader.keyForIdentifier("target"), "mixer");
    EXPECT_TRUE(fader.availableKeysForIdentifier("action"));
    EXPECT_FALSE(fader.availableKeysForIdentifier("other"));
}

TEST(QBMidiModelMetadataTest, NoteNamesDescriptionsAndTransformers)
{
    // Twelve notes make an octave and note 0 lies in octave -1: 60 / 12 - 1 is 4, giving C4, and
    // 127 is ten octaves and 7 semitones, giving G9.
    EXPECT_EQ(QBMidiUtils::nameOfNote(0), "C-1");
    EXPECT_EQ(QBMidiUtils::nameOfNote(60), "C4");
    EXPECT_EQ(QBMidiUtils::nameOfNote(127), "G9");
    EXPECT_EQ(QBMidiControlMapping(0, 1, 60, true, "").controlDescription(), "Note C4 (SHIFT)");
    EXPECT_EQ(QBMidiControlMapping(0, 3, 7, false, "").controlDescription(), "CC 7");
    // Channels are stored from 0 and shown from 1, so 2 reads as "Channel 3"; the controller
    // number appears in decimal and hexadecimal.
    EXPECT_EQ(QBMidiControlMapping(2, 3, 7, false, "").longDescription(), "Fader or Knob\nCC 7 (07h)\nChannel 3");
    const auto& toInt = QBMidiFloatToIntTransformer::valueTransformer();
    // Halves round away from zero in both directions; rounding to even would give 2 and -2.
    EXPECT_EQ(toInt.reverseTransformedValue(Value(2.5)), Value(3));
    EXPECT_EQ(toInt.reverseTransformedValue(Value(-2.5)), Value(-3));
    EXPECT_EQ(QBMidiButtonModeTagTransformer::valueTransformer().transformedValue(Value("hold")), Value(2));
    // Tag 5 stands for no button mode, so the way back gives an empty value and not a default
    // mode.
    EXPECT_EQ(QBMidiButtonModeTagTransformer::valueTransformer().reverseTransformedValue(Value(5)), Value());
    EXPECT_EQ(QBMidiControlTypeTagTransformer::valueTransformer().reverseTransformedValue(Value(6)), Value("rotary-absolute"));
}

}  // namespace
