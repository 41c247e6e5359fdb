/*
 * Covers both directions of deck state: from a loaded deck into the settings, and from the
 * settings back to a load request. Saving happens when a load ends and when the application
 * resigns active; restoring reads the stored identifier, asks the media item lookup for a track
 * and passes it to the application's song loader. The fixture puts a recording loader in that
 * global place, so tests see which deck was asked to load what, without any audio being opened.
 */
#include "Classes/model/DJTStateRestorer.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

// A track with a library identity: 4242 is the identifier that saving stores and the lookup is
// later asked for. Setting a URL does nothing, so the track stays the same item.
class LibraryTrack : public QBTrack {
public:
    platform::URL URL() const override { return platform::URL::fileURL("/music/track.m4a"); }
    void setURL(const platform::URL&) override {}
    platform::Value persistentID() const override { return platform::Value(std::uint64_t(4242)); }
};

// Notes each request instead of loading. It also checks on every call that a restore asks for
// errors not to be shown.
class RecordingLoader : public platform::Object, public QBSongLoaderCommands {
public:
    bool copyAudioFile(const std::string&) override { return false; }
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                 bool showingErrors) override
    {
        // Holds its own reference, because the tests look at the track after the restore has
        // returned.
        tracks.push_back(platform::retained(mediaObject.as<QBTrack>()));
        decks.push_back(turntable.turntableNumber());
        EXPECT_FALSE(showingErrors);
    }
    std::vector<platform::Ref<QBTrack>> tracks;
    std::vector<int> decks;
};

class DJTStateRestorerTest : public ::testing::Test {
protected:
    DJTStateRestorerTest()
    {
        model->init();
        restorer = platform::make<DJTStateRestorer>(*model, *defaults);   // over the decks init made
        QBSongLoaderCommands::applicationLoader() = loader.get();
    }
    // The application loader is a global plain pointer to an object this fixture owns, so it is
    // cleared before the members go and does not dangle into the next test.
    ~DJTStateRestorerTest() override { QBSongLoaderCommands::applicationLoader() = nullptr; }

    Turntable& deck(int number) { return *model->turntableNumber(number); }
    void loadLibraryTrack(int number, float position)
    {
        deck(number).setSongTrack(platform::make<LibraryTrack>());
        // Set before the success flag, since the position is stored at the moment the load is
        // reported as finished.
        deck(number).song()->setCurrentTime(position);
        deck(number).song()->setLoadingSuccess(true);
    }

    qbtest::TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<RecordingLoader> loader = platform::make<RecordingLoader>();
    // Declared last and so destroyed first, before the model and the settings it was made over.
    platform::Ref<DJTStateRestorer> restorer;
};

TEST_F(DJTStateRestorerTest, AFinishedLoadStoresTheTrackAndPositionAndAFailedOneRemovesThem)
{
    loadLibraryTrack(2, 31.5f);
    EXPECT_EQ(defaults->objectForKey("Turntable2State.persistentID").toUInt64(), 4242u);
    EXPECT_FLOAT_EQ(defaults->objectForKey("Turntable2State.state")["startPosition"].toFloat(), 31.5f);

    // The error is set before the flag drops, so whoever reacts to the flag already finds the load
    // marked as failed.
    deck(2).song()->setLoadingError(true);
    deck(2).song()->setLoadingSuccess(false);
    EXPECT_TRUE(defaults->objectForKey("Turntable2State.persistentID").isNone());
    EXPECT_TRUE(defaults->objectForKey("Turntable2State.state").isNone());
}

TEST_F(DJTStateRestorerTest, ResigningActiveSavesTheDecksAndTheMixOfTheModel)
{
    loadLibraryTrack(1, 5.0f);
    model->mixer()->setMasterCrossfade(0.25f);
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillResignActiveNotification);
    const auto stored = defaults->dictionaryForKey("DJModel");
    // The mix is one flat dictionary whose keys are whole key paths; "mixer.masterCrossfade" is a
    // single key, not a dictionary inside another.
    ASSERT_TRUE(stored.contains("mixer.masterCrossfade"));
    EXPECT_FLOAT_EQ(stored.at("mixer.masterCrossfade").toFloat(), 0.25f);
    EXPECT_TRUE(stored.contains("turntable1.effects.tempo.currentValue"));
    EXPECT_TRUE(stored.contains("turntable2.effects.tempo.currentValue"));
    EXPECT_EQ(defaults->objectForKey("Turntable1State.persistentID").toUInt64(), 4242u);
}

TEST_F(DJTStateRestorerTest, RestoringFindsTheLibraryItemAndLoadsItAtItsPosition)
{
    // Stored as text here, while a finished load leaves a value read as a number; through toUInt64
    // both give 4242.
    defaults->setObjectForKey(platform::Value("4242"), "Turntable1State.persistentID");
    defaults->setObjectForKey(platform::Value(platform::ValueDictionary{{"startPosition", 12.0}}), "Turntable1State.state");
    defaults->setObjectForKey(platform::Value(platform::ValueDictionary{{"mixer.masterCrossfade", 0.75}}), "DJModel");
    std::vector<std::uint64_t> asked;
    // Records every identifier it is asked for and knows only 4242; for others it returns null, as
    // for an item that is gone.
    restorer->setMediaItemLookup([&](const platform::Value& id) -> platform::Ref<QBTrack> {
        asked.push_back(id.toUInt64());
        return id.toUInt64() == 4242 ? platform::make<LibraryTrack>() : nullptr;
    });
    // Set to false first, so that the true found at the end must come from restoreState and not
    // from an earlier test.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(false), "DJTPellucorDidShow");
    restorer->restoreState();

    EXPECT_FLOAT_EQ(model->mixer()->masterCrossfade(), 0.75f);
    EXPECT_EQ(asked, std::vector<std::uint64_t>{4242});   // deck 2 has nothing stored
    // Stops the test if there was no load, because the next line indexes the first recorded track.
    ASSERT_EQ(loader->decks, std::vector<int>{1});
    // The position is not an argument of the load: it travels on the track itself, under the
    // loading state key.
    EXPECT_FLOAT_EQ(loader->tracks[0]->objectForKey(DJTStateRestorer::kLoadingStateKey)["startPosition"].toFloat(), 12.0f);
    EXPECT_TRUE(DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTPellucorDidShow").toBool());
}

TEST_F(DJTStateRestorerTest, AnIdentifierTheLibraryNoLongerHasLoadsNothing)
{
    // Two ways to end without a load: with no lookup set, and with a lookup that returns null. The
    // stored identifier alone must not reach the loader.
    defaults->setObjectForKey(platform::Value(std::uint64_t(7)), "Turntable2State.persistentID");
    restorer->restoreStateOfTurntable(deck(2));   // no library yet: no lookup at all
    restorer->setMediaItemLookup([](const platform::Value&) { return platform::Ref<QBTrack>(); });
    restorer->restoreStateOfTurntable(deck(2));
    EXPECT_TRUE(loader->decks.empty());
}

}  // namespace
