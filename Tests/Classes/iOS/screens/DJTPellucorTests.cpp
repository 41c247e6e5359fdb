/*
 * Tests the bridge between the media library screens and the decks, queue, automix, analytics and
 * external controls. Most tests call the bridge as a screen or a hardware controller would, then
 * read the result from the shared model or from a recorder put in place of an application service.
 * A choice made in a list passes through the bridge to deck 1 and leaves a playlist context in the
 * queue or the automix. The bridge, model and settings are shared between tests, so SetUp() and
 * TearDown() have to bring them to a known state. The browsing fixture adds a real indexed music
 * folder and a laid-out window on top of that.
 */
#include "Classes/iOS/screens/DJTPellucor.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/screens/DJTProcessingLibraryPanelController.h"
#include "Classes/iOS/screens/DJTSongLoader.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/QBAudioController.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/model/QBMediaDocumentsMostRecentDataSource.h"
#include "Classes/model/QBMediaItemExtendedInfoDataSource.h"
#include "Classes/model/QBMediaPreviewPlayer.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCPellucor.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQTVideosSourceViewController.h"
#include "Pellucor/screens/VQiTunesSourceViewController.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/streaming/KWCSpotifySource.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/Services/AnalyticsLog.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/AlertViewRecorder.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"
#include "Support/ModalPresenterRecorder.h"
#include "Support/SharedDecks.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

using platform::Ref;
using platform::Value;

namespace {

// Builds an item from a record alone; no file is written at its path. The persistent ID is derived
// from the title, so equal titles give equal item IDs. Items with the same album name share an
// album ID, which the automix test relies on.
Ref<platform::MediaItem> albumItem(const std::string& album, const std::string& title)
{
    platform::MusicLibraryRecord record;
    record.persistentID = platform::MusicLibraryRecord::persistentIDFor(platform::MusicLibraryRoot::music, title + ".wav");
    record.relativePath = title + ".wav";
    record.tags.title = title;
    record.tags.albumTitle = album;
    record.tags.artist = "Someone";
    record.tags.genre = "House";
    return platform::make<platform::MediaItem>(record, "/nowhere/" + title + ".wav");
}

// Fills in the inherited fields directly, so a test can pose as a group with whatever type
// identifier it needs.
class NamedGroup : public KWCMediaGroup {
public:
    NamedGroup(std::string identifier, std::string name, std::string type)
    {
        _identifier = std::move(identifier);
        _name = std::move(name);
        _typeIdentifier = std::move(type);
    }
};

/// The shared bridge over the shared model with a queue and an automix of the test's own; deck 1
/// is the one to load. Every deck empty again after.
class DJTPellucorTest : public qbtest::GuiApplicationSuite {  // the library screens lay out text
protected:
    // The alert presenter goes in first, so that alerts raised from here on reach the recorder.
    // Deck, media type and match track are set explicitly because the shared bridge still holds
    // whatever the previous test left in it.
    void SetUp() override
    {
        platform::AlertPresenter::installed() = presenter.get();
        model().setAudioSetupInitialized(true);
        resetDecks();
        bridge().setCurrentTurntableToLoad(model().turntable1());
        bridge().setCurrentMediaType(DJTPellucor::kMediaTypeAny);
        bridge().resetCurrentMatchTrack();
    }
    void TearDown() override
    {
        bridge().dismissLibrary();
        // The screen holds this test's queue: drop it with the queue.
        bridge().applicationDidEnterBackground();
        // The bridge's deck and the stored source are cleared so that the next test does not open
        // where this one ended. The alert is dismissed while the recorder is still installed, and
        // only then is the slot emptied.
        bridge().setCurrentTurntableToLoad(nullptr);
        platform::Defaults::standard().removeObjectForKey(VQPellucorViewController::kCurrentSourceSetting);
        DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(false);
        platform::AlertPresenter::installed() = nullptr;
        resetDecks();
        ramp->stopRamping();
        // The condition is never true, so this runs the main loop for 10 ms and lets work already
        // queued finish while the fixture's members still exist.
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    static DJModel& model() { return DJModel::sharedDJModel(); }
    static DJTPellucor& bridge() { return DJTPellucor::defaultLibrary(); }
    static void resetDecks() { qbtest::emptySharedDecks(); }
    // Writes a real file of 4410 equal samples, so that a deck has something it can load, and
    // wraps it as a file system media object.
    Value song(const std::string& name)
    {
        return Value(platform::make<KWCFileSystemMediaObject>(
            platform::URL::fileURL(files.writeWav(name, {std::vector<float>(4410, 0.25f)})), nullptr));
    }
    platform::ValueArray songs(int count)
    {
        platform::ValueArray list;
        for (int i = 0; i < count; ++i) list.push_back(song("song" + std::to_string(i) + ".wav"));
        return list;
    }
    // The index must be below the size of the list, since list[index] is not checked. The
    // controller is a temporary and not the one the bridge shows, so the choice has to be handled
    // from the arguments alone.
    void choose(const platform::ValueArray& list, std::uint64_t index, const Value& collection, std::int32_t grouping)
    {
        VQPellucorViewController controller({1, 2, 4});
        bridge().libraryViewControllerDidSelectMediaObject(controller, list[index], index, list, collection, grouping);
    }
    Ref<QBTrack> deckTrack() const { return model().turntable1()->songTrack(); }

    Ref<qbtest::AlertViewRecorder> presenter = platform::make<qbtest::AlertViewRecorder>();
    qbtest::AudioFixtureFiles files;
    qbtest::TemporaryFolder folder;
    // Members are built in this order because each needs earlier ones: the settings and the queue
    // take paths in the folder, and the automix takes the queue, ramp and settings. They are
    // destroyed in reverse, so the automix goes before the queue it points to.
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    Ref<QBQueueController> queue = platform::make<QBQueueController>(model(), *defaults, folder.pathOf("Queue.plist"));
    Ref<QBRampController> ramp = platform::make<QBRampController>();
    Ref<QBAutomixController> automix = platform::make<QBAutomixController>(model(), queue.get(), *ramp, *defaults);
};

TEST_F(DJTPellucorTest, MakingTheBridgeInstallsTheSharedLibraryAndMirrorsPreCueing)
{
    bridge();
    EXPECT_TRUE(KWCPellucor::sharedLibrary());
    // The expected value is read from the mixer and not written as a constant, because it depends
    // on the audio outputs of the machine that runs the test.
    EXPECT_EQ(platform::Defaults::standard().boolForKey(DJTPellucor::kPreCueingEnabledSetting),
              model().mixer()->preCueingPossible());
}

TEST_F(DJTPellucorTest, TheThirdSongOfAnAlbumMakesTheAlbumTheAutomixList)
{
    const platform::ValueArray list = songs(5);
    // The collection holds two items while the list holds five. The automix must take its tracks
    // from the list, and only the name and ID from the collection.
    const Value album(platform::make<platform::MediaItemCollection>(
        platform::MediaItemArray{albumItem("Night Drive", "a"), albumItem("Night Drive", "b")}));
    choose(list, 2, album, DJTPellucor::kGroupingAlbum);
    ASSERT_TRUE(deckTrack());
    EXPECT_EQ(automix->tracks().size(), 5u);
    // Index 2 is now on the deck, so the automix continues with 2 + 1 = 3.
    EXPECT_EQ(automix->nextTrackIndex(), 3u);
    EXPECT_EQ(automix->playlistName(), "Night Drive");
    // Item "c" is not in the collection; its album ID still matches because it carries the same
    // album name.
    EXPECT_EQ(automix->playlistID(), Value(albumItem("Night Drive", "c")->albumPersistentID()));
    EXPECT_EQ(automix->playlistGroupingType(), 1);
    EXPECT_EQ(automix->loadingSource(), 0);
}

TEST_F(DJTPellucorTest, AChoiceFromTheQueuesOwnListMovesTheQueueAndLeavesTheAutomixList)
{
    for (const Value& object : songs(3)) queue->addTrack(*QBTrackFactory::trackForMediaObject(object));
    automix->setPlaylistName("Before");
    // Passing the queue's own tracks is what sets this case apart. Index 1 goes to the deck and
    // the queue moves on to 1 + 1 = 2, while the name set beforehand shows that the automix
    // context was not overwritten.
    choose(queue->tracks(), 1, {}, DJTPellucor::kGroupingSongs);
    ASSERT_TRUE(deckTrack());
    EXPECT_EQ(queue->nextTrackIndex(), 2u);
    EXPECT_EQ(automix->loadingSource(), 1);
    EXPECT_EQ(automix->playlistName(), "Before");
    EXPECT_TRUE(automix->tracks().empty());
}

TEST_F(DJTPellucorTest, AMalformedListLoadsTheTrackAndChangesNoContext)
{
    const platform::ValueArray list = songs(2);
    // The first case puts a plain string in the list; the second asks for index 7 in a list of 2.
    // Both must be noticed before any context changes.
    const struct {
        platform::ValueArray objects;
        std::uint64_t index;
        const char* line;
    } cases[] = {
        {{Value(std::string("not media")), list[0]}, 0, "Error: invalid media library objects list"},
        {list, 7, "Error: invalid media library track index 7 out of objects bounds 2"},
    };
    for (const auto& c : cases) {
        // The deck is emptied on each pass, so a loaded track must come from this pass and not
        // from the one before.
        resetDecks();
        // Only messages from the calling thread are captured, so logging on other threads cannot
        // disturb the count of exactly one line.
        platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        VQPellucorViewController controller({1, 2, 4});
        // The chosen object is passed apart from the list and is valid in both cases. That is why
        // the deck still loads although the list or the index is unusable. choose() would not do
        // here, as it would read list[7].
        bridge().libraryViewControllerDidSelectMediaObject(controller, list[0], c.index, c.objects, {},
                                                           DJTPellucor::kGroupingSongs);
        EXPECT_TRUE(deckTrack());
        EXPECT_TRUE(automix->tracks().empty());
        EXPECT_EQ(log.count(c.line), 1u);
    }
}

TEST_F(DJTPellucorTest, PlaylistContextsFollowTheGroupingAndTheCollection)
{
    const Ref<platform::MediaItem> item = albumItem("Blue", "x");
    const Value collection(platform::make<platform::MediaItemCollection>(platform::MediaItemArray{item}));
    const Value playlist(platform::make<platform::MediaPlaylist>(42u, "Warm Up", platform::MediaItemArray{item}));
    const Value streamingList(platform::make<NamedGroup>("p1", "Peak", std::string(KWCSpotifyPlaylistGroupTypeIdentifier)));
    const Value otherGroup(platform::make<NamedGroup>("g1", "Crate", "other"));
    // Each row gives a grouping, the collection it came from, the chosen object and the context
    // expected from them. An empty identifier and a grouping type of -1 mean that the context has
    // no ID or no known type. Grouping 4 tells three cases apart: a local playlist keeps its
    // number 42 and type 0, a streaming playlist keeps its string ID and type 2, and another group
    // keeps its ID but gets -1. The last two rows lack the object their grouping reads, so the
    // name stays empty.
    const struct {
        std::int32_t grouping;
        Value collection;
        Value chosen;
        std::string name;
        Value identifier;
        std::int64_t groupingType;
    } cases[] = {
        {0, {}, {}, "Music", Value(std::int64_t{1111}), 0},
        {1, collection, {}, "Blue", Value(item->albumPersistentID()), 1},
        {1, otherGroup, {}, "Crate", {}, -1},
        {2, collection, {}, "Someone", {}, -1},
        {3, collection, {}, "House", {}, -1},
        {4, playlist, {}, "Warm Up", Value(std::uint64_t{42}), 0},
        {4, streamingList, {}, "Peak", Value(std::string("p1")), 2},
        {4, otherGroup, {}, "Crate", Value(std::string("g1")), -1},
        {5, {}, {}, "Match", {}, -1},
        {6, {}, Value(item), "History", {}, -1},
        {6, {}, {}, "", {}, -1},
        {2, otherGroup, {}, "", {}, -1},
    };
    for (const auto& c : cases) {
        // The context depends only on these three arguments, so no deck or screen is involved. The
        // grouping and name are added to the failure text because the rows share one loop.
        const DJTPellucor::PlaylistContext context = DJTPellucor::playlistContext(c.grouping, c.collection, c.chosen);
        EXPECT_EQ(context.name, c.name) << c.grouping;
        EXPECT_EQ(context.identifier, c.identifier) << c.grouping << " " << c.name;
        EXPECT_EQ(context.groupingType, c.groupingType) << c.grouping << " " << c.name;
    }
}

TEST_F(DJTPellucorTest, SourcesFollowTheMediaTypeAndExternalControlWrapsAround)
{
    // The type is matched as a whole and not bit by bit: 0x1 lies within 0xFF, yet it gets the
    // same three sources as a request for anything.
    EXPECT_EQ(DJTPellucor::activeSourcesForMediaType(0xFF00), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(DJTPellucor::activeSourcesForMediaType(0xFF), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(DJTPellucor::activeSourcesForMediaType(~0ULL), (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_EQ(DJTPellucor::activeSourcesForMediaType(0x1), (std::vector<std::int32_t>{1, 2, 4}));

    const Ref<platform::ViewController> source = platform::make<platform::ViewController>();
    bridge().chooseTrack(*source, {}, 0, *model().turntable1(), DJTPellucor::kMediaTypeAny);
    ASSERT_TRUE(bridge().libraryViewController());
    VQPellucorViewController& library = *bridge().libraryViewController();
    // The active sources are 1, 2 and 4, and stepping follows that list and not the numbers. Next
    // from 4 wraps to 1, previous from 1 wraps to 4, and previous from 4 gives 2 because 3 is not
    // active.
    library.setCurrentSource(4, false, false);
    bridge().externalControlNextSource();
    EXPECT_EQ(library.currentSource(), 1);
    bridge().externalControlPreviousSource();
    EXPECT_EQ(library.currentSource(), 4);
    bridge().externalControlPreviousSource();
    EXPECT_EQ(library.currentSource(), 2);
}

TEST_F(DJTPellucorTest, AVideoRequestShowsTheVideosSourceAloneAndAnyOtherTheMusicSources)
{
    const Ref<platform::ViewController> source = platform::make<platform::ViewController>();
    bridge().chooseTrack(*source, {}, 0, *model().turntable1(), DJTPellucor::kMediaTypeVideo);
    ASSERT_TRUE(bridge().libraryViewController());
    VQPellucorViewController& library = *bridge().libraryViewController();
    EXPECT_EQ(library.currentSource(), VQPellucorViewController::kSourceVideos);
    EXPECT_TRUE(platform::dynamicRefCast<VQTVideosSourceViewController>(library.currentSourceViewController()));
    EXPECT_EQ(library.sourceSwitcherItems().size(), 1u);
    bridge().dismissLibrary();
    // Gives the main loop 10 ms after the dismissal before the library is asked for again.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));

    // Asked for anything, the library shows the music sources and no Videos.
    bridge().chooseTrack(*source, {}, 0, *model().turntable1(), DJTPellucor::kMediaTypeAny);
    // This reads the reference taken before the dismissal, so the bridge must reuse its controller
    // and replace the sources in it. The source left selected by the video request must not
    // survive, and the switcher tags below show that it is no longer offered.
    EXPECT_EQ(library.currentSource(), VQPellucorViewController::kSourceMusicLibrary);
    std::vector<std::int64_t> offered;
    for (const auto& item : library.sourceSwitcherItems()) offered.push_back(item->tag());
    EXPECT_EQ(offered, (std::vector<std::int64_t>{1, 2, 4}));
}

/// Keeps what it is asked to preview.
class PreviewRecorder : public VQMediaAudioPlayer {
public:
    // Making the item current matters as much as recording it: the bridge's second toggle has to
    // find a preview running in order to end it.
    void loadItem(const Ref<VQMediaAudioPlayerItem>& item) override
    {
        played.push_back(item->mediaObject());
        setCurrentItem(item);
    }
    void unloadCurrentItem() override { setCurrentItem(nullptr); }
    std::vector<Value> played;
};

/// Three songs in the music library ("Alder", "Birch", "Cedar"), the library shown for deck 2
/// in a window of its popover's size with My Music's Songs list on screen.
class DJTPellucorBrowsingTest : public DJTPellucorTest {
protected:
    void SetUp() override
    {
        DJTPellucorTest::SetUp();
        // Stored tabs must be gone before the library is shown, or it could open with the order
        // and selection of an earlier run.
        forgetTabs();
        for (const char* title : {"Alder", "Birch", "Cedar"})
            ASSERT_TRUE(qbtest::TaggedAudioFiles::write(folder.pathOf(std::string("Music/") + title + ".mp3"), {title, "Ana", "", "", "", 0, 0}));
        media = platform::make<platform::MediaLibrary>(platform::MediaLibrary::Configuration{
            folder.pathOf("Music"), folder.makeFolder("Documents"), folder.pathOf("index.sqlite")});
        media->start();
        // The three files have to be indexed before the library becomes the default one; otherwise
        // the Songs list could load while some are still missing.
        media->waitUntilIdle();
        platform::MediaLibrary::setDefaultMediaLibrary(media);
        // Shown for deck 2 on purpose: a test can then select with deck 1 and see that the deck
        // given with the command wins.
        bridge().chooseTrack(*presenterScreen, {}, 0, *model().turntable2(), DJTPellucor::kMediaTypeAny);
        ASSERT_TRUE(bridge().libraryViewController());
        VQPellucorViewController& library = *bridge().libraryViewController();
        library.setCurrentSource(VQPellucorViewController::kSourceMusicLibrary, false, false);
        const Ref<platform::View> view = library.view();
        // The view is taken from wherever it was placed and put in the test's own window, so that
        // rows get a real 320 by 568 layout.
        view->removeFromSuperview();
        view->setFrame({0, 0, 320, 568});
        window->addSubview(view);
        window->layoutIfNeeded();
        container = library.currentSourceViewController();
        ASSERT_TRUE(container);
        showTab(0);
    }
    // The view leaves the window first and the container reference is dropped, then the base class
    // dismisses the library and releases the screen. Only after that is the default media library
    // taken away and stopped. The check on media covers a SetUp() that ended early, before it was
    // made.
    void TearDown() override
    {
        if (const Ref<VQPellucorViewController> library = bridge().libraryViewController()) library->view()->removeFromSuperview();
        container = nullptr;
        DJTPellucorTest::TearDown();
        platform::MediaLibrary::setDefaultMediaLibrary(nullptr);
        if (media) media->stop();
        forgetTabs();
    }
    /// No tab order or selected tab of an earlier run.
    static void forgetTabs()
    {
        platform::Defaults::standard().removeObjectForKey(VQiTunesSourceViewController::kTabOrderKey);
        platform::Defaults::standard().removeObjectForKey("VQiTunesSourceViewController - iTunes");
    }
    /// Selects the container's tab of `tag`; the Songs list's rows are there once it has loaded.
    void showTab(std::int64_t tag)
    {
        // Tabs are found by tag and not by position. An unknown tag leaves the selection as it
        // was.
        for (const Ref<platform::NavigationController>& tab : container->tabNavigationControllers())
            if (tab->tabBarItem()->tag() == tag) container->tabController()->setSelectedViewController(tab);
        window->layoutIfNeeded();
    }
    // Returns null when the selected tab's first screen is not a songs list, so callers have to
    // check or have selected the right tab before.
    Ref<VQMediaSongsViewController> songsList()
    {
        const auto tab = platform::dynamicRefCast<platform::NavigationController>(container->tabController()->selectedViewController());
        return tab ? platform::dynamicRefCast<VQMediaSongsViewController>(tab->viewControllers().front()) : nullptr;
    }
    bool songsLoaded()
    {
        const Ref<VQMediaSongsViewController> songs = songsList();
        // Returns false when another tab is selected or the data source does not reach state 2 in
        // time. The frame drawn afterwards brings the window up to date with the loaded list
        // before a test moves the highlight.
        if (!songs || !qbtest::MainLoopWaiter::runUntil([&] { return songs->dataSource()->state() == 2; })) return false;
        window->drawFrame();
        return true;
    }
    static std::string titleOf(const Value& object)
    {
        const auto* item = object.as<platform::MediaItem>();
        return item ? item->title() : "?";
    }

    Ref<platform::MediaLibrary> media;
    Ref<platform::ViewController> presenterScreen = platform::make<platform::ViewController>();
    Ref<platform::Window> window = platform::make<platform::Window>(platform::Rect{0, 0, 320, 568});
    Ref<VQMediaSourceViewController> container;
};

TEST_F(DJTPellucorBrowsingTest, AHardwareControllerBrowsesChoosesAndPreviewsTheSongsList)
{
    showTab(2);
    ASSERT_TRUE(songsLoaded());
    // The shared player is swapped only for the toggles and put back before the first assertion on
    // the recorder, so a failure there cannot leave the recorder installed for later tests.
    const Ref<VQMediaAudioPlayer> before = VQMediaAudioPlayer::sharedPlayer();
    const auto preview = platform::make<PreviewRecorder>();
    VQMediaAudioPlayer::setSharedPlayer(preview);
    // Nothing is highlighted at first, so the first Down lands on row 0. The four commands then go
    // through rows 0, 1, 0 and 1, which ends on "Birch".
    bridge().externalControlDown();
    bridge().externalControlDown();
    bridge().externalControlUp();
    bridge().externalControlDown();
    bridge().externalControlTogglePreview();
    bridge().externalControlTogglePreview();
    VQMediaAudioPlayer::setSharedPlayer(before);
    ASSERT_EQ(preview->played.size(), 1u);
    EXPECT_EQ(titleOf(preview->played[0]), "Birch");
    EXPECT_EQ(preview->currentItem(), nullptr);  // the second toggle ended the preview

    // The library was opened for deck 2, yet the track goes to deck 1 and the bridge's current
    // deck changes with it. "Birch" is at index 1, so the automix continues at 2, and the choice
    // closes the library.
    bridge().externalControlSelectWithTurntable(model().turntable1());
    EXPECT_EQ(bridge().currentTurntableToLoad(), model().turntable1());
    ASSERT_TRUE(model().turntable1()->songTrack());
    EXPECT_EQ(titleOf(Value(model().turntable1()->songTrack()->mediaObject())), "Birch");
    EXPECT_EQ(automix->nextTrackIndex(), 2u);
    EXPECT_FALSE(bridge().isShowingLibrary());
}

TEST_F(DJTPellucorTest, PresentingWhileALoadAlertShowsOnlyClosesTheAlert)
{
    DJTSongLoader::sharedInstance().showTrackNotAvailableAlertForTrack(nullptr);
    ASSERT_TRUE(DJTSongLoader::sharedInstance().currentAlertView());
    const Ref<platform::ViewController> source = platform::make<platform::ViewController>();
    // This request is used up by closing the alert and is not kept for later. The same call has to
    // be made again below before the library appears.
    bridge().chooseTrack(*source, {}, 0, *model().turntable2(), DJTPellucor::kMediaTypeAudio);
    EXPECT_FALSE(bridge().isShowingLibrary());
    EXPECT_FALSE(DJTSongLoader::sharedInstance().currentAlertView());

    bridge().chooseTrack(*source, {}, 0, *model().turntable2(), DJTPellucor::kMediaTypeAudio);
    EXPECT_TRUE(bridge().isShowingLibrary());
    EXPECT_EQ(bridge().currentTurntableToLoad(), model().turntable2());
    // An audio request leaves sources 1 and 2, without the third one that a request for anything
    // adds.
    EXPECT_EQ(bridge().libraryViewController()->activeSources(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(DJTApplicationStateController::applicationUserInfo()->objectForKey(DJTPellucor::kDidShowFlag), Value(true));
    // The framework's services are the application's once the library was shown.
    EXPECT_TRUE(dynamic_cast<QBMediaPreviewPlayer*>(VQMediaAudioPlayer::sharedPlayer().get()));
    EXPECT_TRUE(dynamic_cast<QBMediaItemExtendedInfoDataSource*>(VQMediaObjectExtendedInfoDataSource::sharedDataSource().get()));
    EXPECT_EQ(bridge().libraryViewController()->documentsDataSource(), QBMediaDocumentsMostRecentDataSource::sharedDataSource());
    bridge().dismissLibrary();
    EXPECT_FALSE(bridge().isShowingLibrary());
}

TEST_F(DJTPellucorTest, TheTitleShowsTheOtherDecksRemainingTimeAsNegative)
{
    // The argument is the time left: 200 - 30 = 170 seconds, which is 2 times 60 plus 50, hence
    // 02:50. A negative rest is held at zero, and the minus sign stays even then.
    EXPECT_EQ(DJTPellucor::remainingTimeText(200.0 - 30.0), "-02:50");
    EXPECT_EQ(DJTPellucor::remainingTimeText(-3.0), "-00:00");
    // A tablet names it.
    EXPECT_EQ(DJTPellucor::remainingTimeLine(200.0 - 30.0, true), "Remaining: -02:50");
    EXPECT_EQ(DJTPellucor::remainingTimeLine(200.0 - 30.0, false), "-02:50");
    // Nothing plays: no title, whichever deck is loaded.
    for (const Ref<Turntable>& deck : {model().activeTurntable(), model().inactiveTurntable()}) {
        // Both decks are tried because the title is about the deck that is not being loaded, so
        // each of them takes a turn as the other one.
        bridge().setCurrentTurntableToLoad(deck);
        EXPECT_FALSE(bridge().topTitleString());
    }
}

TEST_F(DJTPellucorBrowsingTest, BackClosesTheLibraryFromTheSongsListAndSectionsMoveAlongTheSourcesTabs)
{
    VQPellucorViewController& library = *bridge().libraryViewController();
    struct Step {
        bool next;
        std::int64_t tab;
    };
    // Tags are not positions: the bar's first three tabs carry 0, 2 and 1. From 0 the steps give
    // 2, then 0, then 0 again because there is nothing before the first tab, then 2, 1 and 2. The
    // last step must end on tag 2, since the rest of the test needs the Songs list.
    EXPECT_EQ(library.selectedTabTag(), 0);
    // Playlists, Songs, Artists, Queue and More in the bar; nothing before the first.
    for (const Step step : {Step{true, 2}, Step{false, 0}, Step{false, 0}, Step{true, 2}, Step{true, 1}, Step{false, 2}}) {
        // A shown alert is closed and the command still goes through.
        DJTSongLoader::sharedInstance().showTrackNotAvailableAlertForTrack(nullptr);
        if (step.next) bridge().externalControlNextSection();
        else bridge().externalControlPreviousSection();
        EXPECT_FALSE(DJTSongLoader::sharedInstance().currentAlertView());
        EXPECT_EQ(library.selectedTabTag(), step.tab);
    }
    ASSERT_TRUE(songsLoaded());
    // A highlighted row is set up first, so that the checks below can tell a Back that only closed
    // the alert, which keeps the highlight, from one that closed the library, which clears it.
    bridge().externalControlDown();
    ASSERT_TRUE(songsList()->externalControlIndexPathForHighlightedRow());

    // With a load alert shown, Back only closes it; then it closes the library.
    DJTSongLoader::sharedInstance().showTrackNotAvailableAlertForTrack(nullptr);
    // Section commands close an alert and still act, but Back stops at the alert. A second Back is
    // needed to leave the library.
    bridge().externalControlBack();
    EXPECT_FALSE(DJTSongLoader::sharedInstance().currentAlertView());
    EXPECT_TRUE(bridge().isShowingLibrary());
    EXPECT_TRUE(songsList()->externalControlIndexPathForHighlightedRow());
    bridge().externalControlBack();
    EXPECT_FALSE(bridge().isShowingLibrary());
    EXPECT_FALSE(songsList()->externalControlIndexPathForHighlightedRow());
}

TEST_F(DJTPellucorTest, OpeningTheLibraryIsReportedWithItsSourceAndSectionAndStartsNoEngine)
{
    platform::AnalyticsLog log{folder.pathOf("Analytics.jsonl")};
    log.startSession("key");
    QBTAnalyticsController::setLog(&log);
    // This may be null. It is kept so that the test can compare the engine before and after,
    // whichever state earlier tests left it in.
    const Ref<QBAudioController> engine = QBAudioController::existingInstance();
    const Ref<platform::ViewController> source = platform::make<platform::ViewController>();
    bridge().chooseTrack(*source, {}, 0, *model().turntable2(), DJTPellucor::kMediaTypeAny);
    VQPellucorViewController& library = *bridge().libraryViewController();
    library.setCurrentSource(VQPellucorViewController::kSourceMusicLibrary, false, false);
    (void)library.contentView();
    const Ref<VQMediaSourceViewController> container = library.currentSourceViewController();
    ASSERT_TRUE(container);
    for (const Ref<platform::NavigationController>& tab : container->tabNavigationControllers())
        if (tab->tabBarItem()->tag() == 4) container->tabController()->setSelectedViewController(tab);
    // Tag 4 is the tab that the report names "Albums"; the check makes sure the choice took effect
    // before the library closes.
    ASSERT_EQ(library.selectedTabTag(), 4);
    bridge().dismissLibrary();
    // The library is opened twice because the report is written on opening. The first opening lets
    // the test choose a source and a tab, and the second one reports them, so events[1] is the one
    // examined below.
    bridge().chooseTrack(*source, {}, 0, *model().turntable2(), DJTPellucor::kMediaTypeAny);
    QBTAnalyticsController::setLog(nullptr);

    // Asking the engine about its outputs must not build one beside the application's.
    EXPECT_EQ(QBAudioController::existingInstance(), engine);
    std::ifstream file(log.path());
    std::vector<nlohmann::json> events;
    // The log holds one JSON object on each line, so every line is parsed by itself.
    for (std::string line; std::getline(file, line);) events.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(events.size(), 2u);
    const nlohmann::json& opened = events[1];
    EXPECT_EQ(opened["event"], "Open Library");
    EXPECT_EQ(opened["parameters"]["Library Display Mode"], "Normal");
    EXPECT_EQ(opened["parameters"]["Library Theme"], "Light");
    EXPECT_EQ(opened["parameters"]["Library Source"], "iTunes");
    EXPECT_EQ(opened["parameters"]["Library Section"], "Albums");
    EXPECT_EQ(opened["parameters"]["Pre-cueing possible"], model().mixer()->preCueingPossible());
    EXPECT_EQ(opened["parameters"]["Pre-cueing split output"], platform::Defaults::standard().boolForKey("DJTSplitOutput"));
    // The multi-channel entry appears only if an engine already existed. The report leaves the
    // entry out when there is none to ask.
    EXPECT_EQ(opened["parameters"].contains("Pre-cueing multi channel"), engine != nullptr);
}

TEST_F(DJTPellucorTest, TheStreamingSignInIsReportedAndLearnMoreOpensTheServicesPage)
{
    platform::AnalyticsLog log{folder.pathOf("Analytics.jsonl")};
    log.startSession("key");
    QBTAnalyticsController::setLog(&log);
    std::vector<std::string> opened;
    const platform::URLOpener::Launcher before = platform::URLOpener::setLauncher([&](const platform::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });

    const platform::Notification none{"SPSessionNotification", nullptr, {}};
    // The sign-in handlers are called directly with notifications made by hand. The request to
    // learn more is posted through the notification centre instead, so that step also depends on
    // the bridge having registered for it.
    bridge().spotifySessionDidStartLogin(none);
    bridge().spotifySessionLoginFailed(platform::Notification{
        "SPSessionLoginDidFailNotification", nullptr,
        {{"error", Value(platform::ValueDictionary{{"domain", Value("spotify")}, {"code", Value(7)}, {"description", Value("Bad password")}})}}});
    bridge().spotifySessionDidLogin(none);
    platform::NotificationCenter::defaultCenter().post(VQPellucorViewController::kSpotifyUserDidSelectLearnMoreNotification);

    platform::URLOpener::setLauncher(before);
    QBTAnalyticsController::setLog(nullptr);
    std::ifstream file(log.path());
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(file, line);) events.push_back(nlohmann::json::parse(line));
    // Three events for four actions: opening the service's page is not reported. The failure text
    // is made of the error's description followed by its code in brackets, "Bad password (7)".
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], "Spotify login start");
    EXPECT_EQ(events[1]["event"], "Spotify login failed");
    EXPECT_EQ(events[1]["parameters"]["Error"], "Bad password (7)");
    EXPECT_EQ(events[2]["event"], "Spotify login");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("https://www.corvandine.com/spotify?")) << opened[0];
    // The expected prefix is 35 characters long, so the search starts just after the question
    // mark. The same word in the path begins at 27 and cannot satisfy it; the word has to appear
    // in the query as well.
    EXPECT_NE(opened[0].find("spotify", 35), std::string::npos);
}

TEST_F(DJTPellucorTest, AnAnalysisRequestShowsTheAnalysisPanelWithTheObjects)
{
    const auto modal = platform::make<qbtest::ModalPresenterRecorder>();
    QBTModalPresenter::applicationPresenter() = modal.get();
    const Ref<platform::ViewController> source = platform::make<platform::ViewController>();
    bridge().chooseTrack(*source, {}, 0, *model().turntable2(), DJTPellucor::kMediaTypeAny);
    const platform::ValueArray list = songs(2);
    bridge().libraryViewControllerShouldAnalyseMediaObjects(*bridge().libraryViewController(), list);
    // The slot is emptied before the first assertion, so a failing check cannot leave the
    // application pointing at a recorder that is gone.
    QBTModalPresenter::applicationPresenter() = nullptr;

    ASSERT_EQ(modal->presented.size(), 1u);
    // The panel is not presented bare but as the top screen of a navigation controller, and the
    // preferred size is set on that outer controller. Both casts are checked for null before use.
    const auto* navigation = dynamic_cast<platform::NavigationController*>(modal->presented[0].get());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->preferredContentSize(), (platform::Size{480.0, 180.0}));
    const auto* panel = dynamic_cast<DJTProcessingLibraryPanelController*>(navigation->topViewController().get());
    ASSERT_NE(panel, nullptr);
    // The count of 2 shows that the objects handed to the bridge reached the panel's own
    // controller.
    EXPECT_EQ(panel->processingLibraryController()->trackCount(), 2u);
    EXPECT_FALSE(bridge().isShowingLibrary());  // the library in its popover made room
}

}  // namespace
