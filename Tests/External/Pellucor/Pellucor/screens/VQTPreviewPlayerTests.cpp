// Listening before loading: the shared player's states and scans, the preview items of each
// kind, the time strip's texts, the preview bar while loading, playing, failed and on Load,
// the inline player row, and the scrub gesture's times.
#include "Pellucor/screens/VQCMediaObjectAudioPlayerItem.h"
#include "Pellucor/screens/VQCTrackAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaAudioPlayerTimeView.h"
#include "Pellucor/screens/VQMediaItemAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/look/VQMediaPlayerDetailsContainerView.h"
#include "Pellucor/screens/VQMediaPlayerItemDetailsView.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"
#include "Pellucor/screens/VQTScrubbingGestureRecognizer.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MusicLibraryRecord.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/ForceTouch.h"
#include "Platform/UI/Window.h"
#include "External/Pellucor/PellucorTestObjects.h"
#include "Support/DeckViewFixtures.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace previewplayertests {

using namespace platform;

/// A player whose state and times the test sets; it records what it is asked.
class ScriptedPlayer : public VQMediaAudioPlayer {
public:
    // duration() and currentTime() return these two fields, in seconds, so a test places the
    // player anywhere without real audio. Writing them announces nothing: a view sees the new
    // numbers at its next update, which is why tests often set them before the state.
    double length = 0.0;
    double position = 0.0;
    // setTime() appends here and leaves position alone. A test can therefore read back the exact
    // times asked for, and currentTime() still gives what the test last set.
    std::vector<double> seeks;
    int stops = 0, resumes = 0, unloads = 0;
    std::vector<Ref<VQMediaAudioPlayerItem>> loaded;

    // Stays in the loading state, since nothing here finishes a load; the test moves on with
    // setState(). The item is set before the state, so whoever hears of the new state already
    // finds the new item in currentItem().
    void loadItem(const Ref<VQMediaAudioPlayerItem>& item) override
    {
        loaded.push_back(item);
        setCurrentItem(item);
        setState(kStateLoading);
    }
    // The item goes before the state is announced, in the same order as in loadItem(). The count
    // tells a real unload from a mere stop.
    void unloadCurrentItem() override
    {
        ++unloads;
        setCurrentItem(nullptr);
        setState(kStateUnloaded);
    }
    // Keeps the current item, unlike unloadCurrentItem(), so that resume() can go on with it.
    void stop() override
    {
        ++stops;
        setState(kStateStopped);
    }
    bool resume() override
    {
        ++resumes;
        setState(kStatePlaying);
        return true;
    }
    double duration() const override { return length; }
    double currentTime() const override { return position; }
    void setTime(double seconds) override { seeks.push_back(seconds); }
    using VQMediaAudioPlayer::setCurrentItem;
};

class PreviewPlayerTest : public qbtest::GuiApplicationSuite {
protected:
    // The screens ask the shared player, so the scripted one takes its place before a test makes
    // any of them. The member declared further down is already initialised when this body runs,
    // and each test gets a fresh one with empty records.
    PreviewPlayerTest() { VQMediaAudioPlayer::setSharedPlayer(player); }
    // The body of a destructor runs before the members are destroyed, so the shared place is
    // cleared while the player still exists.
    ~PreviewPlayerTest() override { VQMediaAudioPlayer::setSharedPlayer(nullptr); }
    Ref<ScriptedPlayer> player = make<ScriptedPlayer>();
};

TEST_F(PreviewPlayerTest, APlayerStartsStoppedAnnouncesEveryStateAndScansWithinItsAudio)
{
    // This player is not the shared one. The observer below is tied to it, so state changes of
    // other players do not add to the count.
    auto fresh = make<ScriptedPlayer>();
    EXPECT_EQ(fresh->state(), VQMediaAudioPlayer::kStateStopped);
    EXPECT_EQ(fresh->currentItem(), nullptr);
    int notices = 0;
    const NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        VQMediaAudioPlayerStateDidChangeNotification, fresh.get(), [&](const Notification&) { ++notices; });
    // setState() does not filter out an unchanged state: the same state set twice gives two
    // notices, and an observer has to cope with the repeat.
    fresh->setState(VQMediaAudioPlayer::kStatePlaying);
    fresh->setState(VQMediaAudioPlayer::kStatePlaying);
    EXPECT_EQ(notices, 2);

    fresh->scanForward(5.0);  // no duration: no move
    fresh->scanBackward(5.0);
    EXPECT_TRUE(fresh->seeks.empty());
    // Forward from 98 would be 103 and is held to 99.9, just short of the end at 100. Back from 2
    // is asked for as -3, not held at 0. The seeks do not move position, so the last scan starts
    // from 2 again and gives 7.
    fresh->length = 100.0;
    fresh->position = 98.0;
    fresh->scanForward(5.0);
    fresh->position = 2.0;
    fresh->scanBackward(5.0);
    fresh->scanForward(5.0);
    EXPECT_EQ(fresh->seeks, (std::vector<double>{99.9, -3.0, 7.0}));
}

TEST_F(PreviewPlayerTest, EachItemKindAnswersForItsOwnObjectOnly)
{
    auto object = qbtest::makeObject("song-1");
    // A media object's duration is cut to whole seconds, 215.7 to 215.0, while the track item
    // below keeps its 181.5.
    object->setAttributes(ValueDictionary{{"duration", Value(215.7)}});
    object->setURL(URL::fileURL("/music/one.mp3"));
    const auto objectItem = make<VQCMediaObjectAudioPlayerItem>(object);
    EXPECT_EQ(objectItem->duration(), 215.0);
    EXPECT_EQ(objectItem->audioFileURL(), URL::fileURL("/music/one.mp3"));
    EXPECT_FALSE(objectItem->playWhenLoaded());

    // The track carries the same media object but has a file and a length of its own. Its item
    // takes both from the track: alder.mp3 rather than one.mp3, 181.5 rather than 215.
    auto track = qbtest::makeFakeTrack("Alder", "Ana", "/music/alder.mp3", 1, {}, 181.5f);
    track->media = object;
    const auto trackItem = make<VQCTrackAudioPlayerItem>(track);
    EXPECT_EQ(trackItem->audioFileURL(), URL::fileURL("/music/alder.mp3"));
    EXPECT_EQ(trackItem->duration(), 181.5);
    EXPECT_EQ(trackItem->mediaObject().asObject(), object.get());
    // It keeps the object it read when made, whatever track it is given later.
    trackItem->setTrack(qbtest::makeFakeTrack("Birch", "Bo"));
    EXPECT_EQ(trackItem->mediaObject().asObject(), object.get());

    // Two tracks with different titles count as the same song because they share a media object. A
    // new item is made from the first track, since trackItem has been given another track by now.
    auto sameSong = qbtest::makeFakeTrack("Alder again", "Ana");
    sameSong->media = object;
    const auto keptTrackItem = make<VQCTrackAudioPlayerItem>(track);
    EXPECT_TRUE(keptTrackItem->isMediaObjectEqualTo(sameSong.get()));
    EXPECT_FALSE(keptTrackItem->isMediaObjectEqualTo(object.get()));  // a media object is no track
    EXPECT_FALSE(objectItem->isMediaObjectEqualTo(track.get()));      // and a track no media object
    // Media objects are the same song by their library URI (source and identifier).
    auto source = make<qbtest::TestMediaSource>("test");
    auto listed = make<qbtest::TestMediaObject>("song-9", source);
    const auto listedItem = make<VQCMediaObjectAudioPlayerItem>(listed);
    EXPECT_TRUE(listedItem->isMediaObjectEqualTo(make<qbtest::TestMediaObject>("song-9", source).get()));
    EXPECT_FALSE(listedItem->isMediaObjectEqualTo(make<qbtest::TestMediaObject>("song-10", source).get()));
    EXPECT_FALSE(objectItem->isMediaObjectEqualTo(qbtest::makeObject("song-1").get()));  // no source: no URI

    // Library items are compared by persistentID and not by file: with ID 7 two different paths
    // are one song, while seven.mp3 under ID 8 is another song.
    MusicLibraryRecord record;
    record.persistentID = 7;
    auto song = make<MediaItem>(record, "/music/seven.mp3");
    auto sameID = make<MediaItem>(record, "/music/elsewhere.mp3");
    record.persistentID = 8;
    auto other = make<MediaItem>(record, "/music/seven.mp3");
    const auto songItem = make<VQMediaItemAudioPlayerItem>(song);
    EXPECT_EQ(songItem->audioFileURL(), URL::fileURL("/music/seven.mp3"));
    EXPECT_TRUE(songItem->isMediaObjectEqualTo(sameID.get()));
    EXPECT_FALSE(songItem->isMediaObjectEqualTo(other.get()));
    EXPECT_FALSE(songItem->isMediaObjectEqualTo(object.get()));
}

TEST_F(PreviewPlayerTest, TheTimeStripReadsElapsedUpAndRemainingDown)
{
    // The strip is in no window, so its layout is run by hand. The labels take the two ends of the
    // 300 points and the slider begins where the elapsed label stops.
    auto strip = make<VQMediaAudioPlayerTimeView>(Rect{0, 0, 300, 21});
    strip->layoutSubviews();
    EXPECT_EQ(strip->currentTimeLabel()->frame().x, 0.0);
    EXPECT_EQ(strip->durationLabel()->frame().maxX(), 300.0);
    EXPECT_EQ(strip->scrubberSlider()->frame().x, strip->currentTimeLabel()->frame().width);
    // The first three fields are given to the player, the rest is what the strip must then show.
    struct Case {
        std::int32_t state;
        double at, length;
        std::string elapsed, remaining;
        bool enabled;
        float maximum;
    };
    // Elapsed time is rounded up and remaining time down: at 61.2 of 200 s, 62 s read 1:02 and
    // 138.8 s left read -2:18. Loading ignores the player's times and gives an idle slider of 0 to
    // 1. A length of 0 leaves the slider enabled with a maximum of 0, and a length that is not a
    // number falls back to a maximum of 1 with nothing remaining.
    const std::vector<Case> cases = {
        {VQMediaAudioPlayer::kStatePlaying, 61.2, 200.0, "1:02", "-2:18", true, 200.0f},
        {VQMediaAudioPlayer::kStateLoading, 61.2, 200.0, "0:00", "-0:00", false, 1.0f},
        {VQMediaAudioPlayer::kStateStopped, 0.0, 0.0, "0:00", "-0:00", true, 0.0f},
        {VQMediaAudioPlayer::kStatePaused, 95.0, 180.0, "1:35", "-1:25", true, 180.0f},
        {VQMediaAudioPlayer::kStatePaused, 3.0, std::nan(""), "0:03", "-0:00", true, 1.0f},
    };
    // The times are set after the state, so it is the call to update() that brings them into the
    // strip.
    for (const Case& c : cases) {
        player->setState(c.state);
        player->position = c.at;
        player->length = c.length;
        strip->update();
        EXPECT_EQ(strip->currentTimeLabel()->text(), c.elapsed) << c.at;
        EXPECT_EQ(strip->durationLabel()->text(), c.remaining) << c.at;
        EXPECT_EQ(strip->scrubberSlider()->isEnabled(), c.enabled);
        EXPECT_EQ(strip->scrubberSlider()->maximumValue(), c.maximum);
    }
    // The last case left the slider's maximum at 1, so the range is widened before 42 is set.
    // Finishing the scrub then sends the slider's value to the player as one seek.
    strip->scrubberSlider()->setMaximumValue(180.0f);
    strip->scrubberSlider()->setValue(42.0f);
    strip->scrubbingDidFinish(*strip->scrubberSlider());
    EXPECT_EQ(player->seeks, (std::vector<double>{42.0}));
}

/// Receives what the bar hands the host.
struct Host : VQPellucorViewControllerDelegate {
    // One choice adds an entry to both lists: its index and grouping type here, and the length of
    // the object list sent with it in listed. The same position in both belongs to the same
    // choice.
    std::vector<std::pair<std::uint64_t, std::int32_t>> loads;
    std::vector<std::size_t> listed;
    // The host counts the requests and changes no queue, so the test itself has to append the
    // track when the bar should find the song queued.
    int queued = 0, unqueued = 0;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value&, std::uint64_t index, const ValueArray& objects,
                                                   const Value&, std::int32_t groupingType) override
    {
        loads.emplace_back(index, groupingType);
        listed.push_back(objects.size());
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
    void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController&, const ValueArray&) override { ++queued; }
    void libraryViewControllerRemoveMediaObjectsFromQueue(VQPellucorViewController&, const ValueArray&) override { ++unqueued; }
};

TEST_F(PreviewPlayerTest, TheBarIsDisabledWhileLoadingAndLoadHandsTheObjectToTheHostAlone)
{
    // The library is given this object's address, so the host is declared first and destroyed
    // after it.
    Host host;
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    library->setDelegate(&host);
    auto queue = make<qbtest::FakeQueue>();
    library->setQueueDataSource(queue);
    auto song = qbtest::makeObject("song-1");
    auto item = make<VQMediaAudioPlayerItem>(Value(song), URL::fileURL("/music/one.mp3"), 200.0, true);
    // Loaded before the bar appears, so that the bar finds its own item current and the player
    // still loading.
    player->loadItem(item);
    auto bar = make<VQTPreviewPlayerViewController>(item);
    bar->setLibraryViewController(library.get());
    auto window = make<Window>(Rect{0, 0, 600, 400});
    int dismissed = 0;
    bar->setDismissAction([&](bool) { ++dismissed; });
    bar->view()->setFrame({0, 0, VQTPreviewPlayerViewController::kPreferredWidth, VQTPreviewPlayerViewController::kPreferredHeight});
    window->addSubview(bar->view());
    // The view is put into the window directly, so the test makes this call itself. It starts the
    // refreshing that viewWillDisappear() ends, and from here on a state change reaches the bar
    // without a call to update().
    bar->viewWillAppear(false);
    EXPECT_TRUE(bar->isRefreshing());
    EXPECT_EQ(bar->preferredContentSize(), (Size{400, 60}));

    // Loading: transport and scrubber off, the scrubber at 0 of 1, the times untouched.
    EXPECT_FALSE(bar->transportButton()->isEnabled());
    EXPECT_FALSE(bar->scrubbingSlider()->isEnabled());
    EXPECT_EQ(bar->scrubbingSlider()->maximumValue(), 1.0f);
    EXPECT_EQ(bar->currentTimeLabel()->text(), "00:00");
    // A load that fails stops the player: the transport stays off, the rest works.
    player->setState(VQMediaAudioPlayer::kStateStopped);
    EXPECT_FALSE(bar->transportButton()->isEnabled());
    EXPECT_TRUE(bar->scrubbingSlider()->isEnabled());
    EXPECT_TRUE(bar->loadButton()->isEnabled());
    // Playing: the pause look, the times from the player.
    player->position = 61.0;
    // Position and length are in place before the state changes, because the bar reads them when
    // the state is announced. It shows the whole length, 200 s as 03:20, where the time strip
    // shows what remains.
    player->length = 200.0;
    player->setState(VQMediaAudioPlayer::kStatePlaying);
    EXPECT_TRUE(bar->transportButton()->isEnabled());
    EXPECT_TRUE(bar->showsPauseLook());
    EXPECT_EQ(bar->currentTimeLabel()->text(), "01:01");
    EXPECT_EQ(bar->durationLabel()->text(), "03:20");
    EXPECT_EQ(bar->scrubbingSlider()->value(), 61.0f);
    // One button does both jobs: while playing it stops the player, otherwise it resumes. The
    // second press works because stop() kept the item.
    bar->play();
    EXPECT_EQ(player->stops, 1);
    EXPECT_FALSE(bar->showsPauseLook());
    bar->play();
    EXPECT_EQ(player->resumes, 1);
    // Moving the slider alone seeks nothing; the player is asked once, when the scrub finishes.
    bar->scrubbingSlider()->setValue(30.0f);
    bar->scrubbingDidFinish();
    EXPECT_EQ(player->seeks, (std::vector<double>{30.0}));
    // The queue button asks the host; a queued song shows so.
    bar->toggleMediaObjectQueueState();
    EXPECT_EQ(host.queued, 1);
    // The queue holds a track, not the media object itself, so the bar must recognise the song by
    // the media the track carries. update() makes it look at the queue again after the append.
    auto queued = qbtest::makeFakeTrack("One", "Ana");
    queued->media = song;
    queue->append(queued);
    bar->update();
    EXPECT_TRUE(bar->mediaObjectInQueue());
    EXPECT_EQ(bar->queueImageName(), "icon-add-to-queue-active");
    EXPECT_NE(bar->queueButton()->imageForState(ControlState::normal), nullptr);
    // The same call as before, but with the song now in the queue it asks the host to remove it.
    bar->toggleMediaObjectQueueState();
    EXPECT_EQ(host.unqueued, 1);

    // Load: the object alone (index all ones, no list), grouping -1; the preview goes, the bar closes.
    bar->loadMediaObjectItem();
    ASSERT_EQ(host.loads.size(), 1u);
    EXPECT_EQ(host.loads[0].first, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(host.loads[0].second, -1);
    EXPECT_EQ(host.listed[0], 0u);
    EXPECT_EQ(player->unloads, 1);
    EXPECT_EQ(dismissed, 1);

    // Closing the bar after another screen replaced the item leaves that item alone.
    player->loadItem(make<VQMediaAudioPlayerItem>(Value(), URL::fileURL("/music/two.mp3"), 10.0, true));
    // The one unload counted is still the one from Load. Refreshing ends here even though the
    // current item is no longer the bar's.
    bar->viewWillDisappear(false);
    EXPECT_EQ(player->unloads, 1);
    EXPECT_FALSE(bar->isRefreshing());
    bar->view()->removeFromSuperview();
}

TEST_F(PreviewPlayerTest, TheInlinePlayerRowFollowsThePlayerAndKeepsItsPlaces)
{
    // In a phone-wide window the scrubber runs to 10 points before Load.
    auto window = make<Window>(Rect{0, 0, 320, 568});
    auto row = make<VQMediaPlayerItemDetailsView>(Rect{0, 0, 320, 58});
    window->addSubview(row);
    row->setTitle(std::string("Alder"));
    row->layoutSubviews();
    EXPECT_FALSE(row->isFullScreen());
    // The play button is centred in the 58-point height, (58 - 40) / 2 = 9. From the right edge
    // the queue button starts at 320 - 44 = 276 and Load at 276 - 44 = 232, which leaves the
    // scrubber its end at 232 - 10 = 222.
    EXPECT_EQ(row->transportButton()->frame(), (Rect{0, 9, 40, 40}));
    EXPECT_EQ(row->queueButton()->frame(), (Rect{276, 0, 44, 58}));
    EXPECT_EQ(row->loadButton()->frame(), (Rect{232, 0, 44, 58}));
    EXPECT_EQ(row->scrubberSlider()->frame().x, 53.0);
    EXPECT_EQ(row->scrubberSlider()->frame().maxX(), 222.0);

    player->setState(VQMediaAudioPlayer::kStateLoading);
    // While loading, the slider gets a maximum of 1 in place of the player's length, which is
    // still 0 here.
    row->update();
    EXPECT_FALSE(row->transportButton()->isEnabled());
    EXPECT_FALSE(row->scrubberSlider()->isEnabled());
    EXPECT_EQ(row->scrubberSlider()->maximumValue(), 1.0f);
    player->length = 120.0;
    player->position = 12.0;
    player->setState(VQMediaAudioPlayer::kStatePlaying);
    row->update();
    EXPECT_TRUE(row->transportButton()->isPlaying());
    // The playing look is a bit of its own in controlState, next to others that may be set as
    // well, so it is masked out before comparing. The queue button's bit below is read the same
    // way.
    EXPECT_EQ(row->transportButton()->controlState() & VQMediaPlayerTransportButton::kPlayingState, VQMediaPlayerTransportButton::kPlayingState);
    EXPECT_EQ(row->scrubberSlider()->maximumValue(), 120.0f);
    EXPECT_EQ(row->scrubberSlider()->value(), 12.0f);
    row->queueButton()->setInQueue(true);
    EXPECT_EQ(row->queueButton()->controlState() & VQMediaAddToQueueButton::kInQueueState, VQMediaAddToQueueButton::kInQueueState);
    row->scrubberSlider()->setValue(50.0f);
    row->scrubbingDidFinish();
    EXPECT_EQ(player->seeks, (std::vector<double>{50.0}));
    // Full screen the scrubber keeps 220 points.
    auto wide = make<Window>(Rect{0, 0, 1024, 768});
    // The same row moves to the wide window. Layout has to run again before its places are read,
    // as they still belong to the narrow one.
    row->setFrame({0, 0, 700, 58});
    wide->addSubview(row);
    row->layoutSubviews();
    EXPECT_TRUE(row->isFullScreen());
    EXPECT_EQ(row->scrubberSlider()->frame().width, 220.0);

    // A picture of the bar over the inline row, both playing at 12 of 120 s.
    auto item = make<VQMediaAudioPlayerItem>(Value(), URL::fileURL("/music/one.mp3"), 120.0, true);
    auto bar = make<VQTPreviewPlayerViewController>(item);
    auto picture = make<Window>(Rect{0, 0, 480, 150});
    picture->setBackgroundColor(Color::white(0.85));
    bar->view()->setFrame({40, 10, VQTPreviewPlayerViewController::kPreferredWidth, VQTPreviewPlayerViewController::kPreferredHeight});
    picture->addSubview(bar->view());
    // The shared player still stands at 12 of 120 s and is playing, so the bar takes these values
    // over on appearing, without an item having been loaded into the player.
    bar->viewWillAppear(false);
    row->removeFromSuperview();
    row->setFrame({0, 82, 480, 58});
    row->setTitle(std::string("Alder"));
    row->setArtist(std::string("Ana"));
    row->setBackgroundFillColor(Color::whiteColor());
    row->setDividerColor(Color::white(0.8));
    picture->addSubview(row);
    row->update();
    picture->drawFrame();
    EXPECT_EQ(bar->currentTimeLabel()->text(), "00:12");
    // The picture is handed on for a person to look at; no pixel of it is compared here, and the
    // check rests on the label's text.
    qbtest::keepForInspection(*picture->snapshot(), "player-bar-and-details.png");
    bar->viewWillDisappear(false);
}

TEST_F(PreviewPlayerTest, AScrubSlidTowardsTheEdgeSpansTheWholeTrackInWholeSeconds)
{
    std::vector<double> times;
    // Times are collected while action() is 1, the value during a scrubbing step. Once the touch
    // has ended it is 0 again, so a call outside a step adds nothing to the list.
    auto scrub = make<VQTScrubbingGestureRecognizer>([&](VQTScrubbingGestureRecognizer& recogniser) {
        if (recogniser.action() == 1) times.push_back(recogniser.scrubTime());
    });
    EXPECT_TRUE(scrub->shouldRecognizeSimultaneously());
    EXPECT_EQ(scrub->scrubTime(), 0.0);
    // The recogniser takes the length from the shared player, so it is set before the touch
    // begins.
    player->length = 200.0;
    // From x 70 in a 400-point window: 300 points to 30 short of the edge span 200 s.
    scrub->touchesBegan({70, 100}, 400);
    EXPECT_EQ(scrub->state(), VQTScrubbingGestureRecognizer::State::began);
    // 400 - 30 - 70 = 300 points, which makes one point worth 200 / 300 s.
    EXPECT_EQ(scrub->scrubDistance(), 300.0);
    scrub->touchesMoved({74, 100}, 400);    // 5 points or less: nothing
    scrub->touchesMoved({145, 100}, 400);   // 75 points: 50 s
    scrub->touchesMoved({370, 100}, 400);   // the end
    scrub->touchesMoved({70, 100}, 400);    // back to the start
    // 30 points left of the start give -30 * 200 / 300 = -20 s, which is reported as it is and not
    // held at 0.
    scrub->touchesMoved({40, 100}, 400);    // left of the start: before the track
    scrub->touchesEnded();
    // The 4-point move left no entry, yet the return to x 70 is there as 0.0: the 5-point rule
    // does not swallow a scrub back to where it began.
    EXPECT_EQ(times, (std::vector<double>{50.0, 200.0, 0.0, -20.0}));
    EXPECT_EQ(scrub->state(), VQTScrubbingGestureRecognizer::State::ended);
    EXPECT_EQ(scrub->action(), 0);

    // Exactly 30 points from the edge the distance is 1 point; still loading, every step is 0 s.
    times.clear();
    player->length = 0.0;
    // 400 - 30 - 370 would be 0 and leave no span to divide by, hence the least distance of 1. The
    // move is 10 points, enough to count, and with a length of 0 it still comes to 0 s. The same
    // recogniser takes a second touch after the first has ended.
    scrub->touchesBegan({370, 100}, 400);
    EXPECT_EQ(scrub->scrubDistance(), 1.0);
    scrub->touchesMoved({380, 100}, 400);
    EXPECT_EQ(times, (std::vector<double>{0.0}));
}

TEST_F(PreviewPlayerTest, TheBarShowsPicturesForItsStatesAndNamesItsControls)
{
    auto item = make<VQMediaAudioPlayerItem>(Value(), URL::fileURL("/music/one.mp3"), 200.0, true);
    // Puts the player into loading before the bar appears, so the bar starts with the play
    // picture.
    player->loadItem(item);
    auto bar = make<VQTPreviewPlayerViewController>(item);
    auto window = make<Window>(Rect{0, 0, 600, 400});
    bar->view()->setFrame({0, 0, VQTPreviewPlayerViewController::kPreferredWidth, VQTPreviewPlayerViewController::kPreferredHeight});
    window->addSubview(bar->view());
    bar->viewWillAppear(false);
    // Each button a picture, no title; a lighter picture for the disabled look; a tinted thumb.
    for (const Ref<Button>& button : {bar->transportButton(), bar->queueButton(), bar->loadButton()}) {
        EXPECT_NE(button->imageForState(ControlState::normal), nullptr);
        EXPECT_NE(button->imageForState(ControlState::disabled), nullptr);
        EXPECT_FALSE(button->titleForState(ControlState::normal).has_value());
    }
    EXPECT_NE(bar->scrubbingSlider()->thumbImageForState(ControlState::normal), nullptr);
    EXPECT_EQ(bar->transportButton()->accessibilityLabel(), "Stop preview");
    EXPECT_EQ(bar->queueButton()->accessibilityLabel(), "Add to queue");
    EXPECT_EQ(bar->loadButton()->accessibilityLabel(), "Load song");
    EXPECT_EQ(bar->scrubbingSlider()->accessibilityLabel(), "Scrub");
    struct Look {
        std::int32_t state;
        const char* picture;
    };
    for (const Look look : {Look{VQMediaAudioPlayer::kStateLoading, "icon-play"}, Look{VQMediaAudioPlayer::kStatePlaying, "icon-pause"},
                            Look{VQMediaAudioPlayer::kStatePaused, "icon-play"}, Look{VQMediaAudioPlayer::kStatePlayedToEnd, "icon-play"}}) {
        // Taken before the state changes, because the name alone would not show that the button
        // got a new picture. Playing follows loading in the list, so that step has to replace the
        // play picture with the pause one.
        const Ref<Image> before = bar->transportButton()->imageForState(ControlState::normal);
        player->setState(look.state);
        EXPECT_EQ(bar->transportImageName(), look.picture) << look.state;
        // The label stays the same in every state.
        EXPECT_EQ(bar->transportButton()->accessibilityLabel(), "Stop preview");
        if (look.state == VQMediaAudioPlayer::kStatePlaying) {
            EXPECT_NE(bar->transportButton()->imageForState(ControlState::normal), before);
        }
    }
    EXPECT_EQ(bar->queueImageName(), "icon-add-to-queue");
    bar->viewWillDisappear(false);
}

TEST_F(PreviewPlayerTest, TheInlinePlayerRowDrawsOnlyTitleAndArtistBesideItsControls)
{
    // The name goes into each failure message, to tell which of the cases broke.
    struct Case {
        const char* name;
        double windowWidth, rowWidth;
        bool artwork, artist;
    };
    for (const Case c : {Case{"PhoneWithoutArtwork", 320, 320, false, true}, Case{"PhoneWithArtwork", 320, 320, true, true},
                         Case{"FullScreenWithArtist", 1024, 700, false, true}, Case{"FullScreenWithoutArtist", 1024, 700, false, false}}) {
        auto window = make<Window>(Rect{0, 0, c.windowWidth, 768});
        auto row = make<VQMediaPlayerItemDetailsView>(Rect{0, 0, c.rowWidth, 58});
        window->addSubview(row);
        row->setTitle(std::string("Alder Grove In The Long Evening Light"));
        if (c.artist) row->setArtist(std::string("Ana"));
        // Tempo, duration and key are given values, so their empty rectangles below show that the
        // row leaves them out and not that there was nothing to place.
        row->setBpm(std::string("124"));
        row->setDuration(std::string("3:20"));
        row->setKey(std::string("8A"));
        row->setDisplayArtworkImage(c.artwork);
        row->layoutSubviews();
        // Filled in by drawingRects(), so the places can be checked without drawing the row or
        // reading pixels.
        VQMediaObjectDetailsView::Rects rects;
        row->drawingRects(rects);
        // Tempo, duration and key are never drawn; the play button takes the 40-point artwork place.
        EXPECT_EQ(rects.bpm, Rect{}) << c.name;
        EXPECT_EQ(rects.duration, Rect{}) << c.name;
        EXPECT_EQ(rects.key, Rect{}) << c.name;
        EXPECT_EQ(rects.artwork.width, 40.0) << c.name;
        EXPECT_EQ(rects.artwork.height, 40.0) << c.name;
        EXPECT_EQ(row->transportButton()->frame(), rects.artwork) << c.name;
        // The title starts at 54 in every case: switching the artwork off does not pull it to the
        // left, since the play button keeps that place.
        EXPECT_EQ(rects.title.x, 54.0) << c.name;
        // The title sits in the upper half, the scrubber 20 points under its top.
        EXPECT_LT(rects.title.maxY(), 29.0 + 4.0) << c.name;
        EXPECT_EQ(row->scrubberSlider()->frame().y, rects.title.y + 20.0) << c.name;
        if (!row->isFullScreen()) {
            // A narrow row leaves the artist out even though one is set, and the title gets the
            // room up to 10 points before Load.
            EXPECT_EQ(rects.artist, Rect{}) << c.name;
            EXPECT_EQ(rects.title.maxX(), row->loadButton()->frame().x - 10.0) << c.name;
        } else if (c.artist) {
            // In full screen the artist has a place of its own, and the title must end at least 5
            // points before it.
            EXPECT_GT(rects.artist.width, 0.0) << c.name;
            EXPECT_LE(rects.title.maxX(), rects.artist.x - 5.0) << c.name;
        } else {
            // With no artist the title takes the whole grid width, less the 54 points before it
            // and 5 after it.
            EXPECT_EQ(rects.title.width, row->metadataGridWidth() - 54.0 - 5.0) << c.name;
        }
    }
}

TEST_F(PreviewPlayerTest, TheDetailsContainerFillsItselfAndAnnouncesItsColour)
{
    auto window = make<Window>(Rect{0, 0, 100, 60});
    window->setBackgroundColor(Color::whiteColor());
    // Covers x 10 to 50 and y 10 to 30, so the point (20, 20) read below lies inside it and (60,
    // 20) outside.
    auto container = make<VQMediaPlayerDetailsContainerView>(Rect{10, 10, 40, 20});
    window->addSubview(container);
    int announced = 0;
    const Observation watch = container->observe("backgroundFillColor", Observe::newValue, [&](const Change&) { ++announced; });
    window->drawFrame();
    // Without a colour nothing is drawn: the window's white shows.
    const Ref<Image> empty = window->snapshot();
    // Frames are in points and pixelAt() takes pixels, so the coordinates are multiplied by the
    // snapshot's scale. The mask drops the top byte and leaves red, green and blue, which makes
    // pure red 0xFF0000.
    EXPECT_EQ(empty->pixelAt(static_cast<int>(20 * empty->scale()), static_cast<int>(20 * empty->scale())) & 0xFFFFFFu, 0xFFFFFFu);
    container->setBackgroundFillColor(Color::rgb(1.0, 0.0, 0.0));
    EXPECT_EQ(announced, 1);
    window->drawFrame();
    const Ref<Image> shot = window->snapshot();
    const double scale = shot->scale();
    EXPECT_EQ(shot->pixelAt(static_cast<int>(20 * scale), static_cast<int>(20 * scale)) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(shot->pixelAt(static_cast<int>(60 * scale), static_cast<int>(20 * scale)) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(PreviewPlayerTest, WithForceTouchAPressHoldingACardScrubsItsPreviewSlidSidewaysInTheWindowWhileTheQueueShows)
{
    auto queue = make<qbtest::FakeQueue>();
    // One track gives the queue the row {0, 0} that the test later peeks at.
    queue->append(qbtest::makeFakeTrack("Alder", "Ana"));
    // Without force touch the screen makes no recogniser.
    {
        auto plain = make<VQMediaQueueViewController>(queue);
        plain->view();
        EXPECT_EQ(plain->scrubbingGestureRecognizer(), nullptr);
    }
    ForceTouch::setAvailable(true);
    // The setting is shared by the whole process. The destructor turns it off on any way out of
    // the test, including an ASSERT that returns early, so later tests do not inherit it. Declared
    // before the screen, it runs after the screen is gone.
    struct Restore {
        ~Restore() { ForceTouch::setAvailable(false); }
    } restore;
    auto screen = make<VQMediaQueueViewController>(queue);
    auto window = make<Window>(Rect{0, 0, 400, 600});
    screen->view()->setFrame(window->bounds());
    window->addSubview(screen->view());
    // The view is in the window before these calls, because the recogniser attaches itself to the
    // window and not to the screen's own view.
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    ASSERT_NE(screen->scrubbingGestureRecognizer(), nullptr);
    EXPECT_EQ(screen->scrubbingGestureRecognizer()->view(), Ref<View>(window));
    player->loadItem(make<VQMediaAudioPlayerItem>(Value(), URL::fileURL("/music/one.mp3"), 200.0, true));
    player->length = 200.0;
    player->setState(VQMediaAudioPlayer::kStatePlaying);

    // Without a card on screen a sideways drag is the window's own: the preview stays put.
    double time = 1.0;
    // Each call raises the time in its own argument, so every touch event comes 0.05 s after the
    // one before.
    window->injectTouch(0, TouchPhase::began, {70, 100}, time += 0.05);
    window->injectTouch(0, TouchPhase::moved, {145, 100}, time += 0.05);
    window->injectTouch(0, TouchPhase::ended, {145, 100}, time += 0.05);
    EXPECT_TRUE(player->seeks.empty());

    // The press that holds a row's card scrubs it: from x 70 the 300 points to 30 short of the
    // right edge span 200 s, so 75 points are 50 s.
    window->injectTouch(0, TouchPhase::began, {70, 100}, time += 0.05);
    // Asked for while the finger is down, so that this very press holds the card. If no card came
    // up, the moves below would have nothing to scrub, hence the ASSERT.
    ASSERT_TRUE(screen->peekPresenter()->peek({0, 0}));
    // 3 points are too few to count and leave no seek. The next moves are 75 and 300 points from
    // the start, giving 50 and 200 s.
    window->injectTouch(0, TouchPhase::moved, {73, 100}, time += 0.05);
    window->injectTouch(0, TouchPhase::moved, {145, 100}, time += 0.05);
    window->injectTouch(0, TouchPhase::moved, {370, 100}, time += 0.05);
    window->injectTouch(0, TouchPhase::ended, {370, 100}, time += 0.05);
    EXPECT_EQ(player->seeks, (std::vector<double>{50.0, 200.0}));
    screen->peekPresenter()->endPeek();

    // Gone from the window while the screen is away.
    screen->viewWillDisappear(false);
    EXPECT_EQ(screen->scrubbingGestureRecognizer()->view(), nullptr);
    // Emptied so that the last check speaks of the new touch alone.
    player->seeks.clear();
    player->loadItem(make<VQMediaAudioPlayerItem>(Value(), URL::fileURL("/music/two.mp3"), 200.0, true));
    window->injectTouch(1, TouchPhase::began, {70, 100}, time += 0.05);
    // The result of the peek is not checked: whether or not a card comes up, a touch in the window
    // must no longer reach the detached recogniser.
    screen->peekPresenter()->peek({0, 0});
    window->injectTouch(1, TouchPhase::moved, {145, 100}, time += 0.05);
    window->injectTouch(1, TouchPhase::ended, {145, 100}, time += 0.05);
    EXPECT_TRUE(player->seeks.empty());
}

}  // namespace previewplayertests
