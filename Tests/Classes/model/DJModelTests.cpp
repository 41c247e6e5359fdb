#include "Classes/model/DJModel.h"

#include "Classes/decks/Song.h"
#include "Classes/model/ModelView.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DeckSetup {
    bool loaded = false;
    bool playing = false;
    bool sync = false;
    bool hand = false;
};

class ModelFixture {
public:
    ModelFixture() { model->init(); }
    Turntable& deck(int number) { return *model->turntableNumber(number); }
    void setUp(int number, const DeckSetup& setup)
    {
        Turntable& d = deck(number);
        d.song()->setLoadingSuccess(setup.loaded);
        d.setIsPlaying(setup.playing);
        d.setSyncMode(setup.sync);
        d.setIsHandOnTurntable(setup.hand);
    }
    int numberOf(const platform::Ref<Turntable>& d) const { return d ? d->turntableNumber() : 0; }
    platform::Ref<DJModel> model = platform::make<DJModel>();
};

struct ActiveCase {
    const char* name;
    DeckSetup deck1, deck2;
    float crossfade;
    std::int32_t mixerMode;
    int externalDeck;
    int expected;
};
class DJModelActiveTurntableTest : public ::testing::TestWithParam<ActiveCase>, public ModelFixture {};

TEST_P(DJModelActiveTurntableTest, ChoosesTheDeckTheRulesName)
{
    const ActiveCase& c = GetParam();
    setUp(1, c.deck1);
    setUp(2, c.deck2);
    model->mixer()->setMasterCrossfade(c.crossfade);
    model->mixer()->setMode(c.mixerMode);
    if (c.externalDeck) model->setActiveTurntableExternalMixerMode(model->turntableNumber(c.externalDeck));
    EXPECT_EQ(numberOf(model->activeTurntable()), c.expected);
    EXPECT_EQ(numberOf(model->inactiveTurntable()), c.expected == 1 ? 2 : 1);
}

const DeckSetup kEmpty{};
const DeckSetup kLoaded{true, false, false, false};
const DeckSetup kPlaying{true, true, false, false};

INSTANTIATE_TEST_SUITE_P(
    Table, DJModelActiveTurntableTest,
    ::testing::Values(ActiveCase{"MiddleOnlyDeck2Plays", kLoaded, kPlaying, 0.5f, 0, 0, 2},
                      ActiveCase{"MiddleBothPlay", kPlaying, kPlaying, 0.5f, 0, 0, 1},
                      ActiveCase{"MiddleNeitherPlays", kLoaded, kLoaded, 0.5f, 0, 0, 1},
                      ActiveCase{"OnlyDeck2Loaded", kEmpty, kLoaded, 0.3f, 0, 0, 2},
                      ActiveCase{"OnlyDeck1Loaded", kLoaded, kEmpty, 0.9f, 0, 0, 1},
                      ActiveCase{"NoneLoadedRight", kEmpty, kEmpty, 0.7f, 0, 0, 2},
                      ActiveCase{"NoneLoadedMiddle", kEmpty, kEmpty, 0.5f, 0, 0, 1},
                      ActiveCase{"BothLoadedLeft", kLoaded, kPlaying, 0.2f, 0, 0, 1},
                      ActiveCase{"ExternalWithoutDeck", kEmpty, kLoaded, 0.9f, 1, 0, 1},
                      ActiveCase{"ExternalWithDeck2", kLoaded, kEmpty, 0.1f, 1, 2, 2},
                      ActiveCase{"OtherModeIsInternal", kEmpty, kLoaded, 0.1f, 3, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct MasterCase {
    const char* name;
    DeckSetup deck1, deck2;
    float fader1, fader2;
    int excluded;
    int expected;
};
class DJModelMasterTurntableTest : public ::testing::TestWithParam<MasterCase>, public ModelFixture {};

TEST_P(DJModelMasterTurntableTest, ChoosesTheLoudestQualifyingDeck)
{
    const MasterCase& c = GetParam();
    setUp(1, c.deck1);
    setUp(2, c.deck2);
    model->mixer()->setMasterCrossfadeStyle(1);
    model->mixer()->volumeEffectForChannel(1)->setCurrentValue(c.fader1);
    model->mixer()->volumeEffectForChannel(2)->setCurrentValue(c.fader2);
    const auto master = c.excluded ? model->masterTurntable(deck(c.excluded)) : model->masterTurntable();
    EXPECT_EQ(numberOf(master), c.expected);
}

const DeckSetup kSyncedPlaying{true, true, true, false};
const DeckSetup kSyncedScratched{true, true, true, true};

INSTANTIATE_TEST_SUITE_P(
    Table, DJModelMasterTurntableTest,
    ::testing::Values(MasterCase{"EqualSyncedTieKeepsDeck1", kSyncedPlaying, kSyncedPlaying, 1.0f, 1.0f, 0, 1},
                      MasterCase{"ScratchedDeckIsPassedOver", kSyncedScratched, kSyncedPlaying, 1.0f, 1.0f, 0, 2},
                      MasterCase{"LouderSyncedWins", kSyncedPlaying, kSyncedPlaying, 0.5f, 0.8f, 0, 2},
                      MasterCase{"SyncedBeatsLouderUnsynced", kSyncedPlaying, kPlaying, 0.2f, 1.0f, 0, 1},
                      MasterCase{"PlayingWithoutSync", kPlaying, kLoaded, 0.1f, 1.0f, 0, 1},
                      MasterCase{"LoadedOnlyByVolume", kLoaded, kLoaded, 0.3f, 0.6f, 0, 2},
                      MasterCase{"ExcludedNeverChosen", kSyncedPlaying, kLoaded, 1.0f, 0.0f, 1, 2},
                      MasterCase{"NothingLoaded", kEmpty, kEmpty, 1.0f, 1.0f, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

/// Counts the notices of one derived key of the model.
struct Counter {
    Counter(platform::Object& object, const char* path)
        : token(object.observe(path, platform::Observe::newValue, [this](const platform::Change&) { ++count; }))
    {
    }
    int count = 0;
    platform::Observation token;
};

class DJModelTest : public ::testing::Test, public ModelFixture {};

TEST_F(DJModelTest, CrossfaderMovesInsideTheRangeAnnounceNothingButEndsDo)
{
    setUp(1, kPlaying);
    model->mixer()->setMasterCrossfadeStyle(0);
    model->mixer()->setMasterCrossfade(0.2f);
    Counter audible(*model, "isAnyTurntableAudible");
    model->mixer()->setMasterCrossfade(0.4f);
    EXPECT_EQ(audible.count, 0);
    model->mixer()->setMasterCrossfade(0.1f);
    model->mixer()->setMasterCrossfade(0.0f);
    EXPECT_EQ(audible.count, 1);
}

TEST_F(DJModelTest, AudibilityChangeOutsideTheEndRuleIsStillAnnounced)
{
    // Writing the crossfader's effect directly does not pass "masterCrossfade".
    setUp(1, kPlaying);
    model->mixer()->setMasterCrossfadeStyle(0);
    ASSERT_TRUE(model->isAnyTurntableAudible());
    Counter audible(*model, "isAnyTurntableAudible");
    model->mixer()->masterCrossfadeEffect()->setCurrentValue(1.0f);
    EXPECT_FALSE(model->isAnyTurntableAudible());
    EXPECT_EQ(audible.count, 1);
    model->mixer()->masterCrossfadeEffect()->setCurrentValue(1.0f);  // no change: nothing more
    model->mixer()->setMasterCrossfadeStyle(3);                      // still silent at the end
    EXPECT_EQ(audible.count, 1);
    model->mixer()->masterCrossfadeEffect()->setCurrentValue(0.6f);
    EXPECT_EQ(audible.count, 2);
}

TEST_F(DJModelTest, FaderAndAssignmentAnnouncements)
{
    setUp(2, kPlaying);
    model->mixer()->volumeEffectForChannel(2)->setCurrentValue(0.5f);
    Counter audible(*model, "isAnyTurntableAudible");
    model->mixer()->volumeEffectForChannel(2)->setCurrentValue(0.4f);
    EXPECT_EQ(audible.count, 0);  // strictly inside, still heard
    model->mixer()->volumeEffectForChannel(2)->setCurrentValue(0.0f);
    EXPECT_EQ(audible.count, 1);
    model->mixer()->setCrossfadeAssignment(1, 2);
    EXPECT_EQ(audible.count, 2);  // assignments always announce
}

TEST_F(DJModelTest, DerivedKeysAreAnnouncedByTheirSources)
{
    Counter loaded(*model, "isAnyTurntableLoaded");
    Counter sync(*model, "isInSyncMode");
    Counter playing(*model, "isAnyTurntablePlaying");
    Counter active(*model, "activeTurntable");
    Counter inactive(*model, "inactiveTurntable");
    deck(1).song()->setLoadingSuccess(true);
    EXPECT_EQ(loaded.count, 1);
    EXPECT_EQ(sync.count, 1);
    EXPECT_GE(active.count, 1);
    EXPECT_GE(inactive.count, 1);
    deck(1).setSyncMode(true);
    EXPECT_EQ(sync.count, 2);
    EXPECT_TRUE(model->isInSyncMode());
    deck(1).setIsPlaying(true);
    EXPECT_EQ(playing.count, 1);
    EXPECT_TRUE(model->isAnyTurntablePlaying());
}

TEST_F(DJModelTest, VideoTrackIsAnnouncedWithTheSongsVideo)
{
    Counter video(*model, "isVideoTrackLoaded");
    deck(2).song()->setVideoURL(platform::URL::fileURL("/tmp/clip.mp4"));
    EXPECT_EQ(video.count, 1);
    EXPECT_TRUE(model->isVideoTrackLoaded());
    EXPECT_FALSE(model->isSpotifyTrackLoaded());
}

TEST_F(DJModelTest, SyncModeNeedsALoadedDeckAndEveryLoadedDeckSynced)
{
    EXPECT_FALSE(model->isInSyncMode());
    EXPECT_EQ(model->masterTurntable(), nullptr);
    setUp(1, {true, false, true, false});
    EXPECT_TRUE(model->isInSyncMode());
    setUp(2, kLoaded);
    EXPECT_FALSE(model->isInSyncMode());
}

TEST_F(DJModelTest, OnlyTwoDecksExistAndUndefinedKeysAreHarmless)
{
    EXPECT_EQ(model->turntableNumber(0), nullptr);
    EXPECT_EQ(model->turntableNumber(3), nullptr);
    EXPECT_EQ(model->turntableNumber(4), nullptr);
    EXPECT_TRUE(model->valueForKeyPath("turntable3.isPlaying").isNoneOrNull());
    const platform::LogCapture capture;
    EXPECT_TRUE(model->valueForKey(platform::Key("noSuchKey")).isNone());
    EXPECT_TRUE(capture.contains("Warning: accessing undefined key \"noSuchKey\" in DJModel"));
    EXPECT_EQ(model->visibleTurntables().size(), 2u);
    EXPECT_EQ(model->otherTurntableTo(nullptr), model->turntable1());
}

TEST_F(DJModelTest, SyncMasterIsToldToEveryDeck)
{
    model->setMasterSyncTurntable(model->turntable2());
    EXPECT_TRUE(deck(2).isSyncMaster());
    EXPECT_FALSE(deck(1).isSyncMaster());
    model->setMasterSyncTurntable(nullptr);
    EXPECT_FALSE(deck(2).isSyncMaster());
}

TEST_F(DJModelTest, SpotifySourceFollowsTheSettingAndTheRecorder)
{
    auto& defaults = platform::Defaults::standard();
    Counter source(*model, "isSpotifyLibrarySource");
    Counter hide(*model, "hideRecordingUserInterfaceForSpotify");
    defaults.setIntegerForKey(2, "VQPellucorCurrentSource");
    EXPECT_TRUE(model->isSpotifyLibrarySource());
    EXPECT_TRUE(model->hideRecordingUserInterfaceForSpotify());
    EXPECT_GE(source.count, 1);
    EXPECT_GE(hide.count, 1);
    model->recorder()->setIsRecording(true);
    EXPECT_FALSE(model->hideRecordingUserInterfaceForSpotify());
    defaults.removeObjectForKey("VQPellucorCurrentSource");
    EXPECT_FALSE(model->isSpotifyLibrarySource());
}

TEST(DJModelSharedTest, IsOneObject)
{
    EXPECT_EQ(&DJModel::sharedDJModel(), &DJModel::sharedDJModel());
    EXPECT_NE(DJModel::sharedDJModel().turntable1(), nullptr);
}

}  // namespace
