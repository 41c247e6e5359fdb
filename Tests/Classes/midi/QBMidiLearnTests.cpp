/*
 * Exercises MIDI learn: touched controls become mappings in a working copy of the list, which is
 * then saved, reverted or dropped. Turning learn on puts the copy in place of the saved mappings,
 * and turning it off brings the saved ones back unless the copy was saved. Observers of the
 * processor's isEdited key hear about edits to whichever list is current. The tests send raw MIDI
 * bytes through a device rig and then look at the mapping list, the notices or the stored file.
 */
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiPacketProcessor.h"

#include "Support/MidiDeviceRig.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"

#include <gtest/gtest.h>

#include <functional>


namespace {

using platform::Value;
using qbtest::controlEntry;
using qbtest::MidiDeviceRig;

class QBMidiLearnTest : public ::testing::Test {
protected:
    QBMidiPacketProcessor& processor() { return device.processor(); }
    // Asks for the list on each call and does not hold on to it, since the current list changes
    // when learning starts or ends.
    std::size_t count() { return processor().controlMappings().size(); }

    // Starts with one mapping, note 11 on status 0x91, which plays or pauses turntable 2.
    MidiDeviceRig device{{controlEntry(1, 1, 11, "turntable2.playPause")}};
};

TEST_F(QBMidiLearnTest, LearningWithoutTouchingAnythingChangesNothing)
{
    device.device->setMidiLearn(true);
    EXPECT_FALSE(processor().isEdited());
    device.device->setMidiLearn(false);
    EXPECT_EQ(count(), 1u);
}

TEST_F(QBMidiLearnTest, AnUnmappedControlBecomesOneMappingOnTheLastOnesTarget)
{
    std::vector<std::string> activated;
    // Records the key path at the moment of activation, so later changes to a mapping do not alter
    // what was noted.
    device.device->setMappingActivatedHandler([&](QBMidiControlMapping& mapping) { activated.push_back(mapping.keyPath()); });
    device.device->setMidiLearn(true);
    // Status 0xB1 splits into channel 1 and message type 3, a controller, and 0x30 is the
    // controller number; the checks below read these back from the new mapping.
    device.send({0xB1, 0x30, 0x40});
    ASSERT_EQ(count(), 2u);
    const QBMidiControlMapping& learned = *processor().controlMappings().back();
    EXPECT_EQ(learned.midiChannel(), 1);
    EXPECT_EQ(learned.midiMessageType(), 3);
    EXPECT_EQ(learned.midiData(), 0x30);
    // Only the target is taken over from the last mapping, not its playPause, so the learned key
    // path is the bare "turntable2" until an editor completes it.
    EXPECT_EQ(learned.targetKey(), "turntable2");
    device.send({0xB1, 0x30, 0x41});
    EXPECT_EQ(count(), 2u) << "the control now has its mapping";
    EXPECT_TRUE(processor().isEdited());
    device.send({0x91, 11, 0});  // a release tells the editor nothing
    device.send({0xC1, 0x05});   // program changes are never learned
    EXPECT_EQ(count(), 2u);
    // Two activations: one when the control is learned and one when it is touched again. The
    // release and the program change add none.
    EXPECT_EQ(activated, (std::vector<std::string>{"turntable2", "turntable2"}));
    processor().midiLearnRevert();
    EXPECT_EQ(count(), 1u);
    EXPECT_FALSE(processor().isEdited());
}

TEST_F(QBMidiLearnTest, ADisregardedControlIsNotLearned)
{
    // Disregarded controls are listed as status × 256 + data, here 176 × 256 + 7 = 45063. The
    // match needs both parts, so controller 8 of the same status can be learned.
    const auto listing = platform::make<QBMidiPacketProcessor>(platform::ValueArray{}, platform::ValueArray{Value(0xB0 * 256 + 7)},
                                                               platform::ValueDictionary{}, *device.device);
    EXPECT_TRUE(listing->midiLearnIgnoreEvent({0, nullptr, 64, 0xB0, 7}));
    EXPECT_FALSE(listing->midiLearnIgnoreEvent({0, nullptr, 64, 0xB0, 8}));
    // Channel pressure is ignored although the list does not name it.
    EXPECT_TRUE(listing->midiLearnIgnoreEvent({0, nullptr, 64, 0xD0, 0}));
    listing->destroy();
}

TEST_F(QBMidiLearnTest, SavingKeepsTheLearnedMappingsInTheFile)
{
    device.device->setMidiLearn(true);
    device.send({0xB1, 0x30, 0x40});
    // Completes the learned mapping with a full key path before saving; it is the last one of the
    // working copy.
    processor().controlMappings().back()->setKeyPath("turntable2.gain");
    ASSERT_TRUE(device.device->midiLearnSave());
    EXPECT_FALSE(device.device->isEdited());
    // Reads the stored file afresh, so the count of two comes from disk and not from the mappings
    // in memory.
    const auto again = QBMidiConfiguration::withConfigFile(*device.device->configuration()->storedConfigFile());
    EXPECT_EQ(again->midiConfig().at("controls").count(), 2u);
}

// An edit of a mapping of the list, made anywhere, reaches whoever follows the list: once per
// edit, after it, and only when the mapping's entry changed.
TEST_F(QBMidiLearnTest, AnEditOfOneMappingIsAnnouncedOnceAfterItIsMade)
{
    struct EditCase {
        const char* name;
        std::function<void(QBMidiControlMapping&)> edit;
        // How many notices the edit has to cause; 0 for a change that leaves the mapping's entry
        // as it was.
        int notices;
    };
    // The status case changes channel and type together, from 0x91 to 0xB3, and still counts as
    // one edit. The active flag is not stored in the entry and so stays silent.
    const std::vector<EditCase> cases = {
        {"key path", [](QBMidiControlMapping& m) { m.setKeyPath("turntable2.cue"); }, 1},
        {"the same key path", [](QBMidiControlMapping& m) { m.setKeyPath("turntable2.playPause"); }, 0},
        {"status (channel and type in one)", [](QBMidiControlMapping& m) { m.setMidiStatus(0xB3); }, 1},
        {"control type", [](QBMidiControlMapping& m) { m.setControlType("rotary"); }, 1},
        {"sensitivity", [](QBMidiControlMapping& m) { m.setRotarySensitivity(150.0f); }, 1},
        {"modifier", [](QBMidiControlMapping& m) { m.setModifier(true); }, 1},
        {"a light added", [](QBMidiControlMapping& m) { m.setHasOutput(true); }, 1},
        {"the light's maximum",
         [](QBMidiControlMapping& m) {
             // Two edits in one case: adding the light is the first notice and changing its
             // maximum the second.
             m.setHasOutput(true);
             m.output()->setMidiMaxValue(90);
         },
         2},
        {"the whole entry", [](QBMidiControlMapping& m) { m.setPropertyList({{"midiData", Value(40)}, {"flipped", Value(true)}}); }, 1},
        {"active (no part of the entry)", [](QBMidiControlMapping& m) { m.setActive(false); }, 0},
    };
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.name);
        device.device->setMidiLearn(true);
        // Has to be fetched after learning starts, because that is when the working copy takes the
        // place of the saved list.
        const auto mapping = processor().controlMappings().front();
        int notices = 0;
        std::optional<platform::ValueDictionary> seen;
        bool edited = false;
        // Lives for one pass of the loop, so notices of one case are not counted in the next.
        const auto observation = processor().observe(platform::KeyPath("isEdited"), platform::Observe::newValue, [&](const platform::Change& change) {
            ++notices;
            edited = change.newValue.toBool();
            // Reads the entry from inside the callback. If the notice came before the change was
            // made, this would hold the old entry and differ from the mapping afterwards.
            seen = processor().controlMappings().front()->propertyList();
        });
        edit.edit(*mapping);
        EXPECT_EQ(notices, edit.notices);
        if (notices > 0) {
            EXPECT_TRUE(edited);
            EXPECT_EQ(seen, mapping->propertyList()) << "the observer reads the mapping as the edit left it";
        }
        // Throws the edit away so that the next case starts from the same mapping; without it "the
        // same key path" would no longer be the same.
        processor().midiLearnRevert();
        device.device->setMidiLearn(false);
    }
}

TEST_F(QBMidiLearnTest, OnlyTheMappingsOfTheListBeingReadAnnounceEdits)
{
    int notices = 0;
    const auto observation = processor().observe(platform::KeyPath("isEdited"), platform::Observe::none, [&](const platform::Change&) { ++notices; });
    // Holding this mapping, and later the copy, keeps both alive after they have left the list, so
    // they can still be edited to show that nobody listens.
    const auto saved = processor().controlMappings().front();
    saved->setKeyPath("turntable2.cue");  // not learning: the editor changes the saved mapping itself
    EXPECT_EQ(notices, 1);
    device.device->setMidiLearn(true);
    const auto copy = processor().controlMappings().front();
    // Learning works on separate objects; if both were the same one, the silence checked below
    // would prove nothing.
    ASSERT_NE(copy, saved);
    saved->setKeyPath("turntable1.cue");
    EXPECT_EQ(notices, 1) << "while learning the working copy is the list";
    device.device->setMidiLearn(false);
    copy->setKeyPath("turntable1.cue");
    EXPECT_EQ(notices, 1) << "a dropped copy is no longer heard";
    // Destroying the device also ends the processor's interest in its mappings, so the last edit
    // must not reach the observer.
    device.device->destroy();
    saved->setKeyPath("turntable1.sync");
    EXPECT_EQ(notices, 1) << "nor the mappings of a processor that went";
}

TEST(QBMidiLearnBuiltInTest, ACopyThatCannotBeWrittenLeavesTheBuiltInChosen)
{
    MidiDeviceRig rig;
    // Takes the first bundled configuration, so the bundle has to contain at least one.
    const auto builtIn = QBMidiConfiguration::withConfigFile(QBMidiConfiguration::bundleConfigFiles().front());
    rig.device->setConfiguration(builtIn);
    rig.device->setMidiLearn(true);
    rig.send({0xB5, 0x30, 0x40});
    // Documents is a plain file for the length of the save: nothing can be written there.
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    // An existing Documents folder is moved aside and put back afterwards, so its content survives
    // the test.
    const std::string aside = documents + ".aside";
    const bool existed = platform::FileManager::exists(documents);
    if (existed) { ASSERT_TRUE(platform::FileManager::move(documents, aside)); }
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("not a folder"), documents));
    // The result is only noted here and checked after the folder is back, so the checks run with
    // Documents restored.
    const bool saved = rig.device->midiLearnSave();
    platform::FileManager::remove(documents);
    if (existed) platform::FileManager::move(aside, documents);
    EXPECT_FALSE(saved);
    // A failed save must not leave the device on a copy that was never written; it stays on the
    // built-in configuration.
    EXPECT_EQ(rig.device->configuration(), builtIn);
}

}  // namespace
