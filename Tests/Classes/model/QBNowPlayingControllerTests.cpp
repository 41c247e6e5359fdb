/*
 * Checks what is published about the current track as decks, crossfader and the program's active
 * state change. The fixture gives the controller an info center of its own; the tests drive the
 * decks, the mixer and the application notifications, then read the published entries back through
 * `title` and `entry`. The crossfader and the loads settle which deck is current, and that deck's
 * jumps, tempo and play state are the ones expected in the center.
 */
#include "Classes/model/QBNowPlayingController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/NowPlayingInfoCenter.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/Image.h"

#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Center = platform::NowPlayingInfoCenter;

// A track with no file behind it: the URL is built from the name and setURL is ignored. The
// artwork is null until a test sets it, which may be after the load.
class NamedTrack : public QBTrack {
public:
    explicit NamedTrack(std::string name) { setAttribute(kNameKey, platform::Value(std::move(name))); }
    platform::URL URL() const override { return platform::URL::fileURL("/music/" + name() + ".wav"); }
    void setURL(const platform::URL&) override {}
    float duration() const override { return 180.0f; }
    platform::Ref<platform::Object> artworkImage() const override { return artwork; }
    platform::Ref<platform::Image> artwork;
};

class QBNowPlayingControllerTest : public ::testing::Test {
protected:
    QBNowPlayingControllerTest()
    {
        model->init();
        // Set before the controller is made, so that it starts with the crossfader at deck 1's
        // end.
        model->mixer()->setMasterCrossfade(0.0f);
        controller = platform::make<QBNowPlayingController>(*model, center, folder.path());
    }
    Turntable& deck(int number) { return *model->turntableNumber(number); }
    platform::Ref<NamedTrack> load(int number, const std::string& name)
    {
        auto track = platform::make<NamedTrack>(name);
        deck(number).setSongTrack(track);
        // The song is there once the track is set, and the duration goes in before the load is
        // reported as done, so that 180 s is ready to be published.
        deck(number).song()->setDuration(track->duration());
        deck(number).song()->setLoadingSuccess(true);
        return track;
    }
    std::string title() const
    {
        const auto found = center.nowPlayingInfo().find(Center::kTitle);
        return found == center.nowPlayingInfo().end() ? std::string() : found->second.toString();
    }
    double entry(const std::string& key) const
    {
        const auto found = center.nowPlayingInfo().find(key);
        // A missing entry reads as -1, which can't be mistaken for an elapsed time of 0.
        return found == center.nowPlayingInfo().end() ? -1.0 : found->second.toDouble();
    }

    qbtest::TemporaryFolder folder;
    platform::Ref<DJModel> model = platform::make<DJModel>();
    Center center;
    // Declared last, so it is released before the center and the model it was given.
    platform::Ref<QBNowPlayingController> controller;
};

TEST_F(QBNowPlayingControllerTest, TheCrossfaderAndTheLoadsChooseTheCurrentTrack)
{
    load(2, "Second");
    EXPECT_FALSE(controller->currentTrack());   // deck 2 at crossfader 0 is not heard
    model->mixer()->setMasterCrossfade(1.0f);
    EXPECT_EQ(title(), "Second");
    EXPECT_EQ(controller->currentTurntable().get(), &deck(2));
    // Deck 2 is loaded but not started, hence paused rather than stopped.
    EXPECT_EQ(center.playbackState(), Center::PlaybackState::paused);
    EXPECT_FLOAT_EQ(entry(Center::kPlaybackDuration), 180.0);

    model->mixer()->setMasterCrossfade(0.5f);
    load(1, "First");   // heard at the middle position
    EXPECT_EQ(title(), "First");
    model->mixer()->setMasterCrossfade(0.4f);   // nothing new between the ends
    EXPECT_EQ(title(), "First");
}

TEST_F(QBNowPlayingControllerTest, ALoadingErrorClearsOnlyAtItsDecksEnd)
{
    model->mixer()->setMasterCrossfade(1.0f);
    load(2, "Second");
    // At 0.7 the crossfader is short of deck 2's end, so the error leaves the title in place. The
    // info is gone once the crossfader is back at 1 and the error flag has changed again.
    model->mixer()->setMasterCrossfade(0.7f);
    deck(2).song()->setLoadingError(true);
    EXPECT_EQ(title(), "Second");
    model->mixer()->setMasterCrossfade(1.0f);
    deck(2).song()->setLoadingError(false);
    EXPECT_TRUE(center.nowPlayingInfo().empty());
    EXPECT_EQ(center.playbackState(), Center::PlaybackState::stopped);
}

TEST_F(QBNowPlayingControllerTest, JumpsAndTempoOfTheCurrentDeckArePublishedAndOthersIgnored)
{
    load(1, "First");
    load(2, "Second");
    deck(1).setStartPosition(42.0f);
    EXPECT_FLOAT_EQ(entry(Center::kElapsedPlaybackTime), 42.0);
    deck(2).setStartPosition(7.0f);
    EXPECT_FLOAT_EQ(entry(Center::kElapsedPlaybackTime), 42.0);
    deck(2).setValueForKeyPath(platform::Value(1.2f), platform::KeyPath("effects.tempo.currentValue"));
    // Deck 2 is not current at crossfader 0. A rate that was never published reads as -1 and
    // passes too.
    EXPECT_NE(entry(Center::kPlaybackRate), 1.2f);
    deck(1).setValueForKeyPath(platform::Value(1.08f), platform::KeyPath("effects.tempo.currentValue"));
    EXPECT_NEAR(entry(Center::kPlaybackRate), 1.08, 1e-6);
    EXPECT_NEAR(entry(Center::kDefaultPlaybackRate), 1.08, 1e-6);
    deck(1).setIsPlaying(true);
    EXPECT_EQ(center.playbackState(), Center::PlaybackState::playing);
}

TEST_F(QBNowPlayingControllerTest, WhileTheCurrentDeckLoopsTheTimeIsRepublished)
{
    load(1, "First");
    deck(1).song()->setLoopStart(10.0f);
    deck(1).song()->setLoopEnd(14.0f);
    deck(1).setLooping(true);
    ASSERT_TRUE(deck(1).looping());
    EXPECT_TRUE(controller->isRepublishingWhileLooping());
    // Counting starts after the load and the loop are set, so only a later publication can end the
    // wait.
    int publications = 0;
    const auto listener = center.addListener([&](Center::Change change) { publications += change == Center::Change::info; });
    // Bounded against a hang only: the timer republishes every two seconds.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return publications > 0; }, std::chrono::seconds(20)));
    deck(1).setLooping(false);
    EXPECT_FALSE(controller->isRepublishingWhileLooping());
    // The listener refers to the local `publications`, and the center outlives this test body, so
    // it has to be removed here.
    center.removeListener(listener);
}

TEST_F(QBNowPlayingControllerTest, ArtworkWaitsUntilTheProgramResignsAndFallsBackToTheProgramsPicture)
{
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidActivateNotification);
    auto track = load(1, "First");
    // A picture of 0 by 0 pixels has nothing to show, so the entry below names the program's own
    // file instead.
    track->artwork = platform::Image::filled(0, 0, 0xFF000000);
    EXPECT_FALSE(center.nowPlayingInfo().contains(Center::kArtwork));   // active, no automix
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillResignActiveNotification);
    const std::string artwork = center.nowPlayingInfo().at(Center::kArtwork).toString();
    EXPECT_TRUE(artwork.ends_with("/now-playing.png")) << artwork;
    EXPECT_TRUE(platform::FileManager::exists(platform::URL::fromString(artwork).path()));
}

}  // namespace
