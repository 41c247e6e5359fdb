#include "Classes/model/DJModelUndoableUtils.h"

#include "Classes/core/Effect.h"
#include "Classes/core/QBUndoManager.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/UndoManager.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

platform::Ref<qbtest::DeckTestTrack> trackNamed(const std::string& name, const std::string& path = {})
{
    auto track = platform::make<qbtest::DeckTestTrack>();
    if (!name.empty()) track->setAttribute(QBTrack::kNameKey, Value(name));
    if (!path.empty()) track->setAttribute("path", Value(path));
    track->setURL(platform::URL::fileURL("/music/" + (name.empty() ? std::string("untitled") : name) + ".wav"));
    return track;
}

float effectValue(Turntable& deck, const std::string& key) { return deck.effect(key)->currentValue(); }

// A model whose first deck plays track A with its own cue points, loop, tempo, equaliser,
// gain, pan and effect switches.
class DJModelUndoableLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model->init();
        deck = model->turntable1();
        deck->setSongTrack(trackA);
        deck->song()->setDuration(240.0f);
        deck->song()->setCuePoints({Value(12.5f), Value(30.0f)});
        deck->song()->setLoopRegion({{"loopStart", Value(16.0f)}, {"loopEnd", Value(20.0f)}});
        for (const auto& [key, value] : kSettings) deck->effect(key)->setCurrentValue(value);
        for (const char* key : {"delay", "pitch", "reverb"}) deck->effect(key)->setIsEnabled(true);
    }
    void TearDown() override { deck->unload(); }

    void expectTrackAWithItsSettings()
    {
        EXPECT_EQ(deck->songTrack(), trackA);
        EXPECT_FLOAT_EQ(deck->song()->cuePoint(1), 12.5f);
        EXPECT_FLOAT_EQ(deck->song()->cuePoint(2), 30.0f);
        EXPECT_FLOAT_EQ(deck->song()->loopStart(), 16.0f);
        EXPECT_FLOAT_EQ(deck->song()->loopEnd(), 20.0f);
        for (const auto& [key, value] : kSettings) EXPECT_FLOAT_EQ(effectValue(*deck, key), value) << key;
        for (const char* key : {"delay", "pitch", "reverb"}) EXPECT_TRUE(deck->effect(key)->isEnabled()) << key;
    }

    const std::vector<std::pair<std::string, float>> kSettings{
        {"tempo", 1.04f}, {"lowEQ", -6.0f}, {"midEQ", -3.0f}, {"highEQ", 2.0f}, {"gain", 3.0f}, {"pan", -0.5f}};
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<Turntable> deck;
    platform::Ref<qbtest::DeckTestTrack> trackA = trackNamed("Track A");
    platform::Ref<qbtest::DeckTestTrack> trackB = trackNamed("Track B");
    platform::UndoManager manager;
};

TEST_F(DJModelUndoableLoadTest, UndoBringsBackThePreviousTrackWithItsSettings)
{
    DJModelUndoableUtils::setUndoableSongTrack(trackB, *deck, manager);
    ASSERT_EQ(deck->songTrack(), trackB);
    EXPECT_FLOAT_EQ(deck->song()->cuePoint(1), 0.0f);
    EXPECT_EQ(manager.undoActionName(), "Load (1) - Track B");

    manager.undo();
    expectTrackAWithItsSettings();
    EXPECT_EQ(manager.redoActionName(), "Load (1) - Track B");
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(DJModelUndoableLoadTest, RedoLoadsTheTrackAgainAndUndoesAgain)
{
    DJModelUndoableUtils::setUndoableSongTrack(trackB, *deck, manager);
    manager.undo();
    manager.redo();
    EXPECT_EQ(deck->songTrack(), trackB);
    EXPECT_EQ(manager.undoActionName(), "Load (1) - Track B");
    EXPECT_FALSE(manager.canRedo());
    manager.undo();
    expectTrackAWithItsSettings();
}

TEST_F(DJModelUndoableLoadTest, LoadIsOneStep)
{
    DJModelUndoableUtils::setUndoableSongTrack(trackB, *deck, manager);
    manager.undo();
    EXPECT_FALSE(manager.canUndo());   // every recorded value went with the one group
    EXPECT_TRUE(manager.canRedo());
}

TEST(DJModelUndoableUtilsTest, LoadOntoAnEmptyDeckLeavesNothingToUndo)
{
    auto model = platform::make<DJModel>();
    model->init();
    platform::UndoManager manager;
    const auto track = trackNamed("First");
    DJModelUndoableUtils::setUndoableSongTrack(track, *model->turntable2(), manager);
    EXPECT_EQ(model->turntable2()->songTrack(), track);
    EXPECT_FALSE(manager.canUndo());
    model->turntable2()->unload();
}

struct LoadNameCase {
    const char* label;
    const char* name;
    const char* path;
    const char* actionName;
};
class DJModelUndoableLoadNameTest : public ::testing::TestWithParam<LoadNameCase> {};

TEST_P(DJModelUndoableLoadNameTest, NamesTheLoadAfterTheDeckAndTrack)
{
    const LoadNameCase& c = GetParam();
    auto model = platform::make<DJModel>();
    model->init();
    const auto deck = model->turntable2();
    deck->setSongTrack(trackNamed("Before"));
    platform::UndoManager manager;
    DJModelUndoableUtils::setUndoableSongTrack(trackNamed(c.name, c.path), *deck, manager);
    EXPECT_EQ(manager.undoActionName(), c.actionName);
    deck->unload();
}

INSTANTIATE_TEST_SUITE_P(Table, DJModelUndoableLoadNameTest,
                         ::testing::Values(LoadNameCase{"name", "Song B", "/music/other.mp3", "Load (2) - Song B"},
                                           LoadNameCase{"pathWithoutName", "", "/music/b side.mp3", "Load (2) - b side.mp3"},
                                           LoadNameCase{"neither", "", "", "Load (2)"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DJModelUndoableUtilsTest, UndoAndRedoAModelChange)
{
    auto model = platform::make<DJModel>();
    model->init();
    platform::UndoManager manager;
    model->mixer()->setMasterVolume(0.8f);
    DJModelUndoableUtils::setUndoableValue(platform::Value(0.3f), *model, "mixer.masterVolume", std::string("Volume"),
                                           manager);
    EXPECT_FLOAT_EQ(model->mixer()->masterVolume(), 0.3f);
    EXPECT_EQ(manager.undoActionName(), "Volume");
    manager.undo();
    EXPECT_FLOAT_EQ(model->mixer()->masterVolume(), 0.8f);
    manager.redo();
    EXPECT_FLOAT_EQ(model->mixer()->masterVolume(), 0.3f);
}

TEST(DJModelUndoableUtilsTest, EndingWithoutAnOpenGroupDoesNothing)
{
    auto& manager = QBUndoManager::sharedUndoManager();
    const int level = manager.groupingLevel();
    DJModelUndoableUtils::endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), level);
    DJModelUndoableUtils::beginUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), level + 1);
    DJModelUndoableUtils::endUndoGrouping();
    EXPECT_EQ(manager.groupingLevel(), level);
    EXPECT_FALSE(DJModelUndoableUtils::isUndoingOrRedoing());
}

}  // namespace
