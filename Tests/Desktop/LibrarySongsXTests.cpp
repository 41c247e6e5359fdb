// The music library in a real window of an X server the test starts itself, as a DJ meets it:
// a music folder of twenty generated, tagged tracks, tempi and keys stored as the analysis
// stores them; the library opened with a deck's library button, the songs sorted by tempo
// with the header's Sort button, a row clicked: the track loads on that deck and plays through
// the null device. Files added to the folder and removed from it come and go in the list; a
// row whose file went away is refused with one alert. My Music's Artists tab: an artist clicked
// shows its songs by album, and a clicked song loads on the deck; its Albums, through the More
// list: an album clicked shows its songs, and a clicked one loads. The artists as groups: one
// opened shows its tracks as tiles and as rows, and a clicked row loads on the deck; a
// controller's library keys open an artist from the groups and move through its tiles, and its
// load key loads one.
#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTPellucor.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Classes/iOS/screens/DJTSongLoader.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiMusicLibrary.h"
#include "Classes/iOS/screens/DJTPellucorMidiControl.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJProcessingFactory.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/model/QBMediaItemExtendedInfoDataSource.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/QBTrackFactory.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Pellucor/look/VQMediaTableViewCell.h"
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/look/VQTMediaItemCollectionViewCell.h"
#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"
#include "Pellucor/screens/VQMediaSearchViewController.h"
#include "Pellucor/look/VQMediaDocumentTrackCell.h"
#include "Pellucor/screens/VQDocumentsViewController.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQPellucorSourceSwitchViewController.h"
#include "Pellucor/screens/VQTScrubbingGestureRecognizer.h"
#include "Pellucor/screens/VQiTunesSourceViewController.h"
#include "Pellucor/look/VQTPhotosVideoCollectionViewCell.h"
#include "Pellucor/model/KWCPellucor.h"
#include "Pellucor/screens/VQMediaAlbumsViewController.h"
#include "Pellucor/screens/VQMediaCollectionsViewController.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQMediaTabBar.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaTabBarMoreViewController.h"
#include "Pellucor/screens/VQTVideosFeaturedVideosViewController.h"
#include "Pellucor/screens/VQTVideosPhotosVideosViewController.h"
#include "Pellucor/screens/VQTVideosSourceViewController.h"
#include "Pellucor/screens/VQTVideosiTunesVideosViewController.h"
#include "Pellucor/sources/KWTPhotosAssetCollectionGroup.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Pellucor/sources/VQMediaDocument.h"
#include "Classes/model/QBMediaDocumentsMostRecentDataSource.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQTHistorySessionTableHeaderView.h"
#include "Pellucor/screens/VQTHistorySessionViewController.h"
#include "Pellucor/screens/VQTHistorySourceViewController.h"
#include "Pellucor/screens/VQTHistoryViewController.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"
#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"
#include "Pellucor/screens/VQTMediaGroupViewController.h"
#include "Pellucor/screens/VQTMediaGroupsViewController.h"
#include "Pellucor/sources/KWCiTunesMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/sources/KWCiTunesSource.h"
#include "Pellucor/sources/KWTiTunesQueryGroup.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Platform/UI/PreviewActionsView.h"
#include "Platform/UI/PreviewingContext.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "XServerTest.h"

#include "Support/AlertViewRecorder.h"
#include "Support/DeckViewFixtures.h"
#include "Support/LibraryScreenStates.h"
#include "Support/MovieFixtureFiles.h"
#include "Support/ScreenProfile.h"
#include "Support/SharedDecks.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPropertyPredicate.h"
#include "Platform/Media/PhotoLibrary.h"
#include "Platform/Services/OpenPanel.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationBarButton.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/DocumentMenu.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace librarywindowtests {

using platform::make;
using platform::Point;
using platform::Rect;
using platform::Ref;

/// Reaches the slot of the process's one audio controller, which the root's meter link asks.
struct AudioControllerSlot : QBAudioController {
    static void set(Ref<QBAudioController> controller) { sharedSlot() = std::move(controller); }
};

/// Shows the library's popover in the window, as the application delegate does.
/// Shows the full-screen library over the main screen, as the application delegate does.
class WindowModals final : public platform::Object, public QBTModalPresenter {
public:
    explicit WindowModals(platform::ViewController& root) : _root(&root) {}
    void presentModalViewController(Ref<platform::ViewController> controller, bool) override
    {
        if (const Ref<platform::ViewController> root = _root.lock()) root->presentViewController(controller, false);
    }
    void dismissModalViewController(platform::ViewController& controller, bool) override { controller.dismissViewControllerAnimated(false); }

private:
    platform::Weak<platform::ViewController> _root;
};

class WindowPopovers final : public platform::Object, public QBTPopoverPresenter {
public:
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, Rect rect, platform::View& view,
                                                                           std::uint64_t arrows, bool) override
    {
        dismissPopover(false);
        const Ref<platform::ViewController> controller = content ? content() : nullptr;
        if (!controller) return;
        _popover = make<platform::PopoverController>(controller);
        _popover->presentFromRect(rect, view, arrows, false);
    }
    Ref<platform::PopoverController> currentPopoverController() const override { return _popover; }
    void dismissPopover(bool animated) override
    {
        if (_popover) _popover->dismiss(animated);
    }

private:
    Ref<platform::PopoverController> _popover;
};

/// A tagged track of `seconds` of a tone, encoded by FFmpeg into `path`; an album tag too when
/// one is given.
bool writeTrack(const std::string& path, const std::string& title, const std::string& artist, double hertz, int seconds,
                const std::string& album = {})
{
    const std::string albumTag = album.empty() ? std::string() : " -metadata album='" + album + "'";
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i 'sine=frequency=" + std::to_string(hertz) +
                                ":duration=" + std::to_string(seconds) + "' -c:a libmp3lame -b:a 96k -metadata title='" + title +
                                "' -metadata artist='" + artist + "'" + albumTag + " '" + path + "'";
    return std::system(command.c_str()) == 0;
}

const char* const kArtists[] = {"Nova", "Kite", "Orla", "Juno"};
const char* const kWords[] = {"Amber", "Basalt", "Cinder", "Delta", "Ember", "Fjord", "Granite", "Harbor", "Indigo", "Jasper",
                              "Kelvin", "Lumen", "Meridian", "Nimbus", "Onyx", "Prism", "Quartz", "Raven", "Sierra", "Tundra"};

class LibraryWindowTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(1280, 800); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void SetUp() override
    {
        qbtest::XServerTest::SetUp();
        for (const auto& [key, value] : platform::Defaults::standard().dictionaryRepresentation()) settingsBefore.push_back(key);
    }
    /// The settings a case wrote that were not there before it (the screens' saved states,
    /// written as they leave the screen), so that no case opens on another's tab or stack.
    void forgetNewSettings()
    {
        for (const auto& [key, value] : platform::Defaults::standard().dictionaryRepresentation())
            if (std::find(settingsBefore.begin(), settingsBefore.end(), key) == settingsBefore.end())
                platform::Defaults::standard().removeObjectForKey(key);
    }
    void TearDown() override
    {
        if (queuedSongs) queuedSongs->clear();
        DJTPellucor::defaultLibrary().dismissLibrary();
        turnFor(100);   // the closing runs to its end, so the next case opens a library anew
        DJTSongLoader::sharedInstance().dismissCurrentAlertAnimated(false);   // a refusal left open
        DJTPellucor::defaultLibrary().applicationDidEnterBackground();
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        platform::AlertPresenter::installed() = nullptr;
        host.reset();
        if (controller) {
            AudioControllerSlot::set(nullptr);
            qbtest::emptySharedDecks();
            controller->stopGraph();
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
        platform::MediaLibrary::setDefaultMediaLibrary(nullptr);
        if (library) library->stop();
        platform::Defaults::standard().removeObjectForKey(VQMediaItemsViewController::kSortOptionKey);
        platform::Defaults::standard().removeObjectForKey(VQMediaItemsViewController::kSortDirectionKey);
        platform::Defaults::standard().removeObjectForKey(QBMediaItemExtendedInfoDataSource::kKeyDetectorEnabledSetting);
        platform::Defaults::standard().removeObjectForKey("itunesMediaContentLayout");   // a group screen's layout button
        platform::Defaults::standard().removeObjectForKey(VQTHistorySessionViewController::kContentLayoutKey);
        platform::Defaults::standard().removeObjectForKey(VQPellucorViewController::kCurrentSourceSetting);   // the next case opens on My Music
        platform::Defaults::standard().removeObjectForKey("videosMediaContentLayout");
        // The Videos lists' saved states and the pre-cueing and preview-mode settings.
        for (const std::string_view key : {std::string_view(VQTVideosFeaturedVideosViewController::kPersistenceKey),
                                           std::string_view(VQTVideosiTunesVideosViewController::kPersistenceKey),
                                           std::string_view(VQTVideosPhotosVideosViewController::kPersistenceKey),
                                           VQPellucorViewController::kPreCueingEnabledKey, VQPellucorViewController::kPreviewModeEnabledKey})
            platform::Defaults::standard().removeObjectForKey(key);
        platform::OpenPanel::setChooser({});   // a test's chooser, had it stopped early
        qbtest::forgetLibraryScreenStates();    // the lists' kept scroll positions and choices
        forgetNewSettings();
    }
    static void turnFor(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        turnUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::milliseconds(milliseconds + 1000));
    }
    /// The album of track `i` when the tracks have albums: two of each artist, "<artist> I"
    /// with three tracks and "<artist> II" with two.
    static std::string albumOf(int i) { return std::string(kArtists[i % 4]) + (i % 8 < 4 ? " I" : " II"); }
    /// Twenty tracks in the music folder, their tempi and keys stored as the analysis stores
    /// them (the last one unanalysed), with album tags when asked; the engine and the main
    /// screen in a window on screen.
    void start(bool withAlbums = false)
    {
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(writeTrack(music.pathOf(std::to_string(i) + ".mp3"), kWords[i], kArtists[i % 4], 200.0 + 20.0 * i, 20,
                                   withAlbums ? albumOf(i) : std::string()));
        library = make<platform::MediaLibrary>(platform::MediaLibrary::Configuration{music.path(), documents.path(), index.pathOf("index.sqlite")});
        ASSERT_TRUE(library->start());
        library->waitUntilIdle();
        platform::MediaLibrary::setDefaultMediaLibrary(library);
        platform::Defaults::standard().setBoolForKey(true, QBMediaItemExtendedInfoDataSource::kKeyDetectorEnabledSetting);
        const auto contents = library->contents();
        ASSERT_EQ(contents->items.size(), 20u);
        for (const Ref<platform::MediaItem>& item : contents->items) {
            const int i = static_cast<int>(std::find(std::begin(kWords), std::end(kWords), item->title()) - std::begin(kWords));
            if (i == 19) continue;
            const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(platform::Value(item));
            ASSERT_NE(track, nullptr);
            DJCachedDataLibrary::sharedCachedDataLibrary().setBpmForTrack(static_cast<float>(90 + (i * 37) % 60), *track);
            DJCachedDataLibrary::sharedCachedDataLibrary().setKeyForTrack((i * 5) % 24, *track);
        }

        DJModel& model = DJModel::sharedDJModel();
        QBMidiModel::applicationMidiModel();
        DJTThemeManager::sharedManager().restoreTheme();
        controller = make<DJTAudioController>(model);
        AudioControllerSlot::set(controller);
        controller->init();
        analysis = make<DJProcessingFactory>(model);
        window = make<QBTWindow>(Rect{0, 0, 1280, 800});
        root = make<DJTMainViewController>();
        window->addSubview(root->view());
        root->view()->setFrame(window->bounds());
        QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(popovers.get());
        platform::AlertPresenter::installed() = platform::WeakInterface<platform::AlertPresenter>(alerts.get());
        host = std::make_unique<platform::WindowHost>(window);
        host->setFirstShowHandler([this] {
            root->viewWillAppear(false);
            root->viewDidAppear(false);
        });
        host->show();
        ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        ASSERT_TRUE(turnUntil([&] { return model.audioSetupInitialized(); }, std::chrono::milliseconds(10000)));
        origin = client->originOf(host->nativeId());
    }
    Point onScreen(const platform::View& view, Point point) const
    {
        const Point inWindow = view.convertPointToView(point, nullptr);
        return {origin.x + inWindow.x, origin.y + inWindow.y};
    }
    void click(Point at)
    {
        client->pressButton(at);
        turnFor(40);
        client->releaseButton(at);
        turnFor(40);
    }
    void clickView(const platform::View& view) { click(onScreen(view, {view.bounds().midX(), view.bounds().midY()})); }
    /// The Songs list of the library shown now, or null.
    Ref<VQMediaSongsViewController> songs() const
    {
        const Ref<VQPellucorViewController>& shown = DJTPellucor::defaultLibrary().libraryViewController();
        // My Music opens on its first tab; the Songs list is the tab titled "Songs".
        if (const auto music = shown ? shown->currentSourceViewController() : nullptr; music && music->tabController())
            for (const auto& tab : music->tabNavigationControllers())
                if (tab->tabBarItem()->title() == "Songs" && music->tabController()->selectedViewController() != tab)
                    music->tabController()->setSelectedViewController(tab);
        const auto content = shown ? shown->contentNavigationController() : nullptr;
        return content ? platform::dynamicRefCast<VQMediaSongsViewController>(content->topViewController()) : nullptr;
    }
    /// The picture labelled `label` on either side of the Songs list's bar, or null.
    Ref<platform::View> barPicture(const std::string& label) const
    {
        Ref<platform::View> found;
        for (const auto* side : {&songs()->navigationItem()->leftBarButtonItems(), &songs()->navigationItem()->rightBarButtonItems()})
            for (const Ref<platform::BarButtonItem>& item : *side)
                if (item->customView() && item->customView()->accessibilityLabel() == label) found = item->customView();
        return found;
    }
    std::size_t listed() const
    {
        const auto list = songs();
        return list && list->dataSource()->state() == 2 ? list->dataSource()->representativeItems().size() : 0;
    }
    std::string titleAt(const platform::IndexPath& row) const
    {
        const auto* item = dynamic_cast<platform::MediaItem*>(songs()->itemAtIndexPath(row).get());
        return item ? item->title() : std::string();
    }
    /// Clicks the middle of a row of the list, through the window.
    void clickRow(const platform::IndexPath& row) { clickRowOf(*songs()->tableView(), row); }
    /// Clicks the middle of a row of any table, through the window.
    void clickRowOf(const platform::TableView& table, const platform::IndexPath& row)
    {
        const Rect rect = table.rectForRowAtIndexPath(row);
        click(onScreen(table, {rect.midX(), rect.midY()}));
    }
    /// How many rows a collections list shows, and the first whose collection's representative
    /// song `matches`.
    static std::pair<std::size_t, std::optional<platform::IndexPath>> findCollection(
        VQMediaCollectionsViewController& screen, const std::function<bool(const platform::MediaItem&)>& matches)
    {
        const Ref<platform::TableView> list = screen.tableView();
        std::size_t rows = 0;
        std::optional<platform::IndexPath> found;
        for (std::int64_t section = 0; section < list->numberOfSections(); ++section)
            for (std::int64_t row = 0; row < list->numberOfRowsInSection(section); ++row) {
                ++rows;
                const auto collection = platform::dynamicRefCast<platform::MediaItemCollection>(screen.dataSource()->entityAtIndexPath({section, row}));
                if (!found && collection && collection->representativeItem() && matches(*collection->representativeItem()))
                    found = platform::IndexPath{section, row};
            }
        return {rows, found};
    }
    /// The library opened on deck 1 with the first three songs in its queue, which the case's end
    /// empties again.
    void openLibraryWithThreeQueuedSongs()
    {
        queuedSongs = QBQueueController::sharedInstance() ? QBQueueController::sharedInstance() : make<QBQueueController>();
        queuedSongs->clear();
        clickView(*root->landscapeViewController()->turntableViewController(1)->view()->viewWithTag(409));
        ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
        const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
        shown->setQueueDataSource(queuedSongs);
        const auto& items = library->contents()->items;
        shown->addMediaObjectsToQueue({platform::Value(items[0]), platform::Value(items[1]), platform::Value(items[2])});
        ASSERT_EQ(queuedSongs->countOfTracks(), 3u);
    }
    /// My Music shown now in the library, or null.
    static Ref<VQiTunesSourceViewController> myMusic()
    {
        const Ref<VQPellucorViewController>& shown = DJTPellucor::defaultLibrary().libraryViewController();
        return platform::dynamicRefCast<VQiTunesSourceViewController>(shown ? shown->currentSourceViewController() : nullptr);
    }
    /// The library opened with the deck's library button, My Music on screen.
    void openMyMusic(Turntable& deck)
    {
        clickView(*root->landscapeViewController()->turntableViewController(deck.turntableNumber())->view()->viewWithTag(409));
        ASSERT_TRUE(turnUntil([] { return myMusic() && myMusic()->isViewLoaded(); }, std::chrono::milliseconds(10000)));
        turnFor(200);
    }
    /// Clicks the button of My Music's tab of that title.
    void clickMyMusicTab(const std::string& title)
    {
        const Ref<VQMediaTabBar> bar = myMusic()->tabController()->tabBar();
        std::size_t tab = bar->items().size();
        for (std::size_t i = 0; i < bar->items().size(); ++i)
            if (bar->items()[i]->title() == title) tab = i;
        ASSERT_LT(tab, bar->itemButtons().size()) << title;
        clickView(*bar->itemButtons()[tab]);
    }
    /// The Songs list shown, the preview button of its third song clicked: the bar shows and
    /// the preview plays past half a second.
    void previewFromSongs(VQPellucorViewController& shown)
    {
        shown.setCurrentSource(VQPellucorViewController::kSourceMusicLibrary);
        turnFor(200);
        ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
        turnFor(100);
        const auto row = platform::dynamicRefCast<VQMediaItemCell>(songs()->tableView()->cellForRowAtIndexPath({2, 0}));
        ASSERT_NE(row, nullptr);
        clickView(*row->contextMenuButton());
        const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
        ASSERT_NE(songs()->previewPlayerViewController(), nullptr);
        ASSERT_TRUE(turnUntil([&] { return player->state() == VQMediaAudioPlayer::kStatePlaying && player->currentTime() > 0.5; },
                              std::chrono::milliseconds(60000)))
            << "state " << player->state() << " at " << player->currentTime() << " s";
    }
    /// Starts the program and opens My Music's Songs, all its songs listed, for the inactive `deck`.
    void startOnMyMusicSongs(Ref<Turntable>& deck)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        deck = DJModel::sharedDJModel().inactiveTurntable();
        ASSERT_NE(deck, nullptr);
        ASSERT_NO_FATAL_FAILURE(openMyMusic(*deck));
        ASSERT_NO_FATAL_FAILURE(clickMyMusicTab("Songs"));
        ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    }
    /// The mouse button goes down on the Songs list's `row` and stays down (at `at`): the row's
    /// card shows, plays its preview and names the song.
    void holdSongsRowUntilItsCardPlays(const platform::IndexPath& row, Point& at)
    {
        const Ref<VQMediaPeekPresenter> peek = songs()->peekPresenter();
        ASSERT_NE(peek, nullptr);
        const Rect rect = songs()->tableView()->rectForRowAtIndexPath(row);
        at = onScreen(*songs()->tableView(), {rect.midX(), rect.midY()});
        client->pressButton(at);
        ASSERT_TRUE(turnUntil([&] { return peek->card() != nullptr; }, std::chrono::milliseconds(10000)));
        const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(turnUntil([&] { return player->state() == VQMediaAudioPlayer::kStatePlaying; }, std::chrono::milliseconds(20000)));
        EXPECT_EQ(player->currentItem(), peek->card()->audioPlayerItem());
        EXPECT_EQ(peek->card()->trackCell()->detailsView()->title(), std::optional<std::string>(titleAt(row)));
        turnFor(600);
    }
    /// The four artists as groups of the music library, listed by a groups screen of `shown`.
    Ref<VQTMediaGroupsViewController> artistsGroupsScreen(VQPellucorViewController* shown) const
    {
        auto artists = make<KWCMutableMediaGroup>();
        artists->setName("Artists");
        artists->setPresentationClass(&KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
        const auto source = make<KWCiTunesSource>();
        KWCMediaGroupArray groups;
        for (const char* name : kArtists) {
            auto artist = make<KWTiTunesQueryGroup>(
                0, std::vector{platform::MediaPropertyPredicate::equal("artist", platform::Value(std::string(name)))}, source);
            artist->setMediaLibrary(library);
            artist->setName(name);
            artist->setPresentationClass(&KWCiTunesMediaGroupMediaObjectsPresentation::staticClassInfo());
            groups.push_back(artist);
        }
        artists->setChildGroups(std::move(groups));
        artists->setLoaded(true);
        auto browser = make<VQTMediaGroupsViewController>();
        browser->setLibraryViewController(shown);
        browser->setRootMediaGroup(artists);
        return browser;
    }
    /// The four artists as groups of the music library, listed by a groups screen opened in the
    /// library's list stack; a click on "Nova" opens its group screen, put in `screen` once its
    /// five tracks stand.
    void openNovasGroupByClicks(Ref<VQTMediaGroupViewController>& screen)
    {
        const Ref<VQPellucorViewController>& shown = DJTPellucor::defaultLibrary().libraryViewController();
        const Ref<VQTMediaGroupsViewController> browser = artistsGroupsScreen(shown.get());
        const Ref<platform::NavigationController> stack = shown->contentNavigationController();
        stack->pushViewController(browser, false);
        const Ref<VQTMediaGroupViewController>& master = browser->masterMediaGroupViewController();
        ASSERT_TRUE(turnUntil([&] { return master->isViewLoaded() && master->tableView()->numberOfRowsInSection(0) == 4; },
                              std::chrono::milliseconds(10000)));
        turnFor(300);
        EXPECT_FALSE(browser->isSplit());   // the library's popover is narrow: the groups alone
        keep("library-groups-artists.png");

        const Rect novaRow = master->tableView()->rectForRowAtIndexPath({0, 0});
        click(onScreen(*master->tableView(), {novaRow.midX(), novaRow.midY()}));
        ASSERT_TRUE(turnUntil([&] { return platform::dynamicRefCast<VQTMediaGroupViewController>(stack->topViewController()) != nullptr; },
                              std::chrono::milliseconds(10000)));
        const auto opened = platform::dynamicRefCast<VQTMediaGroupViewController>(stack->topViewController());
        ASSERT_EQ(opened->mediaGroup()->name(), "Nova");
        const auto rows = [&] {
            const auto& content = opened->mediaGroupPresentation()->content();
            return content ? content->size() : 0u;
        };
        ASSERT_TRUE(turnUntil([&] { return rows() == 5 && !opened->mediaGroupPresentation()->isLoading(); }, std::chrono::milliseconds(20000)));
        turnFor(300);
        screen = opened;
    }
    /// A press of a controller's library key: the application's library node drives the
    /// library through the program's glue.
    void pressLibraryKey(const std::string& key)
    {
        DJTPellucorMidiControl::install();
        QBMidiModel::applicationMidiModel().musicLibrary().triggerAction(key);
        turnFor(40);
    }
    /// Deck 2's load key: the highlighted track, `chosen`, loads there and the library closes.
    void loadWithDeck2sKey(const std::string& chosen, const std::string& shot)
    {
        const Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(2);
        pressLibraryKey("load2");
        ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
        EXPECT_EQ(deck->songTrack()->name(), chosen);
        EXPECT_FALSE(DJTPellucor::defaultLibrary().isShowingLibrary());
        turnFor(300);
        keep(shot);
    }
    /// The first `count` songs of the library entered into `history`'s current set, as played.
    void playIntoHistory(QBHistoryController& history, std::size_t count)
    {
        for (std::size_t index = 0; index < count; ++index) {
            const Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(platform::Value(library->contents()->items[index]));
            ASSERT_NE(track, nullptr);
            history.addTrack(*track);
        }
    }
    /// Puts the library back as a case found it: in the popover (so the next case opens it there),
    /// in its look, on My Music, with no modal presenter and the bar's settings forgotten.
    struct LibraryLookRestore {
        Ref<VQPellucorViewController> library;
        std::int64_t look;
        ~LibraryLookRestore()
        {
            if (library->displayMode() == 1) library->toggleDisplayMode();
            turnUntil([&] { return library->displayMode() == 0 && library->view()->window(); }, std::chrono::milliseconds(10000));
            turnFor(1200);
            library->setThemeStyle(look);
            library->setCurrentSource(VQPellucorViewController::kSourceMusicLibrary);
            QBTModalPresenter::applicationPresenter() = nullptr;
            platform::Defaults::standard().removeObjectForKey(VQPellucorViewController::kMultipleSourcesEnabledKey);
            platform::Defaults::standard().removeObjectForKey(VQPellucorViewController::kPreCueingEnabledKey);
        }
    };
    void keep(const std::string& name)
    {
        if (const auto shot = client->grab({origin.x, origin.y, 1280, 800})) qbtest::keepForInspection(*shot, name);
    }

    qbtest::TemporaryFolder music, documents, index;
    Ref<platform::MediaLibrary> library;
    Ref<DJTAudioController> controller;
    Ref<DJProcessingFactory> analysis;
    Ref<QBTWindow> window;
    Ref<DJTMainViewController> root;
    Ref<WindowPopovers> popovers = make<WindowPopovers>();
    Ref<qbtest::AlertViewRecorder> alerts = make<qbtest::AlertViewRecorder>();
    std::unique_ptr<platform::WindowHost> host;
    Point origin;
    Ref<QBQueueController> queuedSongs;   // emptied when the case ends
    std::vector<std::string> settingsBefore;
};

TEST_F(LibraryWindowTest, ADJOpensTheLibrarySortsByTempoAndLoadsAndPlaysAClickedSong)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    DJModel& model = DJModel::sharedDJModel();
    const Ref<Turntable> deck = model.inactiveTurntable();
    ASSERT_NE(deck, nullptr);
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(deck->turntableNumber());

    // The deck's library button opens the library over the main screen, with the Songs list.
    clickView(*deckScreen.view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    turnFor(100);
    EXPECT_EQ(songs()->tableHeaderView()->itemCountLabel()->text(), "20 Songs");
    EXPECT_EQ(titleAt({0, 0}), "Amber");
    keep("library-songs.png");

    // Sort, then "BPM" in the sheet: the slowest first, the unanalysed song last.
    clickView(*songs()->tableHeaderView()->sortButton());
    ASSERT_EQ(alerts->shown.size(), 1u);
    const Ref<platform::AlertView> sheet = alerts->shown.back();
    EXPECT_EQ(sheet->title(), "Sort songs by:");
    sheet->clickButtonAtIndex(sheet->firstOtherButtonIndex());
    ASSERT_TRUE(turnUntil([&] { return listed() == 20 && songs()->dataSource()->sortDescriptor(); }, std::chrono::milliseconds(10000)));
    turnFor(100);
    EXPECT_EQ(titleAt({0, 0}), "Amber");                  // 90 BPM
    const auto table = songs()->tableView();
    const std::int64_t lastSection = table->numberOfSections() - 1;
    EXPECT_EQ(titleAt({lastSection, table->numberOfRowsInSection(lastSection) - 1}), "Tundra");
    const auto first = platform::dynamicRefCast<VQMediaItemCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->detailsView()->bpm(), "90 BPM");
    EXPECT_FALSE(first->detailsView()->key().value_or(std::string()).empty());
    keep("library-songs-by-bpm.png");

    // A click on the first row loads it on the deck and closes the library; the deck plays it.
    clickRow({0, 0});
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), "Amber");
    EXPECT_FALSE(DJTPellucor::defaultLibrary().isShowingLibrary());
    turnFor(300);
    clickView(*deckScreen.view()->viewWithTag(410));
    ASSERT_TRUE(turnUntil([&] { return deck->isPlaying() && deck->currentAudioTime() > 1.0f; }, std::chrono::milliseconds(10000)));
    keep("library-loaded-and-playing.png");
}

TEST_F(LibraryWindowTest, ADJSearchesMyMusicByTypingASongsTitleAndAClickedResultLoadsOnTheDeck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    ASSERT_NE(deck, nullptr);
    ASSERT_NO_FATAL_FAILURE(openMyMusic(*deck));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    turnFor(200);

    // The Songs bar's search: its Search button, or in a full-screen wide bar the search bar.
    const Ref<VQMediaSongsViewController> list = songs();
    Ref<platform::View> search;
    for (const Ref<platform::View>& item : list->navigationController()->navigationBar()->subviews()) {
        // The theme's magnifier, spoken "Search" (a titled button where no theme draws one).
        if (const auto button = platform::dynamicRefCast<platform::Button>(item);
            button && !button->isHidden() && (button->currentTitle() == "Search" || button->accessibilityLabel() == "Search"))
            search = button;
        if (item == list->searchBar()) search = item;
    }
    ASSERT_NE(search, nullptr);
    keep("library-songs-search-button.png");
    clickView(*search);
    const Ref<VQiTunesSourceViewController> music = myMusic();
    const Ref<VQMediaSearchDisplayViewController> display = music->searchController();
    ASSERT_NE(display, nullptr);
    const Ref<platform::SearchBar> bar = display->searchBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(turnUntil([&] { return bar->window() != nullptr; }, std::chrono::milliseconds(10000)));
    turnFor(300);

    // A click into the bar, the title typed on the keyboard: the results list the song.
    clickView(*bar);
    EXPECT_TRUE(bar->isFirstResponder());
    ASSERT_EQ(std::system("xdotool type --delay 80 Prism"), 0);
    const auto results = platform::dynamicRefCast<VQMediaSearchViewController>(display->searchViewController());
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(turnUntil([&] { return bar->text() == "Prism" && results->isRunFinished() && !results->items().empty(); },
                          std::chrono::milliseconds(30000)))
        << "the bar reads '" << bar->text() << "'";
    turnFor(300);
    ASSERT_EQ(results->items().front().size(), 1u);
    EXPECT_EQ(results->items().front().front()->title(), "Prism");
    ASSERT_EQ(results->tableView()->numberOfSections(), 1);
    keep("library-search-results.png");
    // The bar stands whole between the results bar's sides, clear of Cancel.
    ASSERT_NE(bar->superview(), nullptr);
    EXPECT_GE(bar->frame().x, 0.0);
    EXPECT_LE(bar->frame().maxX(), bar->superview()->bounds().width);

    // A click on the found song loads it on the deck.
    clickRowOf(*results->tableView(), {0, 0});
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), "Prism");
}

/// "Remaining: -mm:ss" (a tablet's line) as seconds; none for another text.
std::optional<int> secondsLeft(const std::optional<std::string>& line)
{
    int minutes = 0;
    int seconds = 0;
    if (!line || std::sscanf(line->c_str(), "Remaining: -%d:%d", &minutes, &seconds) != 2) return std::nullopt;
    return minutes * 60 + seconds;
}

TEST_F(LibraryWindowTest, FullScreenTheSongsTitleShowsTheTimeThePlayingDeckHasLeftAndItCountsDown)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    DJModel& model = DJModel::sharedDJModel();
    // The deck the audience hears plays the first song.
    const Ref<Turntable> playing = model.activeTurntable();
    ASSERT_NE(playing, nullptr);
    ASSERT_NO_FATAL_FAILURE(openMyMusic(*playing));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    turnFor(100);
    clickRow({0, 0});
    ASSERT_TRUE(turnUntil([&] { return playing->song() && playing->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    turnFor(300);
    clickView(*root->landscapeViewController()->turntableViewController(playing->turntableNumber())->view()->viewWithTag(410));
    ASSERT_TRUE(turnUntil([&] { return playing->isPlaying(); }, std::chrono::milliseconds(10000)));

    // The library opened for the other deck: in the panel of a tablet the title has no line,
    // and the search is the theme's magnifier, in both looks.
    const Ref<Turntable> next = model.inactiveTurntable();
    ASSERT_NE(next, playing);
    ASSERT_NO_FATAL_FAILURE(openMyMusic(*next));
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    ASSERT_NE(shown, nullptr);
    // Full screen the library is presented over the main screen.
    const auto modals = make<WindowModals>(*root);
    QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(modals.get());
    const LibraryLookRestore restore{shown, shown->themeStyle()};
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(songs()->navigationTitleView()->info(), std::nullopt);
    const auto magnifier = [&]() -> Ref<platform::Button> {
        for (const Ref<platform::View>& item : songs()->navigationController()->navigationBar()->subviews())
            if (const auto button = platform::dynamicRefCast<platform::Button>(item); button && button->accessibilityLabel() == "Search" && button->currentImage())
                return button;
        return nullptr;
    };
    for (const std::int64_t look : {0, 1}) {
        shown->setThemeStyle(look);
        turnFor(300);
        ASSERT_NE(magnifier(), nullptr) << "look " << look;
        keep(look == 0 ? "library-search-picture-light.png" : "library-search-picture-dark.png");
    }
    shown->setThemeStyle(0);
    turnFor(300);

    const Ref<VQiTunesSourceViewController> music = myMusic();
    const Ref<VQMediaSearchDisplayViewController> display = music->searchController();
    const auto results = platform::dynamicRefCast<VQMediaSearchViewController>(display->searchViewController());
    ASSERT_NE(results, nullptr);
    const auto typePrism = [&](platform::SearchBar& bar) {
        clickView(bar);
        ASSERT_TRUE(bar.isFirstResponder());
        ASSERT_EQ(std::system("xdotool type --delay 80 Prism"), 0);
        ASSERT_TRUE(turnUntil([&] { return bar.text() == "Prism" && results->isRunFinished() && !results->items().empty(); },
                              std::chrono::milliseconds(30000)))
            << "the bar reads '" << bar.text() << "', the search's bar is " << (display->searchBar().get() == &bar ? "it" : "another")
            << ", its term '" << results->currentSearchTerm() << "'";
        turnFor(300);
    };
    // The found row's "•••" button stands with its mark, clear of the row's texts.
    const auto expectContextButtonClear = [&](const char* where) {
        const auto row = platform::dynamicRefCast<VQMediaItemCell>(results->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(row, nullptr) << where;
        const Ref<VQMediaThemeableButton>& button = row->contextMenuButton();
        EXPECT_FALSE(button->isHidden()) << where;
        EXPECT_NE(button->window(), nullptr) << where;
        const Ref<platform::Image> mark = button->currentImage();
        ASSERT_NE(mark, nullptr) << where;
        EXPECT_LE(row->detailsView()->frame().maxX(), row->contentView()->bounds().width - mark->size().width)
            << where << ": the texts reach into the button";
        EXPECT_GE(button->frame().maxX(), row->contentView()->bounds().width - 1) << where;
    };

    // Full screen through the bar's picture.
    Ref<platform::View> toFullScreen;
    for (const Ref<platform::BarButtonItem>& item : songs()->navigationItem()->leftBarButtonItems())
        if (item->customView() && item->customView()->accessibilityLabel() == "Full Screen") toFullScreen = item->customView();
    ASSERT_NE(toFullScreen, nullptr);
    clickView(*toFullScreen);
    ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 1 && songs()->view()->window(); }, std::chrono::milliseconds(10000)));
    turnFor(1200);   // the move to full screen runs to its end

    // The title in the bar, with the time the playing deck has left under it, counting down.
    const Ref<VQMediaNavigationTitleView> title = songs()->navigationTitleView();
    ASSERT_TRUE(turnUntil([&] { return secondsLeft(title->info()).has_value(); }, std::chrono::milliseconds(10000)))
        << "the line reads '" << title->info().value_or("(none)") << "'";
    EXPECT_EQ(title->title(), "Songs");
    EXPECT_NE(title->window(), nullptr);
    EXPECT_EQ(title->infoLabel()->superview().get(), title.get());
    EXPECT_GT(title->frame().width, 0.0);
    const int first = *secondsLeft(title->info());
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 20);
    keep("library-title-remaining-light.png");
    ASSERT_TRUE(turnUntil([&] { return secondsLeft(title->info()).value_or(first) < first; }, std::chrono::milliseconds(10000)))
        << "the line stays at '" << title->info().value_or("(none)") << "'";
    EXPECT_TRUE(playing->isPlaying());
    shown->setThemeStyle(1);
    turnFor(300);
    keep("library-title-remaining-dark.png");

    // The search bar itself in the full-screen bar: its results in the search's full-screen look.
    const Ref<platform::SearchBar> bar = songs()->searchBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->window(), nullptr);
    ASSERT_NO_FATAL_FAILURE(typePrism(*bar));
    EXPECT_TRUE(results->isInPopover());
    keep("library-search-fullscreen-dark.png");
    expectContextButtonClear("full screen, dark");
    shown->setThemeStyle(0);
    turnFor(300);
    keep("library-search-fullscreen-light.png");
    expectContextButtonClear("full screen, light");

    // Back in the panel, its results there, light and then dark; Cancel ends the search.
    shown->toggleDisplayMode();
    ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 0 && songs()->view()->window(); }, std::chrono::milliseconds(10000)));
    turnFor(1200);
    EXPECT_EQ(songs()->navigationTitleView()->info(), std::nullopt);
    ASSERT_NE(magnifier(), nullptr);
    clickView(*magnifier());
    ASSERT_TRUE(turnUntil([&] { return display->searchBar() && display->searchBar()->window() != nullptr; }, std::chrono::milliseconds(10000)));
    turnFor(300);
    display->searchBar()->setText("");
    ASSERT_NO_FATAL_FAILURE(typePrism(*display->searchBar()));
    EXPECT_FALSE(results->isInPopover());
    keep("library-search-panel-light.png");
    expectContextButtonClear("panel, light");
    shown->setThemeStyle(1);
    turnFor(300);
    keep("library-search-panel-dark.png");
    expectContextButtonClear("panel, dark");
    ASSERT_NE(results->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(results->navigationItem()->rightBarButtonItem()->send(*results));
    turnFor(300);
}

TEST_F(LibraryWindowTest, AControllersBrowseKeysMoveTheSongsHighlightAndItsLoadKeyLoadsTheRow)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(2);
    clickView(*deckScreen.view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    turnFor(100);
    const auto table = songs()->tableView();

    // Three steps down, one up: the second song (one a letter, so section 1) is highlighted,
    // its cell lit.
    for (const char* key : {"libraryDown", "libraryDown", "libraryDown", "libraryUp"}) pressLibraryKey(key);
    ASSERT_EQ(songs()->externalControlIndexPathForHighlightedRow(), (platform::IndexPath{1, 0}));
    const std::string chosen = titleAt({1, 0});
    EXPECT_EQ(chosen, "Basalt");
    const auto cell = table->cellForRowAtIndexPath({1, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isHighlighted());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isHighlighted());
    turnFor(100);
    keep("library-controller-highlight.png");

    // Deck 2's load key loads the highlighted song there and closes the library.
    loadWithDeck2sKey(chosen, "library-controller-loaded.png");
}

TEST_F(LibraryWindowTest, AControllersLibraryKeysOpenAnArtistMoveThroughItsTilesAndItsLoadKeyLoadsOne)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(2);
    clickView(*deckScreen.view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));

    // The four artists as groups, a groups screen at the root of the library's tab, as a
    // source whose tab browses groups has it: the controller's commands reach it there.
    const Ref<VQPellucorViewController>& shown = DJTPellucor::defaultLibrary().libraryViewController();
    const Ref<VQTMediaGroupsViewController> browser = artistsGroupsScreen(shown.get());
    const Ref<platform::NavigationController> stack = shown->contentNavigationController();
    stack->setViewControllers({browser}, false);
    const Ref<VQTMediaGroupViewController>& master = browser->masterMediaGroupViewController();
    ASSERT_TRUE(turnUntil([&] { return master->isViewLoaded() && master->tableView()->numberOfRowsInSection(0) == 4; }, std::chrono::milliseconds(10000)));
    turnFor(200);

    // Down highlights "Nova", the load-selection key opens it: its five tracks as tiles.
    pressLibraryKey("libraryDown");
    ASSERT_EQ(master->externalControlIndexPathForHighlightedRow(), (platform::IndexPath{0, 0}));
    EXPECT_TRUE(master->tableView()->cellForRowAtIndexPath({0, 0})->isHighlighted());
    keep("library-controller-groups.png");
    pressLibraryKey("loadSelection");
    ASSERT_TRUE(turnUntil([&] { return platform::dynamicRefCast<VQTMediaGroupViewController>(stack->topViewController()) != nullptr; },
                          std::chrono::milliseconds(10000)));
    const auto screen = platform::dynamicRefCast<VQTMediaGroupViewController>(stack->topViewController());
    ASSERT_EQ(screen->mediaGroup()->name(), "Nova");
    const Ref<VQMediaCollectionView>& grid = screen->collectionView();
    ASSERT_TRUE(turnUntil([&] { return grid->superview() == screen->view() && grid->numberOfItemsInSection(0) == 5 &&
                                       !screen->mediaGroupPresentation()->isLoading() && grid->cellForItemAtIndexPath({0, 0}); },
                          std::chrono::milliseconds(20000)));
    turnFor(300);
    EXPECT_TRUE(DJTPellucor::defaultLibrary().isShowingLibrary());   // opening a group loads nothing

    // Three steps down, one up: the second tile is lit, brought to the middle of the grid.
    for (const char* key : {"libraryDown", "libraryDown", "libraryDown", "libraryUp"}) pressLibraryKey(key);
    ASSERT_EQ(screen->externalControlIndexPathForHighlightedRow(), (platform::IndexPath{0, 1}));
    const auto tile = platform::dynamicRefCast<VQTMediaObjectCollectionViewCell>(grid->cellForItemAtIndexPath({0, 1}));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isHighlighted());
    EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 2}) && grid->cellForItemAtIndexPath({0, 2})->isHighlighted());
    EXPECT_GT(grid->contentOffset(), 0.0);
    const auto* song = dynamic_cast<KWCMediaObject*>(tile->mediaObject().get());
    ASSERT_NE(song, nullptr);
    const std::string chosen = song->name();
    turnFor(100);
    keep("library-controller-grid-highlight.png");

    // Deck 2's load key loads the lit tile's track there and closes the library.
    loadWithDeck2sKey(chosen, "library-controller-grid-loaded.png");
}

TEST_F(LibraryWindowTest, TheListFollowsTheFolderAndARowWhoseFileWentAwayIsRefusedOnce)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(deck->turntableNumber());
    clickView(*deckScreen.view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));

    ASSERT_TRUE(writeTrack(music.pathOf("new.mp3"), "Aurora", "Nova", 330.0, 5));
    const auto added = std::chrono::steady_clock::now();
    ASSERT_TRUE(turnUntil([&] { return listed() == 21; }, std::chrono::milliseconds(10000)));
    RecordProperty("addedFileListedAfterMs",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - added).count()));
    EXPECT_EQ(titleAt({0, 0}), "Amber");
    EXPECT_EQ(titleAt({0, 1}), "Aurora");

    // "Amber" goes; clicked before the list has followed, twice: refused, one alert, no load.
    turnFor(100);
    ASSERT_TRUE(platform::FileManager::remove(music.pathOf("0.mp3")));
    clickRow({0, 0});
    clickRow({0, 0});
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_FALSE(deck->song() && deck->song()->loadingSuccess());
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(titleAt({0, 0}), "Aurora");

    // The search, pushed on the library's stack: "or" in titles and in artists.
    const auto search = make<VQMediaSearchViewController>();
    search->setLibraryViewController(DJTPellucor::defaultLibrary().libraryViewController().get());
    DJTPellucor::defaultLibrary().libraryViewController()->contentNavigationController()->pushViewController(search, false);
    search->searchDisplayControllerShouldReloadForSearchString("o");
    search->searchDisplayControllerShouldReloadForSearchString("or");
    ASSERT_TRUE(turnUntil([&] { return search->sections() && search->sections()->size() == 2 && !search->isSearching(); },
                          std::chrono::milliseconds(10000)));
    turnFor(200);
    EXPECT_EQ(search->titleForHeaderInSection(*search->tableView(), 0), "Songs");   // Aurora
    EXPECT_EQ(search->titleForHeaderInSection(*search->tableView(), 1), "Artists"); // Orla
    keep("library-search.png");
    clickView(*search->tableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->artist(), "Orla");
}

/// The power of `hertz` in `samples` (Goertzel), per sample.
double powerAt(const std::vector<float>& samples, double hertz, double rate)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hertz / rate);
    double previous = 0.0, before = 0.0;
    for (const float sample : samples) {
        const double now = sample + coefficient * previous - before;
        before = previous;
        previous = now;
    }
    return (previous * previous + before * before - coefficient * previous * before) / static_cast<double>(samples.size() * samples.size());
}

TEST_F(LibraryWindowTest, TwoPlayedTracksShowInTheHistoryExportAsCSVAndASongPreviewsOnTheHeadphones)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    const qbtest::TemporaryFolder sets, saved, output;
    // The four-channel file output: main on channels 1-2, the headphones' cue on 3-4.
    const std::string recording = output.pathOf("out.wav");
    ::setenv("QUIB_AUDIO_OUTPUT", ("file:" + recording).c_str(), 1);
    platform::AudioSession::shared().setBackend(nullptr);
    struct BackToNull {
        ~BackToNull()
        {
            ::setenv("QUIB_AUDIO_OUTPUT", "null", 1);
            platform::AudioSession::shared().setBackend(nullptr);
        }
    } backToNull;
    const auto history = make<QBHistoryController>(MixingModel::shared(), sets.path(),
                                                   [] { return platform::Date::now(); });
    ASSERT_NO_FATAL_FAILURE(start());
    DJModel& model = DJModel::sharedDJModel();
    const Ref<QBQueueController> queue = QBQueueController::sharedInstance() ? QBQueueController::sharedInstance() : make<QBQueueController>();
    queue->clear();
    // Both channels open and the crossfader in the middle, whatever an earlier test left.
    model.mixer()->setMasterCrossfade(0.5f);
    for (const std::int32_t channel : {1, 2})
        if (const auto fader = model.mixer()->volumeEffectForChannel(channel)) fader->setCurrentValue(1.0f);

    // Two tracks, one on each deck, each played: both decks are heard, so both enter the set.
    const Ref<Turntable> firstDeck = model.inactiveTurntable();
    ASSERT_NE(firstDeck, nullptr);
    const Ref<Turntable> decks[] = {firstDeck, model.otherTurntableTo(firstDeck.get())};
    for (std::int64_t number = 1; number <= 2; ++number) {
        const Ref<Turntable>& deck = decks[number - 1];
        DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(deck->turntableNumber());
        clickView(*deckScreen.view()->viewWithTag(409));
        ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
        DJTPellucor::defaultLibrary().libraryViewController()->setHistoryDataSource(history);
        DJTPellucor::defaultLibrary().libraryViewController()->setQueueDataSource(queue);
        turnFor(100);
        clickRow({number - 1, 0});   // one song a letter: Amber, then Basalt
        ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
        turnFor(300);
        clickView(*deckScreen.view()->viewWithTag(410));
        ASSERT_TRUE(turnUntil([&] { return deck->isPlaying() && deck->currentAudioTime() > 0.5f; }, std::chrono::milliseconds(10000)));
    }
    ASSERT_TRUE(turnUntil([&] { return history->currentSession() && history->currentSession()->sessionTracks().size() == 2; },
                          std::chrono::milliseconds(10000)));

    // The library's History: the current set, opened, lists both tracks under "2 Songs".
    clickView(*root->landscapeViewController()->turntableViewController(firstDeck->turntableNumber())->view()->viewWithTag(409));
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    shown->setCurrentSource(VQPellucorViewController::kSourceHistory);
    turnFor(200);
    const auto container = platform::dynamicRefCast<VQTHistorySourceViewController>(shown->currentSourceViewController());
    ASSERT_NE(container, nullptr);
    // The source keeps the tab it showed last, which an earlier test may have left on the queue.
    container->tabController()->setSelectedIndex(0);
    turnFor(200);
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(list->tableView()->window()) << "the sets' list is on screen";
    const Rect first = list->tableView()->rectForRowAtIndexPath({0, 0});
    click(onScreen(*list->tableView(), {first.midX(), first.midY()}));
    ASSERT_TRUE(turnUntil([&] {
        const auto opened = list->sessionViewController();
        return opened && opened->isViewLoaded() && opened->contentScrollView() && opened->contentScrollView()->window();
    }, std::chrono::milliseconds(10000))) << (list->sessionViewController() ? "the set's screen was made but is not on screen" : "no set's screen");
    turnFor(200);   // laid out and drawn
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    // The library in its popover lays its lists out compact: the set shows as rows.
    ASSERT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutTable);
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->historySessionTableHeaderView()->itemCountLabel()->text(), "2 Songs");
    keep("history-session.png");

    // Export: the CSV in the temporary folder holds both tracks; the menu saves a copy.
    platform::DocumentMenu::setDestinationChooser([&](const std::string& name) { return std::optional<std::string>(saved.pathOf(name)); });
    alerts->shown.clear();
    clickView(*screen->historySessionTableHeaderView()->exportButton());
    ASSERT_FALSE(screen->exportFilePath().empty());
    const auto csv = platform::FileManager::readFile(screen->exportFilePath());
    ASSERT_TRUE(csv.ok());
    const std::string text(reinterpret_cast<const char*>(csv.value().bytes()), csv.value().length());
    EXPECT_EQ(text.rfind("\"Name\",\"Artist\",\"URL\",\"Start Time\",\"Deck\"\n", 0), 0u);
    for (const std::string title : {"Amber", "Basalt"}) EXPECT_NE(text.find("\"" + title + "\""), std::string::npos) << text;
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->otherButtonTitles(), (std::vector<std::string>{"Save to Documents"}));
    alerts->shown[0]->clickButtonAtIndex(alerts->shown[0]->firstOtherButtonIndex());
    EXPECT_TRUE(platform::FileManager::exists(saved.pathOf(platform::paths::lastComponent(screen->exportFilePath()))));
    platform::DocumentMenu::setDestinationChooser({});

    // The queue tab: two songs queued through the library, a row deleted through the queue.
    shown->addMediaObjectsToQueue({platform::Value(library->contents()->items[2]), platform::Value(library->contents()->items[3])});
    ASSERT_EQ(queue->tracks().size(), 2u);
    container->tabController()->setSelectedIndex(1);
    turnFor(200);
    const Ref<VQMediaQueueViewController> queueScreen = container->queueViewController();
    EXPECT_EQ(queueScreen->tableView()->numberOfRowsInSection(0), 2);
    keep("queue.png");
    queueScreen->edit();
    turnFor(100);
    keep("queue-editing.png");
    queueScreen->edit();

    // A preview from the Songs list: the bar over the row, playing on the preview player while
    // the decks play on.
    ASSERT_NO_FATAL_FAILURE(previewFromSongs(*shown));
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    turnFor(600);
    EXPECT_TRUE(songs()->previewPlayerViewController()->showsPauseLook());
    EXPECT_TRUE(model.turntableNumber(1)->isPlaying() && model.turntableNumber(2)->isPlaying());
    keep("preview-bar.png");
    // Load from the bar: the song goes to the deck chosen for loading and the preview stops.
    clickView(*songs()->previewPlayerViewController()->loadButton());
    ASSERT_TRUE(turnUntil([&] { return player->state() == VQMediaAudioPlayer::kStateUnloaded; }, std::chrono::milliseconds(10000)));
    queue->clear();

    // What was heard: the decks' 200 and 220 Hz on the main channels, the preview's 240 Hz on
    // the cue channels and not on the main ones.
    controller->stopGraph();   // completes the file
    auto heard = platform::AudioFileDecoder::open(recording);
    ASSERT_TRUE(heard) << heard.error().description();
    const platform::StreamFormat format = heard.value()->fileFormat();
    ASSERT_EQ(format.channelCount, 4u);
    const auto frames = static_cast<std::uint32_t>(heard.value()->lengthFrames());
    ASSERT_GT(frames, static_cast<std::uint32_t>(format.sampleRate * 2));
    platform::AudioBufferStorage storage(4, frames);
    platform::AudioBuffers buffers = storage.sized(frames);
    std::uint32_t read = frames;
    ASSERT_TRUE(heard.value()->read(buffers, read).ok());
    const auto channel = [&](std::uint32_t index) { return std::vector<float>(buffers.channel(index), buffers.channel(index) + read); };
    const std::vector<float> main = channel(0), cue = channel(2);
    const double rate = format.sampleRate;
    EXPECT_GT(powerAt(main, 200.0, rate), 100.0 * powerAt(main, 240.0, rate));
    EXPECT_GT(powerAt(main, 220.0, rate), 100.0 * powerAt(main, 240.0, rate));
    EXPECT_GT(powerAt(cue, 240.0, rate), 100.0 * powerAt(cue, 200.0, rate));
    EXPECT_GT(powerAt(cue, 240.0, rate), 100.0 * powerAt(cue, 220.0, rate));
}

TEST_F(LibraryWindowTest, AHistorySetShowsAsTilesThatPeekTheLayoutButtonSwitchesToRowsAndTheControllerLoadsATrack)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    const qbtest::TemporaryFolder sets;
    const auto history = make<QBHistoryController>(MixingModel::shared(), sets.path(), [] { return platform::Date::now(); });
    ASSERT_NO_FATAL_FAILURE(start());
    const auto& items = library->contents()->items;
    ASSERT_NO_FATAL_FAILURE(playIntoHistory(*history, 3));
    ASSERT_EQ(history->currentSession()->sessionTracks().size(), 3u);
    const Ref<Turntable> deck = DJModel::sharedDJModel().turntableNumber(2);
    clickView(*root->landscapeViewController()->turntableViewController(2)->view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    shown->setHistoryDataSource(history);
    shown->setCurrentSource(VQPellucorViewController::kSourceHistory);
    // The next library opens on My Music again, as the other cases expect.
    struct BackToMyMusic {
        Ref<VQPellucorViewController> library;
        ~BackToMyMusic() { library->setCurrentSource(VQPellucorViewController::kSourceMusicLibrary); }
    } backToMyMusic{shown};
    turnFor(200);
    const auto container = platform::dynamicRefCast<VQTHistorySourceViewController>(shown->currentSourceViewController());
    ASSERT_NE(container, nullptr);
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    // The library's lists laid out regular, as in a library wide enough for it: the set that
    // opens shows as the stored layout, tiles.
    struct KeptTraits {
        Ref<VQMediaSourceViewController> container;
        std::optional<platform::UserInterfaceSizeClass> kept = container->overrideHorizontalSizeClass();
        ~KeptTraits() { container->setOverrideHorizontalSizeClass(kept); }
    } keptTraits{container};
    container->setOverrideHorizontalSizeClass(platform::UserInterfaceSizeClass::regular);
    // The Sessions tab at its list, whichever tab and set the History kept open.
    container->tabController()->setSelectedIndex(0);
    list->navigationController()->popToRootViewController(false);
    turnFor(200);
    const auto openSet = [&] {
        ASSERT_TRUE(turnUntil([&] { return list->tableView()->numberOfRowsInSection(0) == 1; }, std::chrono::milliseconds(10000)));
        const Rect first = list->tableView()->rectForRowAtIndexPath({0, 0});
        click(onScreen(*list->tableView(), {first.midX(), first.midY()}));
        ASSERT_TRUE(turnUntil([&] { return list->navigationController()->topViewController() == list->sessionViewController(); },
                              std::chrono::milliseconds(10000)));
        turnFor(300);
    };
    ASSERT_NO_FATAL_FAILURE(openSet());
    const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
    ASSERT_EQ(screen->contentLayout(), VQTHistorySessionViewController::kLayoutGrid);
    ASSERT_EQ(screen->collectionView()->numberOfItemsInSection(0), 3);
    keep("history-session-tiles.png");

    // The mouse held on the first tile peeks it: its card shows and plays; lifting ends both.
    ASSERT_TRUE(turnUntil([&] { return screen->collectionView()->cellForItemAtIndexPath({0, 0}) != nullptr; }, std::chrono::milliseconds(10000)));
    const Ref<platform::CollectionViewCell> held = screen->collectionView()->cellForItemAtIndexPath({0, 0});
    const Point at = onScreen(*held, {held->bounds().midX(), 80.0});
    client->pressButton(at);
    struct Lift {   // the button never stays down for the cases after this one
        qbtest::XClient& client;
        Point at;
        bool down = true;
        ~Lift() { if (down) client.releaseButton(at); }
    } lift{*client, at};
    ASSERT_TRUE(turnUntil([&] { return screen->gridPeekPresenter()->card() != nullptr; }, std::chrono::milliseconds(10000)));
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(turnUntil([&] { return player->state() == VQMediaAudioPlayer::kStatePlaying; }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(screen->gridPeekPresenter()->card()->trackCell()->detailsView()->title(), std::optional<std::string>(items[0]->title()));
    turnFor(600);
    keep("history-tile-peek.png");
    client->releaseButton(at);
    lift.down = false;
    ASSERT_TRUE(turnUntil([&] { return screen->gridPeekPresenter()->card() == nullptr && !player->currentItem(); },
                          std::chrono::milliseconds(10000)));
    EXPECT_FALSE(deck->song() && deck->song()->loadingSuccess());   // a peek loads nothing

    // Back on the list, its list-layout button; the set opens again as rows under the same count.
    const Ref<platform::NavigationController> stack = list->navigationController();
    ASSERT_NE(stack->backButton(), nullptr);
    clickView(*stack->backButton());
    ASSERT_TRUE(turnUntil([&] { return stack->topViewController() == list; }, std::chrono::milliseconds(10000)));
    turnFor(300);
    Ref<platform::Button> toRows;
    for (const Ref<platform::BarButtonItem>& item : list->navigationItem()->rightBarButtonItems())
        if (item->customView() && item->customView()->accessibilityLabel() == "List layout") toRows = platform::dynamicRefCast<platform::Button>(item->customView());
    ASSERT_NE(toRows, nullptr);
    keep("history-sessions-layout-buttons.png");
    clickView(*toRows);
    ASSERT_NO_FATAL_FAILURE(openSet());
    ASSERT_TRUE(turnUntil([&] { return screen->contentLayout() == VQTHistorySessionViewController::kLayoutTable; }, std::chrono::milliseconds(10000)));
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(screen->historySessionTableHeaderView()->itemCountLabel()->text(), "3 Songs");
    turnFor(300);
    keep("history-session-rows.png");

    // The controller's keys: the open set takes Down twice, deck 2's load key loads that track.
    DJTPellucorMidiControl::install();
    QBMidiMusicLibrary& node = QBMidiModel::applicationMidiModel().musicLibrary();
    for (const char* key : {"libraryDown", "libraryDown"}) {
        node.triggerAction(key);
        turnFor(40);
    }
    ASSERT_TRUE(screen->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(screen->externalControlIndexPathForHighlightedRow()->row, 1);
    EXPECT_TRUE(screen->tableView()->cellForRowAtIndexPath({0, 1})->isHighlighted());
    turnFor(100);
    keep("history-controller-highlight.png");
    node.triggerAction("load2");
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), items[1]->title());
}

TEST_F(LibraryWindowTest, TheHistorysBarsShowTheirSwitchesAsPicturesInBothLooksInThePopoverAndFullScreen)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    const qbtest::TemporaryFolder sets;
    const auto history = make<QBHistoryController>(MixingModel::shared(), sets.path(), [] { return platform::Date::now(); });
    ASSERT_NO_FATAL_FAILURE(start());
    const auto& items = library->contents()->items;
    ASSERT_NO_FATAL_FAILURE(playIntoHistory(*history, 3));
    queuedSongs = QBQueueController::sharedInstance() ? QBQueueController::sharedInstance() : make<QBQueueController>();
    queuedSongs->clear();
    platform::Defaults::standard().setBoolForKey(true, VQPellucorViewController::kPreCueingEnabledKey);
    platform::Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);   // the source switch too
    clickView(*root->landscapeViewController()->turntableViewController(2)->view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    shown->setHistoryDataSource(history);
    shown->setQueueDataSource(queuedSongs);
    shown->addMediaObjectsToQueue({platform::Value(items[3]), platform::Value(items[4])});
    shown->setCurrentSource(VQPellucorViewController::kSourceHistory);
    const auto modals = make<WindowModals>(*root);
    QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(modals.get());
    const LibraryLookRestore restore{shown, shown->themeStyle()};
    turnFor(200);
    const auto container = platform::dynamicRefCast<VQTHistorySourceViewController>(shown->currentSourceViewController());
    ASSERT_NE(container, nullptr);
    const Ref<VQTHistoryViewController> list = container->historyViewController();
    container->tabController()->setSelectedIndex(0);
    list->navigationController()->popToRootViewController(false);
    turnFor(200);

    // The bar's items, in the window, stand clear of the title's text.
    const auto barClearOfTitle = [&](platform::ViewController& screen) {
        const Ref<platform::NavigationController> stack = screen.navigationController();
        const Ref<platform::Label> title = stack->titleLabel();
        const double textWidth = title->sizeThatFits({10000.0, 44.0}).width;
        const Rect label = title->convertRectToView(title->bounds(), nullptr);
        const double textLeft = label.midX() - textWidth / 2.0, textRight = label.midX() + textWidth / 2.0;
        for (const auto* side : {&screen.navigationItem()->leftBarButtonItems(), &screen.navigationItem()->rightBarButtonItems()})
            for (const Ref<platform::BarButtonItem>& item : *side) {
                if (!item->customView()) continue;
                const Rect place = item->customView()->convertRectToView(item->customView()->bounds(), nullptr);
                EXPECT_TRUE(place.maxX() <= textLeft || place.x >= textRight)
                    << item->customView()->accessibilityLabel() << " over the title " << title->text();
            }
    };
    for (const std::int64_t style : {std::int64_t{0}, std::int64_t{1}}) {
        const std::string name = style == 0 ? "light" : "dark";
        SCOPED_TRACE(name);
        shown->setThemeStyle(style);
        if (shown->displayMode() == 1) shown->toggleDisplayMode();
        container->tabController()->setSelectedIndex(0);
        ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 0 && list->tableView()->window(); }, std::chrono::milliseconds(10000)));
        turnFor(1200);   // the move back into the popover runs to its end
        // The popover: the source, display-mode and theme switches are pictures in the tint.
        ASSERT_TRUE(list->tableView()->window());
        list->updateNavigationButtons();
        turnFor(100);
        std::vector<std::string> labels;
        for (const auto* side : {&list->navigationItem()->leftBarButtonItems(), &list->navigationItem()->rightBarButtonItems()})
            for (const Ref<platform::BarButtonItem>& item : *side)
                if (const auto button = platform::dynamicRefCast<platform::Button>(item->customView())) {
                    labels.push_back(button->accessibilityLabel());
                    EXPECT_NE(button->imageForState(platform::ControlState::normal), nullptr) << button->accessibilityLabel();
                }
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Full Screen"), labels.end());
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Theme"), labels.end());
        if (shown->activeSources().size() >= 2) { EXPECT_NE(std::find(labels.begin(), labels.end(), "Choose Library"), labels.end()); }
        barClearOfTitle(*list);
        keep("history-popover-" + name + ".png");
        // The "New Session" button spans its header, its title in the tint on the look's ground.
        const Ref<platform::Button> add = list->addSessionButton();
        EXPECT_GT(add->frame().width, 200.0);
        EXPECT_EQ(add->normalTitle(), "New Session");
        EXPECT_TRUE(add->window());

        // The queue's tab: the switches and the preview mode clear of its title; Edit shows
        // Delete beside each row's details.
        container->tabController()->setSelectedViewController(container->queueNavController());
        turnFor(400);
        const Ref<VQMediaQueueViewController> queueScreen = container->queueViewController();
        ASSERT_TRUE(queueScreen->isViewLoaded() && queueScreen->view()->window());
        queueScreen->updateNavigationButtons();
        turnFor(100);
        barClearOfTitle(*queueScreen);
        queueScreen->edit();
        turnFor(300);
        keep("queue-editing-" + name + ".png");
        queueScreen->edit();
        container->tabController()->setSelectedIndex(0);
        turnFor(300);

        // Full screen through the bar's picture: the set beside the list, its header's buttons,
        // the More actions at More.
        Ref<platform::View> toFullScreen;
        for (const Ref<platform::BarButtonItem>& item : list->navigationItem()->leftBarButtonItems())
            if (item->customView() && item->customView()->accessibilityLabel() == "Full Screen") toFullScreen = item->customView();
        ASSERT_NE(toFullScreen, nullptr);
        clickView(*toFullScreen);
        ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 1 && list->isTwoPane() && list->sessionViewController()->session(); },
                              std::chrono::milliseconds(10000)))
            << "mode " << shown->displayMode() << " two panes " << list->isTwoPane();
        turnFor(1200);   // the move to full screen runs to its end
        const Ref<VQTHistorySessionViewController> screen = list->sessionViewController();
        barClearOfTitle(*list);
        const Ref<platform::Button> more = screen->contentLayout() == VQTHistorySessionViewController::kLayoutGrid
                                               ? Ref<platform::Button>()
                                               : screen->historySessionTableHeaderView()->moreButton();
        keep("history-fullscreen-" + name + ".png");
        if (more) {
            clickView(*more);
        } else {
            screen->showMoreActions();
        }
        ASSERT_TRUE(turnUntil([&] { return screen->moreActionsPopover() && screen->moreActionsPopover()->isPopoverVisible(); },
                              std::chrono::milliseconds(10000)));
        turnFor(300);
        keep("history-more-" + name + ".png");
        screen->moreActionsPopover()->dismiss(false);

    }
}

TEST_F(LibraryWindowTest, AQueuedSongIsDraggedByItsGripToTheEndAndAPreviewIsScrubbedOnItsBar)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openLibraryWithThreeQueuedSongs());
    const Ref<QBQueueController> queue = queuedSongs;
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    std::vector<std::string> before;
    for (const auto& track : queue->trackObjects()) before.push_back(track->name());

    // The History's Queue tab in edit mode: the first row dragged by its grip to the last place.
    shown->setCurrentSource(VQPellucorViewController::kSourceHistory);
    turnFor(200);
    const auto container = platform::dynamicRefCast<VQTHistorySourceViewController>(shown->currentSourceViewController());
    ASSERT_NE(container, nullptr);
    container->tabController()->setSelectedIndex(1);
    turnFor(200);
    const Ref<VQMediaQueueViewController> queueScreen = container->queueViewController();
    ASSERT_EQ(queueScreen->tableView()->numberOfRowsInSection(0), 3);
    queueScreen->edit();
    turnFor(200);
    const Ref<platform::View> grip = queueScreen->editableTableView().reorderControlForRow({0, 0});
    ASSERT_NE(grip, nullptr);
    const Point from = onScreen(*grip, {grip->bounds().midX(), grip->bounds().midY()});
    const double rowHeight = queueScreen->tableView()->rowHeight();
    client->pressButton(from);
    turnFor(40);
    for (int step = 1; step <= 10; ++step) {
        client->movePointer({from.x, from.y + 0.2 * rowHeight * step});
        turnFor(15);
    }
    client->releaseButton({from.x, from.y + 2.0 * rowHeight});
    turnFor(300);
    std::vector<std::string> after;
    for (const auto& track : queue->trackObjects()) after.push_back(track->name());
    EXPECT_EQ(after, (std::vector<std::string>{before[1], before[2], before[0]}));
    keep("queue-dragged.png");
    queueScreen->edit();

    // A preview from the Songs list, its bar's thumb dragged three quarters along: the preview
    // plays on from there once the thumb is let go.
    ASSERT_NO_FATAL_FAILURE(previewFromSongs(*shown));
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const Ref<VQTPreviewPlayerViewController> bar = songs()->previewPlayerViewController();
    turnFor(600);
    const Ref<platform::Slider> slider = bar->scrubbingSlider();
    const Rect track = slider->trackRectForBounds(slider->bounds());
    const Rect thumb = slider->thumbRectForBounds(slider->bounds(), track, slider->value());
    const Point grab = onScreen(*slider, {thumb.midX(), thumb.midY()});
    const double target = track.x + 0.75 * track.width - thumb.midX();
    client->pressButton(grab);
    turnFor(40);
    for (int step = 1; step <= 10; ++step) {
        client->movePointer({grab.x + target * step / 10.0, grab.y});
        turnFor(20);
    }
    keep("preview-bar-scrubbing.png");
    client->releaseButton({grab.x + target, grab.y});
    ASSERT_TRUE(turnUntil([&] { return player->currentTime() > 0.6 * player->duration(); }, std::chrono::milliseconds(60000)))
        << player->currentTime() << " of " << player->duration();
    // The transport stops it.
    clickView(*bar->transportButton());
    ASSERT_TRUE(turnUntil([&] { return player->state() != VQMediaAudioPlayer::kStatePlaying; }, std::chrono::milliseconds(60000)));
}

TEST_F(LibraryWindowTest, AControllersLibraryKeysWalkTheQueueAndItsLoadKeyLoadsTheHighlightedSong)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openLibraryWithThreeQueuedSongs());
    const Ref<QBQueueController> queue = queuedSongs;
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    shown->setCurrentSource(VQPellucorViewController::kSourceHistory);
    turnFor(200);
    const auto container = platform::dynamicRefCast<VQTHistorySourceViewController>(shown->currentSourceViewController());
    ASSERT_NE(container, nullptr);
    container->tabController()->setSelectedIndex(1);
    turnFor(200);
    const Ref<VQMediaQueueViewController> queueScreen = container->queueViewController();
    ASSERT_EQ(queueScreen->tableView()->numberOfRowsInSection(0), 3);

    // Down three times and Up once: the second queued song is lit.
    for (const char* key : {"libraryDown", "libraryDown", "libraryDown", "libraryUp"}) pressLibraryKey(key);
    ASSERT_EQ(queueScreen->externalControlIndexPathForHighlightedRow(), (platform::IndexPath{0, 1}));
    const auto cell = queueScreen->tableView()->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isHighlighted());
    EXPECT_FALSE(queueScreen->tableView()->cellForRowAtIndexPath({0, 0})->isHighlighted());
    turnFor(100);
    keep("queue-controller-highlight.png");

    // Deck 2's load key loads that song there and closes the library.
    loadWithDeck2sKey(queue->trackObjects()[1]->name(), "queue-controller-loaded.png");
}

TEST_F(LibraryWindowTest, ADJOpensAnArtistsGroupSeesItsTracksAsTilesAndRowsAndAClickedOneLoadsOnTheDeck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    ASSERT_NE(deck, nullptr);
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(deck->turntableNumber());
    clickView(*deckScreen.view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));

    Ref<VQTMediaGroupViewController> screen;
    ASSERT_NO_FATAL_FAILURE(openNovasGroupByClicks(screen));

    // The library's stored layout is the grid: five tiles, centred.
    ASSERT_EQ(screen->contentLayout(), VQTMediaGroupViewController::kLayoutGrid);
    const Ref<platform::CollectionView>& grid = screen->collectionView();
    ASSERT_EQ(grid->superview(), screen->view());
    EXPECT_EQ(grid->numberOfItemsInSection(0), 5);
    keep("library-group-grid.png");

    // The list layout button: the same five as rows, "Nova" tracks only.
    auto listButton = make<platform::Button>();
    listButton->setTag(VQTMediaGroupViewController::kLayoutTable);
    screen->toggleContentLayout(*listButton);
    turnFor(300);
    const Ref<platform::TableView>& table = screen->tableView();
    ASSERT_EQ(table->superview(), screen->view());
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    const auto row = platform::dynamicRefCast<VQMediaObjectCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(row, nullptr);
    const auto* song = dynamic_cast<KWCMediaObject*>(row->mediaObject().get());
    ASSERT_NE(song, nullptr);
    const std::string chosen = song->name();
    keep("library-group-rows.png");

    // A click on the second row loads that track on the deck and closes the library.
    const Rect rect = table->rectForRowAtIndexPath({0, 1});
    click(onScreen(*table, {rect.midX(), rect.midY()}));
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), chosen);
    EXPECT_FALSE(DJTPellucor::defaultLibrary().isShowingLibrary());
}

TEST_F(LibraryWindowTest, AClickedTileOfAnArtistsGroupGridLoadsItsTrackOnTheDeck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    ASSERT_NE(deck, nullptr);
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(deck->turntableNumber());
    clickView(*deckScreen.view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    Ref<VQTMediaGroupViewController> screen;
    ASSERT_NO_FATAL_FAILURE(openNovasGroupByClicks(screen));

    // The grid's second tile, its top on screen under the first, holds another of Nova's tracks.
    ASSERT_EQ(screen->contentLayout(), VQTMediaGroupViewController::kLayoutGrid);
    const Ref<VQMediaCollectionView>& grid = screen->collectionView();
    ASSERT_TRUE(turnUntil([&] { return grid->superview() == screen->view() && grid->cellForItemAtIndexPath({0, 1}) != nullptr; },
                          std::chrono::milliseconds(20000)));
    const auto tile = platform::dynamicRefCast<VQTMediaObjectCollectionViewCell>(grid->cellForItemAtIndexPath({0, 1}));
    ASSERT_NE(tile, nullptr);
    const auto* song = dynamic_cast<KWCMediaObject*>(tile->mediaObject().get());
    ASSERT_NE(song, nullptr);
    const std::string chosen = song->name();
    EXPECT_FALSE(deck->song() && deck->song()->loadingSuccess());
    turnFor(200);
    keep("library-group-grid-before-click.png");

    // A click on its picture loads that track on the deck and closes the library.
    const Point onPicture{tile->bounds().midX(), 50.0};
    ASSERT_LT(tile->convertPointToView(onPicture, grid.get()).y, grid->contentOffset() + grid->bounds().height) << "the click lands in the grid";
    click(onScreen(*tile, onPicture));
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), chosen);
    EXPECT_FALSE(DJTPellucor::defaultLibrary().isShowingLibrary());
    turnFor(300);
    keep("library-group-tile-loaded.png");
}

TEST_F(LibraryWindowTest, ADJChoosesAnArtistInMyMusicSeesItsAlbumsAndAClickedTrackLoadsOnTheDeck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start(true));
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    ASSERT_NE(deck, nullptr);
    ASSERT_NO_FATAL_FAILURE(openMyMusic(*deck));

    // My Music's Artists tab, chosen with the mouse.
    ASSERT_NO_FATAL_FAILURE(clickMyMusicTab("Artists"));
    const Ref<VQMediaArtistsViewController>& artists = myMusic()->artistsViewController();
    ASSERT_TRUE(turnUntil([&] { return artists->isViewLoaded() && artists->dataSource()->state() == 2 && artists->tableView()->window(); },
                          std::chrono::milliseconds(20000)));
    const Ref<platform::TableView> list = artists->tableView();
    const auto [listedArtists, novaPath] = findCollection(*artists, [](const platform::MediaItem& song) { return song.artist() == "Nova"; });
    EXPECT_EQ(listedArtists, 4u);
    ASSERT_TRUE(novaPath);
    turnFor(200);
    keep("my-music-artists.png");

    // A click on Nova: the library is a narrow popover, so Nova's songs are pushed over the
    // list, one section for each of its two albums.
    clickRowOf(*list, *novaPath);
    const Ref<VQMediaItemsViewController>& songsOfNova = artists->itemsViewController();
    const Ref<platform::NavigationController> stack = artists->navigationController();
    ASSERT_TRUE(turnUntil([&] { return stack->topViewController() == songsOfNova && songsOfNova->dataSource() && songsOfNova->dataSource()->state() == 2; },
                          std::chrono::milliseconds(20000)));
    turnFor(400);   // the push slides in to its end
    EXPECT_EQ(songsOfNova->title(), "Nova");
    EXPECT_EQ(songsOfNova->groupingType(), 2);
    const Ref<platform::TableView> songsTable = songsOfNova->tableView();
    ASSERT_EQ(songsTable->numberOfSections(), 2);
    EXPECT_EQ(songsTable->numberOfRowsInSection(0), 3);
    EXPECT_EQ(songsTable->numberOfRowsInSection(1), 2);
    // The section headers the list shows over each section show the album titles.
    const auto headerTitle = [&](std::int64_t section) {
        const Rect place = songsTable->rectForHeaderInSection(section);
        for (const Ref<platform::View>& child : songsTable->subviews())
            if (const auto header = platform::dynamicRefCast<VQMediaSectionHeader>(child); header && header->frame() == place)
                return header->label()->text();
        return std::string();
    };
    EXPECT_EQ(headerTitle(0), "Nova I");
    EXPECT_EQ(headerTitle(1), "Nova II");
    keep("my-music-artist-albums.png");

    // The first song of the second album, clicked: it loads on the deck and the library closes.
    const auto chosen = platform::dynamicRefCast<platform::MediaItem>(songsOfNova->itemAtIndexPath({1, 0}));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->albumTitle(), "Nova II");
    clickRowOf(*songsTable, {1, 0});
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), chosen->title());
    EXPECT_FALSE(DJTPellucor::defaultLibrary().isShowingLibrary());
}

TEST_F(LibraryWindowTest, ADJOpensAlbumsThroughTheMoreListAndAClickedAlbumsTrackLoadsOnTheDeck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start(true));
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    ASSERT_NE(deck, nullptr);
    ASSERT_NO_FATAL_FAILURE(openMyMusic(*deck));

    // The narrow popover keeps Albums in the More list: More, then its Albums row.
    ASSERT_NO_FATAL_FAILURE(clickMyMusicTab("More"));
    const Ref<VQMediaTabBarMoreViewController>& more = myMusic()->tabController()->moreViewController();
    ASSERT_TRUE(turnUntil([&] { return more->isViewLoaded() && more->tableView()->window(); }, std::chrono::milliseconds(10000)));
    turnFor(200);
    const Ref<platform::TableView> moreList = more->tableView();
    std::optional<platform::IndexPath> albumsRow;
    for (std::int64_t row = 0; row < moreList->numberOfRowsInSection(0); ++row)
        // The list's rows draw their tab's title themselves.
        if (const auto cell = platform::dynamicRefCast<VQMediaTableViewCell>(moreList->cellForRowAtIndexPath({0, row}));
            cell && cell->detailsView()->title() == std::optional<std::string>("Albums"))
            albumsRow = platform::IndexPath{0, row};
    ASSERT_TRUE(albumsRow);
    clickRowOf(*moreList, *albumsRow);
    const Ref<VQMediaAlbumsViewController>& albums = myMusic()->albumsViewController();
    ASSERT_TRUE(turnUntil([&] { return albums->isViewLoaded() && albums->dataSource()->state() == 2 && albums->tableView()->window(); },
                          std::chrono::milliseconds(20000)));
    turnFor(400);
    const Ref<platform::TableView> list = albums->tableView();
    const auto [listedAlbums, kiteTwo] = findCollection(*albums, [](const platform::MediaItem& song) { return song.albumTitle() == "Kite II"; });
    EXPECT_EQ(listedAlbums, 8u);
    ASSERT_TRUE(kiteTwo);
    list->scrollToRowAtIndexPath(*kiteTwo, platform::TableViewScrollPosition::middle, false);
    turnFor(200);
    keep("my-music-albums.png");

    // "Kite II" clicked: its two songs pushed over the list.
    clickRowOf(*list, *kiteTwo);
    const Ref<VQMediaItemsViewController>& songsOfAlbum = albums->itemsViewController();
    ASSERT_TRUE(turnUntil([&] {
        const Ref<platform::NavigationController> stack = albums->navigationController();
        return stack && stack->topViewController() == songsOfAlbum && songsOfAlbum->dataSource() && songsOfAlbum->dataSource()->state() == 2;
    }, std::chrono::milliseconds(20000)));
    turnFor(400);
    EXPECT_EQ(songsOfAlbum->title(), "Kite II");
    EXPECT_EQ(songsOfAlbum->groupingType(), 1);
    const Ref<platform::TableView> songsTable = songsOfAlbum->tableView();
    ASSERT_EQ(songsTable->numberOfSections(), 1);
    ASSERT_EQ(songsTable->numberOfRowsInSection(0), 2);
    keep("my-music-album-songs.png");

    const auto chosen = platform::dynamicRefCast<platform::MediaItem>(songsOfAlbum->itemAtIndexPath({0, 1}));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->albumTitle(), "Kite II");
    clickRowOf(*songsTable, {0, 1});
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), chosen->title());
    EXPECT_FALSE(DJTPellucor::defaultLibrary().isShowingLibrary());
}

}  // namespace librarywindowtests

namespace librarywindowtests {

TEST_F(LibraryWindowTest, MyMusicOpensOnSongsMyFilesListsAHandedOverFileAndAHeldRowPeeksItsPreview)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(deck->turntableNumber());
    // A file handed over before, at the top of the recent documents.
    const std::string handed = documents.pathOf("Handed Over.mp3");
    ASSERT_TRUE(writeTrack(handed, "Handed Over", "Vela", 440.0, 8));
    const Ref<QBMediaDocumentsMostRecentDataSource> recent = QBMediaDocumentsMostRecentDataSource::sharedDataSource();
    recent->clear();
    const Ref<QBTrack> handedTrack =
        QBTrackFactory::trackForMediaObject(platform::Value(Ref<platform::Object>(make<VQMediaDocument>(platform::URL::fileURL(handed)))));
    ASSERT_NE(handedTrack, nullptr);
    recent->insertObjectInTracksAtIndex(*handedTrack, 0);

    // A fresh library opens My Music on Songs, with no permission screen: the folder is there.
    clickView(*deckScreen.view()->viewWithTag(409));
    const auto music = [] {
        const Ref<VQPellucorViewController>& shown = DJTPellucor::defaultLibrary().libraryViewController();
        return platform::dynamicRefCast<VQiTunesSourceViewController>(shown ? shown->currentSourceViewController() : nullptr);
    };
    ASSERT_TRUE(turnUntil([&] { return music() && music()->isViewLoaded(); }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(music()->tabController()->selectedViewController(), music()->navigationControllerForTag(VQiTunesSourceViewController::kSongsTag));
    EXPECT_FALSE(music()->isAuthorizationViewShown());
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    turnFor(200);
    keep("my-music-songs.png");

    // A press held on a row peeks: its card shows and its preview plays; lifting ends both.
    const Ref<VQMediaPeekPresenter> peek = songs()->peekPresenter();
    ASSERT_NE(peek, nullptr);
    const auto table = songs()->tableView();
    EXPECT_EQ(peek->recognizer()->view(), table);
    // The mouse button goes down on the row and stays down.
    Point at;
    ASSERT_NO_FATAL_FAILURE(holdSongsRowUntilItsCardPlays({2, 0}, at));
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    keep("peek-card.png");
    client->releaseButton(at);
    ASSERT_TRUE(turnUntil([&] { return peek->card() == nullptr && !player->currentItem(); }, std::chrono::milliseconds(10000)));
    EXPECT_NE(player->state(), VQMediaAudioPlayer::kStatePlaying);
    EXPECT_FALSE(deck->song() && deck->song()->loadingSuccess());   // a peek loads nothing

    // My Files lists the handed-over file; a click on it loads it on the deck.
    music()->tabController()->setSelectedViewController(music()->navigationControllerForTag(VQiTunesSourceViewController::kDocumentsTag));
    const Ref<VQDocumentsViewController> files = music()->documentsViewController();
    ASSERT_TRUE(turnUntil([&] { return files->isViewLoaded() && files->tableView()->numberOfRowsInSection(0) == 1; },
                          std::chrono::milliseconds(10000)));
    ASSERT_TRUE(turnUntil([&] {
        const auto cell = platform::dynamicRefCast<VQMediaDocumentTrackCell>(files->tableView()->cellForRowAtIndexPath({0, 0}));
        return cell && cell->detailsView()->title() == std::optional<std::string>("Handed Over");
    }, std::chrono::milliseconds(10000)));
    turnFor(200);
    keep("my-files.png");
    const Rect first = files->tableView()->rectForRowAtIndexPath({0, 0});
    click(onScreen(*files->tableView(), {first.midX(), first.midY()}));
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), "Handed Over");
    recent->clear();
}

TEST_F(LibraryWindowTest, TheSongsBarsFullScreenPictureTakesTheLibraryFullScreenAndBackInBothLooks)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    platform::Defaults::standard().setBoolForKey(true, VQPellucorViewController::kPreCueingEnabledKey);
    platform::Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);
    clickView(*root->landscapeViewController()->turntableViewController(2)->view()->viewWithTag(409));
    ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    // Full screen is presented over the main window.
    const auto modals = make<WindowModals>(*root);
    QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(modals.get());
    const LibraryLookRestore restore{shown, shown->themeStyle()};
    const auto music = platform::dynamicRefCast<VQiTunesSourceViewController>(shown->currentSourceViewController());
    ASSERT_NE(music, nullptr);
    const Ref<VQMediaSongsViewController> songs = music->songsViewController();
    const auto labels = [&] {
        std::vector<std::string> shownLabels;
        for (const auto* side : {&songs->navigationItem()->leftBarButtonItems(), &songs->navigationItem()->rightBarButtonItems()})
            for (const Ref<platform::BarButtonItem>& item : *side)
                shownLabels.push_back(item->customView() ? item->customView()->accessibilityLabel() : item->title());
        return shownLabels;
    };
    const auto pictureLabelled = [&](const std::string& label) {
        Ref<platform::View> found;
        for (const Ref<platform::BarButtonItem>& item : songs->navigationItem()->leftBarButtonItems())
            if (item->customView() && item->customView()->accessibilityLabel() == label) found = item->customView();
        return found;
    };
    for (const std::int64_t style : {std::int64_t{0}, std::int64_t{1}}) {
        const std::string name = style == 0 ? "light" : "dark";
        SCOPED_TRACE(name);
        shown->setThemeStyle(style);
        ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 0 && songs->isViewLoaded() && songs->view()->window(); },
                              std::chrono::milliseconds(10000)));
        turnFor(300);
        // The popover: the switches of the library beside the songs, as the theme's pictures.
        const std::vector<std::string> inPopover = labels();
        for (const char* expected : {"Full Screen", "Theme", "Preview mode"})
            EXPECT_NE(std::find(inPopover.begin(), inPopover.end(), expected), inPopover.end()) << expected;
        if (shown->activeSources().size() >= 2) { EXPECT_NE(std::find(inPopover.begin(), inPopover.end(), "Choose Library"), inPopover.end()); }
        EXPECT_EQ(std::find(inPopover.begin(), inPopover.end(), "Cancel"), inPopover.end());
        const Ref<platform::View> toFullScreen = pictureLabelled("Full Screen");
        ASSERT_NE(toFullScreen, nullptr);
        ASSERT_TRUE(toFullScreen->window());
        keep("nav44-songs-popover-" + name + ".png");

        // A click on the picture: the library goes full screen, and the bar offers Cancel and the way back.
        clickView(*toFullScreen);
        ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 1 && songs->view()->window(); }, std::chrono::milliseconds(10000)));
        turnFor(1200);   // the move to full screen runs to its end
        const std::vector<std::string> full = labels();
        EXPECT_EQ(full.front(), "Cancel");
        EXPECT_NE(std::find(full.begin(), full.end(), "Exit Full Screen"), full.end());
        keep("nav44-songs-fullscreen-" + name + ".png");
        const Ref<platform::View> back = pictureLabelled("Exit Full Screen");
        ASSERT_NE(back, nullptr);
        clickView(*back);
        ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 0 && songs->view()->window(); }, std::chrono::milliseconds(10000)));
        turnFor(1200);
    }
}

TEST_F(LibraryWindowTest, ADJSwitchesTheSongsToTilesAClickedTileLoadsOnTheInactiveDeckAndTheChoiceOutlivesTheLibraryScreen)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    platform::Defaults::standard().setIntegerForKey(0, "itunesMediaContentLayout");   // rows, as a DJ chose before
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    ASSERT_NE(deck, nullptr);
    const auto modals = make<WindowModals>(*root);
    QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(modals.get());
    // The Songs list full screen, where the bar offers the two layouts.
    const auto openFullScreen = [&] {
        ASSERT_NO_FATAL_FAILURE(openMyMusic(*deck));
        ASSERT_NO_FATAL_FAILURE(clickMyMusicTab("Songs"));
        ASSERT_TRUE(turnUntil([&] { return listed() == 20; }, std::chrono::milliseconds(10000)));
        const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
        if (shown->displayMode() == 0) {
            const Ref<platform::View> toFullScreen = barPicture("Full Screen");
            ASSERT_NE(toFullScreen, nullptr);
            clickView(*toFullScreen);
        }
        ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 1 && songs() && songs()->view()->window(); }, std::chrono::milliseconds(10000)));
        turnFor(1200);   // the move to full screen runs to its end
    };
    ASSERT_NO_FATAL_FAILURE(openFullScreen());
    const Ref<VQPellucorViewController> first = DJTPellucor::defaultLibrary().libraryViewController();
    const std::int64_t look = first->themeStyle();
    EXPECT_EQ(songs()->contentLayout(), 0);
    EXPECT_TRUE(songs()->tableView()->window());

    // The grid's picture: the list becomes tiles of its songs, in sections under the count.
    const Ref<platform::View> toTiles = barPicture("Collection layout");
    ASSERT_NE(toTiles, nullptr);
    clickView(*toTiles);
    ASSERT_TRUE(turnUntil([&] { return songs()->contentLayout() == 1 && songs()->collectionView()->window(); }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(platform::Defaults::standard().integerForKey("itunesMediaContentLayout"), 1);
    EXPECT_FALSE(songs()->tableView()->window());
    turnFor(500);   // the tiles' artwork
    const Ref<VQMediaCollectionView> grid = songs()->collectionView();
    EXPECT_EQ(grid->numberOfItemsInSection(0) > 0, true);
    for (const std::int64_t style : {std::int64_t{1}, std::int64_t{0}}) {
        first->setThemeStyle(style);
        turnFor(600);
        keep(std::string("grid44-songs-grid-") + (style == 0 ? "light" : "dark") + ".png");
    }
    first->setThemeStyle(look);
    turnFor(300);

    // A click on the first tile loads its song on the inactive deck and closes the library.
    const auto tile = platform::dynamicRefCast<VQTMediaItemCollectionViewCell>(grid->cellForItemAtIndexPath({0, 0}));
    ASSERT_NE(tile, nullptr);
    const auto* song = dynamic_cast<platform::MediaItem*>(tile->mediaObject().get());
    ASSERT_NE(song, nullptr);
    const std::string chosen = song->title();
    const Rect rect = grid->frameForItemAtIndexPath({0, 0});
    click(onScreen(*grid, {rect.midX(), rect.midY()}));
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), chosen);
    ASSERT_TRUE(turnUntil([] { return !DJTPellucor::defaultLibrary().isShowingLibrary(); }, std::chrono::milliseconds(10000)));
    turnFor(300);

    // The library screen made anew (as after the program went to the background): the tiles again.
    DJTPellucor::defaultLibrary().applicationDidEnterBackground();
    ASSERT_NO_FATAL_FAILURE(openFullScreen());
    const Ref<VQPellucorViewController> second = DJTPellucor::defaultLibrary().libraryViewController();
    const LibraryLookRestore restore{second, look};
    EXPECT_NE(second, first);
    ASSERT_TRUE(turnUntil([&] { return songs()->contentLayout() == 1 && songs()->collectionView()->window(); }, std::chrono::milliseconds(10000)));
    keep("grid44-songs-grid-after-restart.png");
}

/// Whether two colours (0xRRGGBB) are within `by` of each other in every channel.
bool nearColour(std::uint32_t a, std::uint32_t b, int by)
{
    for (const int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > by) return false;
    return true;
}

TEST_F(LibraryWindowTest, TheThemeSwitchRecoloursTheSongsLetteredHeadersAndTheChoosersRowsOnScreen)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    platform::Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);
    Ref<Turntable> deck;
    ASSERT_NO_FATAL_FAILURE(startOnMyMusicSongs(deck));
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    const LibraryLookRestore restore{shown, shown->themeStyle()};
    shown->setThemeStyle(0);
    turnFor(300);
    // The screen's pixel at `point` of `view`, read back from the server.
    const auto pixel = [&](const platform::View& view, Point point) { return client->pixelAt(onScreen(view, point)) & 0xFFFFFFu; };
    // Whether a pixel near `colour` shows inside `view`'s `box`.
    const auto shows = [&](const platform::View& view, const Rect& box, std::uint32_t colour) {
        const Point corner = onScreen(view, box.origin());
        const Ref<platform::Image> shot = client->grab({corner.x, corner.y, box.width, box.height});
        if (!shot) return false;
        for (int y = 0; y < shot->pixelHeight(); ++y)
            for (int x = 0; x < shot->pixelWidth(); ++x)
                if (nearColour(shot->pixelAt(x, y) & 0xFFFFFFu, colour, 16)) return true;
        return false;
    };
    for (const std::int64_t style : {std::int64_t{0}, std::int64_t{1}}) {
        const std::string look = style == 0 ? "light" : "dark";
        SCOPED_TRACE(look);
        if (style == 1) {
            // The bar's theme switch, clicked as the DJ does.
            const Ref<platform::View> themeSwitch = barPicture("Theme");
            ASSERT_NE(themeSwitch, nullptr);
            clickView(*themeSwitch);
            ASSERT_TRUE(turnUntil([&] { return shown->themeStyle() == 1; }, std::chrono::milliseconds(10000)));
        }
        turnFor(400);
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        ASSERT_NE(theme, nullptr);
        const std::uint32_t ground = theme->backgroundColor()->argb() & 0xFFFFFFu;
        const std::uint32_t letter = (style == 0 ? platform::Color::rgb(0.522, 0.522, 0.522) : platform::Color::white(0.576))->argb() & 0xFFFFFFu;
        // The lettered headers on screen: their ground and their letters in the look's colours.
        std::size_t headers = 0;
        for (const Ref<platform::View>& child : songs()->tableView()->subviews()) {
            const auto header = platform::dynamicRefCast<VQMediaSectionHeader>(child);
            // Only a header clear of the bars, which the list runs under.
            const Rect box = songs()->tableView()->bounds();
            const platform::EdgeInsets bars = songs()->tableView()->contentInset();
            if (!header || !header->window() || header->frame().y < box.y + bars.top || header->frame().maxY() > box.maxY() - bars.bottom) continue;
            ++headers;
            const std::uint32_t underTitle = pixel(*header, {3, header->bounds().midY()});
            EXPECT_TRUE(nearColour(underTitle, ground, 12)) << header->label()->text() << std::hex << " " << underTitle;
            EXPECT_TRUE(shows(*header->label(), header->label()->bounds(), letter)) << header->label()->text();
        }
        EXPECT_GE(headers, 3u);
        // The ground beside the section index, below its letters, where the rows end.
        const Rect list = songs()->tableView()->bounds();
        const std::uint32_t strip = pixel(*songs()->tableView(), {list.maxX() - 2, list.y + list.height * 0.75});
        EXPECT_TRUE(nearColour(strip, ground, 12)) << std::hex << strip;
        keep("dark44-songs-" + look + ".png");

        // "Choose Library" from the bar's source switch: its rows in the look's colours.
        const Ref<platform::View> switcher = barPicture("Choose Library");
        ASSERT_NE(switcher, nullptr);
        clickView(*switcher);
        const Ref<platform::PopoverController> popover = songs()->sourceSwitcher()->popover();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(turnUntil([&] { return popover->isPopoverVisible(); }, std::chrono::milliseconds(10000)));
        turnFor(400);
        const auto chooser = platform::dynamicRefCast<VQPellucorSourceSwitchViewController>(popover->contentViewController());
        ASSERT_NE(chooser, nullptr);
        const Ref<platform::TableViewCell> row = chooser->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->window());
        EXPECT_TRUE(nearColour(pixel(*row, {4, 4}), theme->popoverBackgroundColor()->argb() & 0xFFFFFFu, 12));
        EXPECT_TRUE(shows(*row->textLabel(), row->textLabel()->bounds(), theme->primaryTextColor()->argb() & 0xFFFFFFu));
        keep("dark44-chooser-" + look + ".png");
        popover->dismiss(false);
        turnFor(300);
    }
}

TEST_F(LibraryWindowTest, InTheDarkLookFullScreenEveryListOfMyMusicAndTheHistoryStandsOnTheDarkGround)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    Ref<Turntable> deck;
    ASSERT_NO_FATAL_FAILURE(startOnMyMusicSongs(deck));
    const Ref<VQPellucorViewController> shown = DJTPellucor::defaultLibrary().libraryViewController();
    const auto modals = make<WindowModals>(*root);
    QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(modals.get());
    const LibraryLookRestore restore{shown, shown->themeStyle()};
    shown->setThemeStyle(1);
    shown->toggleDisplayMode();
    ASSERT_TRUE(turnUntil([&] { return shown->displayMode() == 1 && songs()->view()->window(); }, std::chrono::milliseconds(10000)));
    turnFor(1200);   // the move to full screen runs to its end
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    ASSERT_NE(theme, nullptr);
    // Whether no pixel of the column at `x` of `view`, from its top to its foot, read back from the
    // server, is light (a light grey header or a white strip; the tint of a chosen row may show).
    const auto noLightDownThe = [&](const platform::View& view, double x) {
        const Point top = onScreen(view, {x, view.bounds().y});
        const Ref<platform::Image> column = client->grab({top.x, top.y, 1, view.bounds().height});
        if (!column) return false;
        for (int y = 0; y < column->pixelHeight(); ++y) {
            const std::uint32_t pixel = column->pixelAt(0, y);
            if (((pixel >> 16) & 0xFF) > 0xB0 && ((pixel >> 8) & 0xFF) > 0xB0 && (pixel & 0xFF) > 0xB0) return false;
        }
        return true;
    };
    for (const char* title : {"Songs", "Playlists", "Artists", "Albums", "Genres", "My Files"}) {
        SCOPED_TRACE(title);
        ASSERT_NO_FATAL_FAILURE(clickMyMusicTab(title));
        turnFor(800);
        const Ref<platform::ViewController> tab = myMusic()->tabController()->selectedViewController();
        ASSERT_NE(tab, nullptr);
        ASSERT_EQ(tab->tabBarItem()->title(), title);
        const auto stack = platform::dynamicRefCast<platform::NavigationController>(tab);
        ASSERT_NE(stack, nullptr);
        const Ref<platform::View> list = stack->topViewController()->view();
        ASSERT_TRUE(list->window());
        // Down the list's left edge, headers and rows alike (the artwork and texts stand further
        // in), and down its right edge, beside the section index.
        EXPECT_TRUE(noLightDownThe(*list, 2.0));
        EXPECT_TRUE(noLightDownThe(*list, list->bounds().width - 2.0));
        keep(std::string("dark44-full-dark-") + title + ".png");
    }
    // The queue's drawer, opened with its toggle: the empty queue's words in the quiet grey.
    const Ref<platform::Button> drawer = myMusic()->queueButton();
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(drawer->window());
    clickView(*drawer);
    turnFor(800);
    const Ref<VQMediaPlaceholderView> emptyQueue = myMusic()->queueViewController()->placeholderView();
    ASSERT_TRUE(emptyQueue->window());
    ASSERT_TRUE(emptyQueue->label()->window());
    const Ref<platform::Image> words = client->grab({onScreen(*emptyQueue->label(), {0, 0}).x, onScreen(*emptyQueue->label(), {0, 0}).y,
                                                     emptyQueue->label()->bounds().width, emptyQueue->label()->bounds().height});
    ASSERT_NE(words, nullptr);
    bool grey = false;
    for (int y = 0; y < words->pixelHeight(); ++y)
        for (int x = 0; x < words->pixelWidth(); ++x)
            if (nearColour(words->pixelAt(x, y) & 0xFFFFFFu, 0x808080u, 16)) grey = true;
    EXPECT_TRUE(grey) << emptyQueue->label()->text();
    keep("dark44-full-dark-Queue.png");
    clickView(*drawer);
    turnFor(600);
    shown->setCurrentSource(VQPellucorViewController::kSourceHistory);
    turnFor(800);
    const Ref<VQMediaSourceViewController> history = shown->currentSourceViewController();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->view()->window());
    keep("dark44-full-dark-History.png");
}

TEST_F(LibraryWindowTest, AHeldSongsRowPeeksAndLettingGoOnItsCardLoadsTheSongOnTheDeck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    Ref<Turntable> deck;
    ASSERT_NO_FATAL_FAILURE(startOnMyMusicSongs(deck));
    turnFor(200);

    // The button goes down on the fourth song and stays down: its card shows and plays.
    const Ref<VQMediaPeekPresenter> peek = songs()->peekPresenter();
    ASSERT_NE(peek, nullptr);
    const std::string title = titleAt({3, 0});
    Point at;
    ASSERT_NO_FATAL_FAILURE(holdSongsRowUntilItsCardPlays({3, 0}, at));
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    keep("peek-card-held.png");

    // Slid sideways while held, the preview moves on: from the press to 30 points short of the
    // window's right edge spans the whole song, so three quarters of the way is 15 s of its 20
    // (playing alone would take longer than the wait to get there).
    ASSERT_NE(peek->scrubbingGestureRecognizer(), nullptr);
    ASSERT_NE(peek->scrubbingGestureRecognizer()->view(), nullptr);
    const Point sideways{at.x + 0.75 * (origin.x + 1280 - 30 - at.x), at.y};
    client->movePointer({(at.x + sideways.x) / 2, at.y});
    turnFor(50);
    client->movePointer(sideways);
    ASSERT_TRUE(turnUntil([&] { return player->currentTime() >= 14.0; }, std::chrono::milliseconds(10000)))
        << "at " << player->currentTime() << " s of " << player->duration();
    ASSERT_NE(peek->card(), nullptr);
    turnFor(600);
    keep("peek-card-scrubbed.png");

    // Slid onto the card, still held, then let go there: the card goes, the song loads on the
    // deck as a click on its row loads it, and the library closes.
    const Rect card = peek->previewingContext()->previewFrame();
    const Point onCard{origin.x + card.midX(), origin.y + card.midY()};
    client->movePointer({(sideways.x + onCard.x) / 2, (sideways.y + onCard.y) / 2});
    turnFor(50);
    client->movePointer(onCard);
    turnFor(50);
    client->releaseButton(onCard);
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), title);
    EXPECT_EQ(peek->card(), nullptr);
    ASSERT_TRUE(turnUntil([&] { return !DJTPellucor::defaultLibrary().isShowingLibrary(); }, std::chrono::milliseconds(10000)));
    turnFor(300);
    keep("peek-popped-loaded.png");
}

TEST_F(LibraryWindowTest, AHeldSongsRowDraggedUpOffersItsActionsAndLettingGoOnThemQueuesTheSongThenLoadsIt)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    Ref<Turntable> deck;
    ASSERT_NO_FATAL_FAILURE(startOnMyMusicSongs(deck));
    queuedSongs = QBQueueController::sharedInstance() ? QBQueueController::sharedInstance() : make<QBQueueController>();
    queuedSongs->clear();
    DJTPellucor::defaultLibrary().libraryViewController()->setQueueDataSource(queuedSongs);
    turnFor(200);
    const Ref<VQMediaPeekPresenter> peek = songs()->peekPresenter();
    ASSERT_NE(peek, nullptr);
    const Ref<platform::PreviewingContext> context = peek->previewingContext();
    const std::string title = titleAt({4, 0});

    // Holds the fifth song until its card plays, drags the press up until the actions show, and
    // lets go on action `index` once the shot `picture` is kept.
    const auto chooseFromCard = [&](std::size_t index, const std::string& firstTitle, const char* picture) {
        Point at;
        ASSERT_NO_FATAL_FAILURE(holdSongsRowUntilItsCardPlays({4, 0}, at));
        for (int step = 1; step <= 5; ++step) {
            client->movePointer({at.x, at.y - 8.0 * step});
            turnFor(30);
        }
        ASSERT_TRUE(turnUntil([&] { return context->isRevealingActions(); }, std::chrono::milliseconds(10000)));
        const Ref<platform::PreviewActionsView> sheet = context->actionsView();
        ASSERT_EQ(sheet->rowLabels().size(), 2u);
        EXPECT_EQ(sheet->rowLabels()[0]->text(), firstTitle);
        EXPECT_EQ(sheet->rowLabels()[1]->text(), "Load");
        const Rect row = sheet->rectForAction(index);
        const Point onAction{origin.x + context->actionsFrame().x + row.midX(), origin.y + context->actionsFrame().y + row.midY()};
        client->movePointer({at.x, (at.y + onAction.y) / 2});
        turnFor(50);
        client->movePointer(onAction);
        ASSERT_TRUE(turnUntil([&] { return sheet->highlightedAction() == std::optional<std::size_t>(index); }, std::chrono::milliseconds(10000)));
        turnFor(400);
        keep(picture);
        client->releaseButton(onAction);
        ASSERT_TRUE(turnUntil([&] { return peek->card() == nullptr && !sheet->window(); }, std::chrono::milliseconds(10000)));
    };

    // "Add to Queue": the song goes into the shared queue, and its preview ends with the card.
    ASSERT_NO_FATAL_FAILURE(chooseFromCard(0, "Add to Queue", "peek-actions-add.png"));
    ASSERT_TRUE(turnUntil([&] { return queuedSongs->countOfTracks() == 1; }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(queuedSongs->trackObjects().front()->name(), title);
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    ASSERT_TRUE(turnUntil([&] { return !player->currentItem(); }, std::chrono::milliseconds(10000)));
    EXPECT_FALSE(deck->song() && deck->song()->loadingSuccess());

    // Held again, the queued song offers "Remove from Queue"; "Load" puts it on the deck.
    ASSERT_NO_FATAL_FAILURE(chooseFromCard(1, "Remove from Queue", "peek-actions-load.png"));
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(deck->songTrack()->name(), title);
    EXPECT_EQ(queuedSongs->countOfTracks(), 1u);
    ASSERT_TRUE(turnUntil([&] { return !player->currentItem(); }, std::chrono::milliseconds(10000)));
    turnFor(300);
    keep("peek-actions-loaded.png");
}

/// The button of the tab titled `title` in a source's tab bar, or null.
Ref<VQMediaTabBarItemButton> tabButton(VQMediaSourceViewController& source, const std::string& title)
{
    const Ref<VQMediaTabBar> bar = source.tabController()->tabBar();
    const auto& items = bar->items();
    for (std::size_t i = 0; i < items.size() && i < bar->itemButtons().size(); ++i)
        if (items[i]->title() == title) return bar->itemButtons()[i];
    return nullptr;
}

TEST_F(LibraryWindowTest, ADJOpensMyVideosSeesTheirVideoAndOpensAFileInMyFiles)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(start());
    // The DJ's own video, in a videos folder of the test's own.
    const qbtest::MovieFixtureFiles movies;
    ASSERT_FALSE(movies.testPicture("Sunset Loop.mp4", 320, 180, 6).empty());
    (void)DJTPellucor::defaultLibrary();   // which installs the shared media library
    ASSERT_NE(KWCPellucor::sharedLibrary(), nullptr);
    auto* photos = dynamic_cast<KWTPhotosAssetCollectionGroup*>(
        KWCPellucor::sharedLibrary()->mediaSources().at(std::string(KWTMediaSourceVideosIdentifier))->groups().at(
            std::string(KWTVideosPhotosVideosGroupTypeIdentifier)).get());
    ASSERT_NE(photos, nullptr);
    photos->setPhotoLibrary(make<platform::PhotoLibrary>(std::vector<std::string>{movies.folder().path()}));
    photos->loadMediaObjects();
    const Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    DJTTurntableViewController& deckScreen = *root->landscapeViewController()->turntableViewController(deck->turntableNumber());

    // Asked for a video, the deck's library button opens Videos; the DJ clicks My Videos.
    DJTPellucor::defaultLibrary().setCurrentMediaType(DJTPellucor::kMediaTypeVideo);
    clickView(*deckScreen.view()->viewWithTag(409));
    const auto shownSource = [] {
        const Ref<VQPellucorViewController>& shown = DJTPellucor::defaultLibrary().libraryViewController();
        return shown ? shown->currentSourceViewController() : nullptr;
    };
    const auto videos = [&] { return platform::dynamicRefCast<VQTVideosSourceViewController>(shownSource()); };
    ASSERT_TRUE(turnUntil([&] { return videos() && videos()->isViewLoaded() && videos()->tabController(); }, std::chrono::milliseconds(10000)));
    turnFor(300);
    const Ref<VQMediaTabBarItemButton> myVideosTab = tabButton(*videos(), "My Videos");
    ASSERT_NE(myVideosTab, nullptr);
    clickView(*myVideosTab);
    ASSERT_TRUE(turnUntil([&] {
        return videos()->tabController()->selectedViewController() == videos()->navigationControllerForTag(VQTVideosSourceViewController::kMyVideosTag);
    }, std::chrono::milliseconds(10000)));
    const Ref<VQTVideosPhotosVideosViewController> mine = videos()->photosVideosViewController();
    ASSERT_TRUE(turnUntil([&] { return mine->isViewLoaded() && mine->numberOfContentRows(0) == 1; }, std::chrono::milliseconds(60000)));
    EXPECT_FALSE(mine->isPlaceholderShown());
    EXPECT_EQ(photos->fetchResult().at(0).path, movies.folder().pathOf("Sunset Loop.mp4"));
    // The tiles, as the library shows them unless told otherwise, with the video's picture and
    // its duration; then the rows.
    ASSERT_EQ(mine->contentLayout(), VQTMediaGroupViewController::kLayoutGrid);
    ASSERT_TRUE(turnUntil([&] {
        const auto tile = platform::dynamicRefCast<VQTPhotosVideoCollectionViewCell>(mine->collectionView()->cellForItemAtIndexPath({0, 0}));
        return tile && !tile->durationLabel()->text().empty() && tile->imageView()->image();
    }, std::chrono::milliseconds(60000)));
    turnFor(600);
    keep("videos-my-videos-tiles.png");
    ASSERT_EQ(mine->layoutButtons().size(), 2u);
    clickView(*mine->layoutButtons().back());
    ASSERT_TRUE(turnUntil([&] { return mine->contentLayout() == VQTMediaGroupViewController::kLayoutTable; }, std::chrono::milliseconds(10000)));
    ASSERT_TRUE(turnUntil([&] { return mine->tableView()->cellForRowAtIndexPath({0, 0}) != nullptr; }, std::chrono::milliseconds(10000)));
    turnFor(600);
    keep("videos-my-videos-rows.png");
    // With pre-cueing on, My Videos shown again ends its bar with the preview-mode button, and
    // a click on it turns the library's preview mode on.
    platform::Defaults::standard().setBoolForKey(true, VQPellucorViewController::kPreCueingEnabledKey);
    for (const char* tab : {"Featured", "My Videos"}) {
        const Ref<VQMediaTabBarItemButton> button = tabButton(*videos(), tab);
        ASSERT_NE(button, nullptr) << tab;
        clickView(*button);
        turnFor(300);
    }
    ASSERT_TRUE(turnUntil([&] { return mine->view()->window() && mine->previewModeButton() && mine->previewModeButton()->window(); },
                          std::chrono::milliseconds(10000)));
    turnFor(300);
    clickView(*mine->previewModeButton());
    ASSERT_TRUE(turnUntil([&] { return platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreviewModeEnabledKey); },
                          std::chrono::milliseconds(10000)));
    turnFor(600);
    keep("videos-preview-mode-on.png");
    platform::Defaults::standard().removeObjectForKey("videosMediaContentLayout");
    DJTPellucor::defaultLibrary().dismissLibrary();
    ASSERT_TRUE(turnUntil([&] { return !DJTPellucor::defaultLibrary().isShowingLibrary() && !videos()->view()->window(); },
                          std::chrono::milliseconds(10000)));
    turnFor(300);

    // My Files' Open… asks the file dialog (the test's chooser) for an audio file: the picked
    // one loads on the deck and heads the list.
    const std::string picked = documents.pathOf("Picked Up.mp3");
    ASSERT_TRUE(writeTrack(picked, "Picked Up", "Vela", 550.0, 8));
    std::vector<std::string> asked;
    const platform::OpenPanel::Chooser before = platform::OpenPanel::setChooser([&](const std::vector<std::string>& extensions) {
        asked = extensions;
        return std::optional<std::string>(picked);
    });
    const Ref<QBMediaDocumentsMostRecentDataSource> recent = QBMediaDocumentsMostRecentDataSource::sharedDataSource();
    recent->clear();
    DJTPellucor::defaultLibrary().setCurrentMediaType(DJTPellucor::kMediaTypeAny);
    clickView(*deckScreen.view()->viewWithTag(409));
    const auto music = [&] { return platform::dynamicRefCast<VQiTunesSourceViewController>(shownSource()); };
    ASSERT_TRUE(turnUntil([&] { return music() && music()->isViewLoaded() && music()->view()->window(); }, std::chrono::milliseconds(10000)));
    turnFor(300);
    // My Files is in the More list beyond the bar's places, or on the bar itself.
    if (const Ref<VQMediaTabBarItemButton> filesTab = tabButton(*music(), "My Files")) {
        clickView(*filesTab);
    } else {
        const Ref<VQMediaTabBarItemButton> moreTab = tabButton(*music(), "More");
        ASSERT_NE(moreTab, nullptr);
        clickView(*moreTab);
        const Ref<VQMediaTabBarMoreViewController> more = music()->tabController()->moreViewController();
        const auto& listed = more->viewControllers();
        const auto found = std::find(listed.begin(), listed.end(),
                                     Ref<platform::ViewController>(music()->navigationControllerForTag(VQiTunesSourceViewController::kDocumentsTag)));
        ASSERT_NE(found, listed.end());
        const platform::IndexPath row{0, static_cast<std::int64_t>(found - listed.begin())};
        ASSERT_TRUE(turnUntil([&] { return more->view()->window() && more->tableView()->cellForRowAtIndexPath(row); }, std::chrono::milliseconds(10000)));
        const Rect rect = more->tableView()->rectForRowAtIndexPath(row);
        click(onScreen(*more->tableView(), {rect.midX(), rect.midY()}));
    }
    const Ref<VQDocumentsViewController> files = music()->documentsViewController();
    ASSERT_TRUE(turnUntil([&] { return files->isViewLoaded() && files->view()->window(); }, std::chrono::milliseconds(10000)));
    turnFor(200);
    clickView(*files->openButton());
    ASSERT_TRUE(turnUntil([&] { return deck->song() && deck->song()->loadingSuccess(); }, std::chrono::milliseconds(20000)));
    platform::OpenPanel::setChooser(before);
    EXPECT_EQ(deck->songTrack()->name(), "Picked Up");
    EXPECT_EQ(asked, VQDocumentsViewController::acceptedExtensions());
    ASSERT_EQ(recent->tracks().size(), 1u);
    // Opened again, My Files shows the picked file at its top.
    DJTPellucor::defaultLibrary().chooseTrack(deckScreen, {}, 15, *deck, DJTPellucor::kMediaTypeAny);
    ASSERT_TRUE(turnUntil([&] {
        const auto cell = platform::dynamicRefCast<VQMediaDocumentTrackCell>(files->tableView()->cellForRowAtIndexPath({0, 0}));
        return files->view()->window() && files->tableView()->numberOfRowsInSection(0) == 1 && cell &&
               cell->detailsView()->title() == std::optional<std::string>("Picked Up");
    }, std::chrono::milliseconds(10000)));
    turnFor(300);
    keep("my-files-opened.png");
    recent->clear();
    photos->setPhotoLibrary(nullptr);   // the test's folder goes with it
}

}  // namespace librarywindowtests
