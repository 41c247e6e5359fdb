/*
 * Follows a song's settings from a deck through the auto-save controller into the user data
 * library and on to "Preset Library.plist" in a temporary data folder. A finished load is the
 * turning point: it puts the stored settings back on the deck, and until then what the deck holds
 * does not reach the library. After it, an edit is in the library at once and in the file once the
 * main loop has run, while deactivating the application writes without that wait.
 */
#include "Classes/model/DJTAutoSaveController.h"

#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

class DJTAutoSaveControllerTest : public ::testing::Test {
protected:
    DJTAutoSaveControllerTest() { platform::ApplicationContainer::setRootOverride(_home.path()); }
    ~DJTAutoSaveControllerTest() override
    {
        // The controller goes first, while the data folder is still the temporary one. With the
        // override cleared earlier, a save made during its release could resolve to another
        // folder.
        _controller = nullptr;
        platform::ApplicationContainer::setRootOverride({});
    }

    platform::Ref<qbtest::DeckTestTrack> trackNamed(const std::string& name)
    {
        auto track = platform::make<qbtest::DeckTestTrack>();
        track->setObjectForKey(Value(name), QBTrack::kNameKey);
        track->setObjectForKey(Value("Auto Save"), QBTrack::kArtistKey);
        track->setObjectForKey(Value(200.0), QBTrack::kDurationKey);
        return track;
    }
    // The success flag comes last because it is what brings the stored settings back to the deck;
    // the song needs its track and duration by then.
    void load(const platform::Ref<QBTrack>& track)
    {
        _deck.setSongTrack(track);
        _deck.song()->setDuration(200.0f);
        _deck.song()->setLoadingSuccess(true);
    }
    /// The entry of `track` in the file as it is on disk now.
    ValueDictionary entryOnDisk(const QBTrack& track) const
    {
        // Reads the file anew on each call and gives an empty dictionary while there is none, so a
        // test can poll it before the first write.
        const auto file = platform::PropertyList::readFile(platform::ApplicationContainer::dataFolder() + "/Preset Library.plist");
        if (!file || !file->isDictionary())
            return {};
        return file->asDictionary().at("Song Entries")[track.titleID()].asDictionary();
    }
    Value deckValue(const char* keyPath) { return _deck.valueForKeyPath(platform::KeyPath(keyPath)); }

    qbtest::TemporaryFolder _home;
    platform::Ref<qbtest::DeckTestModel> _model = qbtest::DeckTestModel::withTwoDecks();
    // A reference into _model, and the controller below takes the decks and the library, so these
    // members have to stay in this order.
    Turntable& _deck = *_model->deck1;
    DJUserDataLibrary _library;
    platform::Ref<DJTAutoSaveController> _controller =
        platform::make<DJTAutoSaveController>(std::vector<platform::Ref<Turntable>>{_model->deck1, _model->deck2}, _library);
};

TEST_F(DJTAutoSaveControllerTest, ALoadedSongGetsItsSettingsBackAndAnEditReachesTheFileWithoutBeingAskedTo)
{
    const auto track = trackNamed("Returning");
    _library.setObjectForSongKey(Value(ValueDictionary{{"song.manualBpm", 100.0}}), track->titleID());
    // The entry on disk has a tempo but no cue points, so the wait further down can only end
    // through a second write, one the test does not ask for.
    ASSERT_TRUE(_library.synchronize());
    load(track);
    EXPECT_FLOAT_EQ(_deck.song()->manualBpm(), 100.0f);

    _deck.setValueForKeyPath(Value(ValueArray{Value(0.0), Value(42.0)}), platform::KeyPath("song.cuePoints"));
    // In the store at once, in its file soon after, with nobody writing it.
    EXPECT_EQ(_library.objectForSongKey(track->titleID())["song.cuePoints"], deckValue("song.cuePoints"));
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return entryOnDisk(*track).count("song.cuePoints") == 1; }));
    // The edit joins the settings that were restored; writing the cue points must not drop the
    // tempo already in the entry.
    EXPECT_EQ(entryOnDisk(*track).at("song.manualBpm"), Value(100.0));
    EXPECT_FALSE(_library.isDirty());
}

TEST_F(DJTAutoSaveControllerTest, TheDefaultsOfASongStillLoadingNeverReplaceItsStoredSettings)
{
    const auto first = trackNamed("First");
    const auto second = trackNamed("Second");
    _library.setObjectForSongKey(Value(ValueDictionary{{"song.songStart", 12.0}, {"song.manualBpm", 96.0}}),
                                 second->titleID());
    load(first);
    _deck.setSongTrack(second);
    // Its values are the defaults until its settings are back on the deck.
    _deck.song()->setManualBpm(0.0f);
    // The deck now says 0 and the library still says 96, since the second song has not finished
    // loading.
    EXPECT_EQ(_library.objectForSongKey(second->titleID())["song.manualBpm"], Value(96.0));
    _deck.song()->setDuration(200.0f);
    _deck.song()->setLoadingSuccess(true);
    EXPECT_FLOAT_EQ(_deck.song()->songStart(), 12.0f);
    EXPECT_FLOAT_EQ(_deck.song()->manualBpm(), 96.0f);
    // The whole entry is compared, not just its two values: restoring must not add the defaults of
    // the other settings to it.
    EXPECT_EQ(_library.objectForSongKey(second->titleID()),
              Value(ValueDictionary{{"song.songStart", 12.0}, {"song.manualBpm", 96.0}}));
}

TEST_F(DJTAutoSaveControllerTest, LeavingTheApplicationSavesTheDecksAndWritesAtOnce)
{
    const auto track = trackNamed("Leaving");
    load(track);
    _deck.song()->setManualFirstDownBeatIndex(5);
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillDeactivateNotification);
    // No main loop runs between the post and this read, so the write has to be finished before
    // post returns.
    EXPECT_EQ(entryOnDisk(*track).at("song.manualFirstDownBeatIndex").toInt(), 5);
}

}  // namespace
