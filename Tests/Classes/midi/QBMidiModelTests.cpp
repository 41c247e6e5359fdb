/*
 * Tests the root of the control model, which takes a key path, finds the node named by its first
 * part and hands the value on. The nodes act on the decks and the mixer of the DJ model they were
 * built over, so most tests send a value through the control side and look at the model side. A
 * press is 127, a release is 0, and values outside that range are refused by validation. The
 * application has one shared control model besides those made for controllers, and the modifier is
 * passed between them.
 */
#include "Classes/midi/QBMidiModel.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiApplication.h"
#include "Classes/midi/QBMidiMixer.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

class QBMidiModelTest : public ::testing::Test {
protected:
    Turntable& deck(int number) { return rig.deck(number); }

    // Declared before the two references below, which are bound to its members and need it to be
    // constructed first.
    qbtest::ControlModelRig rig;
    platform::Ref<DJModel>& model = rig.model;
    platform::Ref<QBMidiModel>& midi = rig.midi;
};

TEST_F(QBMidiModelTest, ValidatesTheKeysItsNodesDeclareWithValuesInRange)
{
    for (const char* known : {"application.playPause", "turntable1.playPause", "turntable2.gotoZero", "activeTurntable.gotoZero",
                              "mixer.transitionActiveToInactive", "turntable1.cueOrJumpIfAlreadySet8"})
        EXPECT_TRUE(midi->validateValueForKeyPath(127.0, known)) << known;
    // Each of these fails for a different reason: a key the node lacks, a deck without a node, a
    // path without a node, an empty path, and a cue number past 8.
    for (const char* unknown : {"application.gotoZero", "turntable3.playPause", "playPause", "", "turntable1.cuePosition9"})
        EXPECT_FALSE(midi->validateValueForKeyPath(127.0, unknown)) << unknown;
    // The key is valid here, so it is the value alone, just past either end of 0 to 127, that gets
    // refused.
    EXPECT_FALSE(midi->validateValueForKeyPath(128.0, "application.playPause"));
    EXPECT_FALSE(midi->validateValueForKeyPath(-1.0, "application.playPause"));
}

TEST_F(QBMidiModelTest, EachDeckIsScratchedByItsOwnNodesControllerAndAForeignDeckByNone)
{
    for (int number : {1, 2}) {
        QBMidiTurntable* node = midi->midiTurntableForModelTurntable(deck(number));
        ASSERT_EQ(node, midi->midiTurntableNumber(number));
        // The two sides have different static types, so the node's controller is converted to the
        // common base before the addresses are compared.
        EXPECT_EQ(midi->scratchingControllerForTurntable(deck(number)).get(),
                  static_cast<platform::Object*>(&node->scratchingController()));
    }
    // A second model has decks of its own. Their numbers match, but the lookup goes by the deck
    // object and must find nothing.
    const platform::Ref<DJModel> other = platform::make<DJModel>();
    other->init();
    EXPECT_EQ(midi->midiTurntableForModelTurntable(*other->turntable1()), nullptr);
    EXPECT_EQ(midi->scratchingControllerForTurntable(*other->turntable1()), nullptr);
    // The application's control model is where the engine takes the controllers from.
    QBMidiModel& application = QBMidiModel::applicationMidiModel();
    EXPECT_EQ(ScratchingControllerSource::application(), &application);
}

TEST_F(QBMidiModelTest, APressActsOnceAndTheReleaseDoesNothing)
{
    midi->triggerAction("turntable2.playPause");
    EXPECT_TRUE(deck(2).isPlaying());
    EXPECT_FALSE(deck(1).isPlaying());
    // The release must be ignored: playPause toggles, so acting on it as well would stop the deck
    // again at once.
    midi->setControlValue(0.0, "turntable2.playPause");
    EXPECT_TRUE(deck(2).isPlaying());
    midi->triggerAction("turntable2.playPause");
    EXPECT_FALSE(deck(2).isPlaying());

    deck(1).setStartPosition(12.0f);
    midi->triggerAction("turntable1.gotoZero");
    EXPECT_FLOAT_EQ(deck(1).startPosition(), 0.0f);
}

TEST_F(QBMidiModelTest, TheApplicationPlayPauseStartsTheAudibleDecksAndStopsAllThatPlay)
{
    // The crossfader at the left end silences deck 2, so the first trigger starts deck 1 alone.
    model->mixer()->setMasterCrossfade(0.0f);   // only deck 1 can be heard
    midi->triggerAction("application.playPause");
    EXPECT_TRUE(deck(1).isPlaying());
    EXPECT_FALSE(deck(2).isPlaying());
    // Deck 2 is now playing but still cannot be heard. Stopping does not look at audibility, so
    // the second trigger stops both.
    deck(2).setIsPlaying(true);
    midi->triggerAction("application.playPause");
    EXPECT_FALSE(deck(1).isPlaying());
    EXPECT_FALSE(deck(2).isPlaying());
    // With nothing audible the first loaded deck starts.
    model->mixer()->volumeEffectForChannel(1)->setCurrentValue(0.0f);
    model->mixer()->volumeEffectForChannel(2)->setCurrentValue(0.0f);
    midi->triggerAction("application.playPause");
    EXPECT_TRUE(deck(1).isPlaying());
    EXPECT_FALSE(deck(2).isPlaying());
    // The active node has to wrap the very deck object that the model calls active, not merely one
    // with the same number.
    EXPECT_EQ(&midi->activeTurntable()->turntable(), model->activeTurntable().get());
}

TEST_F(QBMidiModelTest, OnlyDecksOneAndTwoHaveNodesAndTheModifierTableHasNineEntries)
{
    for (int number : {0, 3, 5}) EXPECT_EQ(midi->midiTurntableNumber(number), nullptr) << number;
    EXPECT_EQ(midi->turntables().size(), 2u);
    const platform::ValueDictionary& state = midi->modifierState();
    // Stops before the loop, where at would throw for a missing entry.
    ASSERT_EQ(state.size(), 9u);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(state.at("modifier" + std::to_string(i)).toInt(), 0);
    EXPECT_TRUE(midi->valueForKeyPath("turntable3").isNone());
}

TEST_F(QBMidiModelTest, KeysANodeLacksLogOneLineAndPathsThroughMissingDecksNothing)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // Decks 3 and 4 have no node, so the path ends before a key is looked up and nothing is
    // logged. An unknown key on an existing deck reaches its node, which logs one line.
    midi->setControlValue(127.0, "turntable3.playPause");
    midi->setControlValue(127.0, "turntable4.gotoZero");
    EXPECT_TRUE(log.lines().empty());
    midi->setControlValue(127.0, "turntable1.noSuchKey");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Warning: setting undefined key \"noSuchKey\" in QBMidiTurntable"), std::string::npos);
    EXPECT_FALSE(deck(1).isPlaying());
    // Through key-value coding as well: set and read.
    log.clear();
    // Setting through key-value coding acts like a press, and reading an undefined key gives none
    // and a warning with different words from the one for setting.
    midi->setValueForKeyPath(platform::Value(127), "turntable1.playPause");
    EXPECT_TRUE(deck(1).isPlaying());
    EXPECT_TRUE(midi->valueForKeyPath("application.nothing").isNone());
    EXPECT_EQ(log.count("Warning: accessing undefined key \"nothing\" in QBMidiApplication"), 1u);
}

TEST_F(QBMidiModelTest, TheModifierOfAControllersModelAlsoSetsTheApplications)
{
    QBMidiModel& application = QBMidiModel::applicationMidiModel();
    // A second control model over the same DJ model, as a controller would have. Its modifier is
    // copied to the application's model on press and on release alike; if the release were not
    // passed on, the application would stay shifted.
    const platform::Ref<QBMidiModel> device = platform::make<QBMidiModel>(*model);
    device->setControlValue(127.0, QBMidiModel::modifierKeyPath());
    EXPECT_TRUE(device->modifier());
    EXPECT_TRUE(application.modifier());
    device->setControlValue(0.0, QBMidiModel::modifierKeyPath());
    EXPECT_FALSE(QBMidiModel::isModifierPressed());
}

TEST(QBMidiModelKeyPathsTest, TheGenericDeckPrefixExpandsToTheSelectedDeckAndBothDecks)
{
    // Only the bare "turntable." prefix expands, into the selected deck and decks 1 and 2. Paths
    // that already name a deck, even the selected one, pass through unchanged, so four paths
    // become 3 + 3 = 6.
    const auto expanded = QBMidiModel::keyPathsByExpandingTurntableKey(
        {"turntable.skipRotary", "mixer.videoTransitionTypeRotary", "turntable1.playPause", "turntableSelected.sync"});
    EXPECT_EQ(expanded, (std::set<std::string>{"turntableSelected.skipRotary", "turntable1.skipRotary", "turntable2.skipRotary",
                                               "mixer.videoTransitionTypeRotary", "turntable1.playPause", "turntableSelected.sync"}));
    // These sizes are pinned, so adding or removing a key path in one of the sets needs the number
    // here changed with it.
    EXPECT_EQ(QBMidiModel::scratchingEventKeyPaths().size(), 21u);
    EXPECT_EQ(QBMidiModel::scratchingControllerKeyPaths().size(), 9u);
    EXPECT_EQ(QBMidiModel::rotaryKeyPaths().size(), 22u);
}

TEST(QBMidiModelClassTest, TheInformationDictionaryMayNameOnlyTheModelClassOrASubclass)
{
    struct Case {
        platform::ValueDictionary information;
        std::size_t warnings;
    };
    // A missing or empty name means the default and gives no warning. QBMidiMixer names a node and
    // not a control model, so it is refused just like a name that does not exist.
    const std::vector<Case> cases{{{}, 0u},
                                  {{{"QBMidiModelClass", platform::Value(std::string())}}, 0u},
                                  {{{"QBMidiModelClass", platform::Value(std::string("QBMidiModel"))}}, 0u},
                                  {{{"QBMidiModelClass", platform::Value(std::string("QBMidiMixer"))}}, 1u},
                                  {{{"QBMidiModelClass", platform::Value(std::string("NoSuchModel"))}}, 1u}};
    for (const Case& each : cases) {
        // Made anew for each case, so that a warning from an earlier one is not counted again.
        platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        // Classes are compared by address. Whatever the name, these cases end with the base model
        // class, so a bad entry costs a warning but still leaves a usable class.
        EXPECT_EQ(&QBMidiModel::midiModelClass(each.information), &QBMidiModel::staticClassInfo());
        EXPECT_EQ(log.count("invalid midi model class"), each.warnings);
    }
}

}  // namespace
