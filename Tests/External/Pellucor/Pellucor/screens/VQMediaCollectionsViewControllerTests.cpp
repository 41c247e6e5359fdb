// The collections screens in a window: the artists list beside the chosen artist's songs in
// a wide screen (300 points, a 1-point gap), pushed in a narrow one; albums and genres list
// their songs, and a chosen song reaches the host with the collection's grouping type.
#include "Pellucor/screens/VQMediaAlbumsViewController.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQMediaGenresViewController.h"
#include "Pellucor/screens/VQMediaPlaylistsViewController.h"
#include "Pellucor/screens/VQMediaStateStore.h"
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQMediaItemsContainerView.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/ArchivedGeometry.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/IndexedMediaLibrary.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace collectionsscreentests {

using namespace platform;

// Receives the choices a screen passes on. It keeps the title and grouping of each chosen song but
// only the last index. An object that is no MediaItem is recorded as \"?\", so a wrong type shows
// up as a failed comparison, not a crash.
struct Host : VQPellucorViewControllerDelegate {
    std::vector<std::pair<std::string, std::int32_t>> chosen;
    std::uint64_t index = 0;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t at, const ValueArray&,
                                                   const Value&, std::int32_t grouping) override
    {
        const auto* item = object.as<MediaItem>();
        chosen.emplace_back(item ? item->title() : "?", grouping);
        index = at;
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
};

class CollectionsScreenTest : public qbtest::GuiApplicationSuite {
protected:
    // Sort order and layout are kept in the shared Defaults, so values left by another test are
    // cleared before a screen is made. A test that wants a certain layout has to store it after
    // this point.
    CollectionsScreenTest()
    {
        Defaults::standard().removeObjectForKey(VQMediaItemsViewController::kSortOptionKey);
        Defaults::standard().removeObjectForKey("itunesMediaContentLayout");
        libraryScreen->setDelegate(&host);
    }
    ~CollectionsScreenTest() override
    {
        Defaults::standard().removeObjectForKey("itunesMediaContentLayout");
        // Covers each screen that was shown, since one that disappears saves its state under such
        // a key. The empty archive keeps a selection made here from being restored in a later
        // test.
        for (const std::string& key : keptStates) VQMediaStateStore::store(key, "test", StateArchive(), false);
    }
    /// `screen` at the root of a navigation stack that fills a window `width` wide; one that
    /// restores its saved state once its list has loaded, when asked.
    template <class Screen>
    Ref<Screen> show(double width, bool restoringSavedState = false)
    {
        auto screen = make<Screen>(music.library());
        screen->setLibraryViewController(libraryScreen.get());
        // Set before the view is first asked for below, so the screen already knows what to do
        // when its list arrives.
        screen->setDoRestoreStateAfterInitialisation(restoringSavedState);
        // Built from the class name and the title, such as \"VQMediaArtistsViewController\" and
        // \"Artists\". Two screens of one class and title therefore share their saved state.
        keptStates.push_back(VQMediaStateStore::derivedKey(screen->classInfo().name(), screen->navigationItem()->title()));
        // Showing a second screen replaces the window and the navigation stack of the first, while
        // the caller's reference keeps the first screen itself alive.
        window = make<Window>(Rect{0, 0, width, 700});
        navigation = make<NavigationController>(screen);
        navigation->view()->setFrame(window->bounds());
        window->addSubview(navigation->view());
        window->drawFrame();
        return screen;
    }
    // Runs the main loop until the source reaches state 2, the one these tests take as loaded, and
    // gives false if it does not get there. Lists fill after the call that asks for them, so the
    // tests wait here after showing a screen and after most choices before they look at rows.
    static bool loaded(VQMediaDataSource& source)
    {
        return qbtest::MainLoopWaiter::runUntil([&] { return source.state() == 2; });
    }

    // Ana has three songs on two albums and Bea has one song. House holds Lonely and Dusk, Techno
    // holds Glow and Bravo. In sorted order this makes Ana the first artist, Days the first album
    // and House the first genre, which the expected titles and paths below rely on.
    qbtest::IndexedMediaLibrary music{{{"Music/1.mp3", {"Lonely", "Ana", "Nights", "House", "", 2020, 2}},
                                       {"Music/2.mp3", {"Glow", "Bea", "Days", "Techno", "", 2020, 1}},
                                       {"Music/3.mp3", {"Dusk", "Ana", "Nights", "House", "", 2020, 1}},
                                       {"Music/4.mp3", {"Bravo", "Ana", "Mornings", "Techno", "", 2020, 1}}}};
    Host host;
    Ref<VQPellucorViewController> libraryScreen = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Ref<Window> window;
    Ref<NavigationController> navigation;
    std::vector<std::string> keptStates;
};

TEST_F(CollectionsScreenTest, TheWideArtistsScreensGapListAndAlbumHeadersWearTheLookAndANewLookRecoloursThem)
{
    // A theme with the colours it should give: `ground` behind the lists and headers, `gap` for
    // the dividing line and `letter` for the header text. `create` makes a new theme on each call,
    // so no round reuses the object of an earlier one.
    struct Look {
        const char* name;
        Ref<VQTTheme> (*create)();
        std::uint32_t ground, gap, letter;
    };
    const Look light{"light", [] { return Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>()); }, Color::white(1.0)->argb(),
                     Color::rgb(0.859, 0.863, 0.875)->argb(), Color::rgb(0.522, 0.522, 0.522)->argb()};
    const Look dark{"dark", [] { return Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()); }, Color::rgb(0.043, 0.047, 0.051)->argb(),
                    Color::rgb(0.165, 0.173, 0.18)->argb(), Color::white(0.576)->argb()};
    VQPellucorThemeManager& looks = VQPellucorThemeManager::sharedManager();
    // The theme manager is shared by the whole process, so the theme found here is put back at the
    // end.
    const Ref<VQTTheme> before = looks.theme();
    looks.setTheme(light.create());
    // Stored before the screen is made, because the headers are looked for in the table view and
    // with the tiles layout the songs would not be shown there.
    Defaults::standard().setIntegerForKey(0, "itunesMediaContentLayout");   // rows, which albums head
    const auto artists = show<VQMediaArtistsViewController>(1024);
    ASSERT_TRUE(loaded(*artists->dataSource()));
    const auto songs = artists->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    window->drawFrame();
    const auto gap = dynamicRefCast<VQMediaItemsContainerView>(artists->itemsContainerView());
    ASSERT_TRUE(gap);
    // The views are made once, before the loop, so each round checks that existing ones change
    // colour. Light comes twice to show that the way back from dark works too.
    for (const Look& look : {light, dark, light}) {
        SCOPED_TRACE(look.name);
        looks.setTheme(look.create());
        window->drawFrame();
        ASSERT_TRUE(gap->dividerColor());
        EXPECT_EQ(gap->dividerColor()->argb(), look.gap);
        EXPECT_EQ(gap->dividerRect(), (Rect{0, 0, 1, 656}));   // the line the songs pane leaves free
        EXPECT_EQ(artists->tableView()->backgroundColor()->argb(), look.ground);
        EXPECT_EQ(songs->tableView()->backgroundColor()->argb(), look.ground);
        // Ana's albums head her songs.
        std::vector<std::string> albums;
        // The order of the subviews need not be the order on the screen, so the titles are
        // collected first and sorted before they are compared.
        for (const Ref<View>& child : songs->tableView()->subviews())
            if (const auto header = dynamicRefCast<VQMediaSectionHeader>(child)) {
                albums.push_back(header->label()->text());
                EXPECT_EQ(header->backgroundColor()->argb(), look.ground);
                EXPECT_EQ(header->label()->textColor()->argb(), look.letter);
            }
        std::sort(albums.begin(), albums.end());
        EXPECT_EQ(albums, (std::vector<std::string>{"Mornings", "Nights"}));
    }
    looks.setTheme(before);
}

TEST_F(CollectionsScreenTest, AWideArtistsScreenShowsThe300PointListBesideTheSongs)
{
    const auto artists = show<VQMediaArtistsViewController>(1024);
    ASSERT_TRUE(loaded(*artists->dataSource()));
    EXPECT_EQ(artists->title(), "Artists");
    window->drawFrame();
    ASSERT_TRUE(artists->isTwoPane());
    EXPECT_EQ(artists->tableView()->frame(), (Rect{0, 0, 300, 656}));
    // 1024 - 300 leaves 724 points for the container. Its first point is the dividing line, so the
    // songs start at 1 and are 723 wide. Of the window's 700 points in height, 656 are left for
    // the screen.
    EXPECT_EQ(artists->itemsContainerView()->frame(), (Rect{300, 0, 724, 656}));
    EXPECT_EQ(artists->itemsViewController()->view()->frame(), (Rect{1, 0, 723, 656}));
    // The first artist is chosen at once; its songs come by album.
    const auto songs = artists->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    EXPECT_EQ(songs->title(), "Ana");
    EXPECT_EQ(songs->dataSource()->representativeItems().size(), 3u);
    EXPECT_EQ(songs->dataSource()->titleForHeaderInSection(*songs->tableView(), 0), "Mornings");
    // By album Ana's songs are Bravo from Mornings, then Dusk and Lonely from Nights, so this path
    // leads to Dusk. The choice travels from the songs pane through the library screen to the
    // host, with 2 as the grouping for artists.
    songs->didSelectRowAtIndexPath(*songs->tableView(), {1, 0});
    ASSERT_EQ(host.chosen.size(), 1u);
    EXPECT_EQ(host.chosen[0], (std::pair<std::string, std::int32_t>{"Dusk", 2}));
    // Choosing the other artist fills the same pane anew.
    artists->didSelectRowAtIndexPath(*artists->tableView(), {1, 0});
    ASSERT_TRUE(loaded(*songs->dataSource()));
    // The pane keeps its controller and only changes what it lists, so `songs` stays valid after
    // another choice.
    EXPECT_EQ(artists->itemsViewController(), songs);
    EXPECT_EQ(songs->title(), "Bea");
    EXPECT_EQ(songs->dataSource()->representativeItems().size(), 1u);
}

TEST_F(CollectionsScreenTest, TheLayoutButtonsOfAWideScreenSwitchTheSongsPaneBetweenTilesAndRows)
{
    Defaults::standard().removeObjectForKey("itunesMediaContentLayout");
    const auto artists = show<VQMediaArtistsViewController>(1024);
    ASSERT_TRUE(loaded(*artists->dataSource()));
    const auto songs = artists->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    window->drawFrame();
    // Nothing is stored at this point, so the 1 comes from the default registered for the key.
    EXPECT_EQ(songs->contentLayout(), 1);   // the registered layout
    EXPECT_EQ(songs->collectionView()->superview(), songs->view());
    // Tiles put all three of Ana's songs into one section, although they come from two albums.
    EXPECT_EQ(songs->collectionView()->numberOfItemsInSection(0), 3);
    auto rows = make<Button>();
    // The button's tag carries the wanted layout, here 0 for rows. toggleContentLayout stores it
    // in Defaults and switches the songs pane as well.
    rows->setTag(0);
    artists->toggleContentLayout(*rows);
    EXPECT_EQ(Defaults::standard().integerForKey("itunesMediaContentLayout"), 0);
    EXPECT_EQ(songs->contentLayout(), 0);
    EXPECT_EQ(songs->tableView()->superview(), songs->view());
    // The view that is not in use leaves the hierarchy and is not merely hidden under the other.
    EXPECT_FALSE(songs->collectionView()->superview());
    Defaults::standard().removeObjectForKey("itunesMediaContentLayout");
}

TEST_F(CollectionsScreenTest, ANarrowScreenPushesTheChosenCollectionsSongs)
{
    const auto genres = show<VQMediaGenresViewController>(320);
    ASSERT_TRUE(loaded(*genres->dataSource()));
    EXPECT_FALSE(genres->isTwoPane());
    // With no pane beside the list there is nothing to fill, so no genre is chosen in advance as
    // it would be in a wide screen.
    EXPECT_FALSE(genres->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(genres->tableView()->frame().width, 320);
    // The second genre is Techno; choosing it puts the songs controller on top of the navigation
    // stack.
    genres->didSelectRowAtIndexPath(*genres->tableView(), {1, 0});
    EXPECT_EQ(navigation->topViewController(), genres->itemsViewController());
    const auto songs = genres->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    EXPECT_EQ(songs->title(), "Techno");
    EXPECT_EQ(songs->dataSource()->representativeItems().size(), 2u);
    songs->didSelectRowAtIndexPath(*songs->tableView(), {0, 1});
    ASSERT_EQ(host.chosen.size(), 1u);
    // Techno's songs come as Bravo, then Glow, so the second has index 1. The grouping for genres
    // is 3.
    EXPECT_EQ(host.chosen[0], (std::pair<std::string, std::int32_t>{"Glow", 3}));
    EXPECT_EQ(host.index, 1u);
}

TEST_F(CollectionsScreenTest, AnAlbumListsItsSongsInTheAlbumsOrder)
{
    const auto albums = show<VQMediaAlbumsViewController>(1024);
    ASSERT_TRUE(loaded(*albums->dataSource()));
    const auto songs = albums->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    // The first album is chosen without a tap, and Days sorts before Mornings and Nights.
    EXPECT_EQ(songs->title(), "Days");
    albums->didSelectRowAtIndexPath(*albums->tableView(), {2, 0});
    ASSERT_TRUE(loaded(*songs->dataSource()));
    EXPECT_EQ(songs->title(), "Nights");
    std::vector<std::string> titles;
    // The unchecked cast relies on this source listing nothing but MediaItem objects.
    for (const Ref<Object>& song : songs->dataSource()->representativeItems()) titles.push_back(static_cast<MediaItem&>(*song).title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Dusk", "Lonely"}));
}

TEST_F(CollectionsScreenTest, APlaylistListsItsSongsInItsOwnOrder)
{
    // The playlist is written after the fixture has set up its library, so a rescan has to find
    // it. The test waits for the library to be idle before making the screen, whose list would
    // otherwise be read too early.
    music.folder().writeFile("Music/Warm up.m3u", "4.mp3\n1.mp3\n");
    music.library()->rescan();
    music.library()->waitUntilIdle();
    const auto playlists = show<VQMediaPlaylistsViewController>(1024);
    ASSERT_TRUE(loaded(*playlists->dataSource()));
    window->drawFrame();
    EXPECT_TRUE(playlists->tableView()->sectionIndexTitles().empty());
    const auto row = dynamicRefCast<VQMediaEntityCell>(playlists->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detailsView()->title(), "Warm up");
    const auto songs = playlists->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    EXPECT_EQ(songs->title(), "Warm up");
    std::vector<std::string> titles;
    for (const Ref<Object>& song : songs->dataSource()->representativeItems()) titles.push_back(static_cast<MediaItem&>(*song).title());
    // The order of the lines in the playlist file: 4.mp3 is Bravo and 1.mp3 is Lonely.
    EXPECT_EQ(titles, (std::vector<std::string>{"Bravo", "Lonely"}));
    songs->didSelectRowAtIndexPath(*songs->tableView(), {0, 1});
    ASSERT_EQ(host.chosen.size(), 1u);
    // The second line of the playlist, with 4 as the grouping for playlists.
    EXPECT_EQ(host.chosen[0], (std::pair<std::string, std::int32_t>{"Lonely", 4}));
}

TEST_F(CollectionsScreenTest, TheChosenArtistIsKeptWhenTheScreenLeavesAndChosenAgainWhenItsListHasLoaded)
{
    const auto artists = show<VQMediaArtistsViewController>(1024);
    ASSERT_TRUE(loaded(*artists->dataSource()));
    artists->didSelectRowAtIndexPath(*artists->tableView(), {1, 0});
    // Called by hand, since nothing in the test takes the screen away; this is the moment at which
    // it saves its state.
    artists->viewWillDisappear(false);
    // Read back under the screen's own key and the same \"test\" name that the fixture clears at
    // the end.
    const StateArchive kept = VQMediaStateStore::stored(artists->stateKey(), "test");
    EXPECT_EQ(ArchivedGeometry::indexPathOfValue(kept.decodeValue(VQMediaCollectionsViewController::kSelectedPathKey)), (IndexPath{1, 0}));
    EXPECT_TRUE(kept.containsKey("contentOffset"));

    // The next Artists screen chooses Bea again, with her songs beside the list.
    const auto again = show<VQMediaArtistsViewController>(1024, true);
    ASSERT_TRUE(loaded(*again->dataSource()));
    EXPECT_EQ(again->tableView()->indexPathForSelectedRow(), (IndexPath{1, 0}));
    EXPECT_EQ(again->lastSelectedIndexPath(), (IndexPath{1, 0}));
    // Restoring happens once: the flag is cleared after use, so a later load of the list does not
    // bring the old selection back over a newer one.
    EXPECT_FALSE(again->doRestoreStateAfterInitialisation());
    const auto songs = again->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    EXPECT_EQ(songs->title(), "Bea");
}

TEST_F(CollectionsScreenTest, AKeptSelectionTheListNoLongerHasOrNoneKeptFallsBackToTheFirstArtist)
{
    struct Case {
        const char* name;
        std::optional<IndexPath> kept;   // none: no "selectedPath" at all
    };
    // The library has only two artists, so neither kept path leads to a row. The third case stores
    // an archive without any path.
    for (const Case& each : {Case{"a row past the list", IndexPath{4, 0}}, Case{"a section past the list", IndexPath{9, 3}}, Case{"nothing kept", std::nullopt}}) {
        SCOPED_TRACE(each.name);
        StateArchive archive;
        if (each.kept) archive.encodeValue(VQMediaCollectionsViewController::kSelectedPathKey, ArchivedGeometry::valueOfIndexPath(*each.kept));
        // Written before the screen exists, so the key is put together by hand. It has to match
        // the one the screen derives from its class name and title, or the kept path would never
        // be read.
        VQMediaStateStore::store(VQMediaStateStore::derivedKey("VQMediaArtistsViewController", "Artists"), "test", archive, true);
        const auto artists = show<VQMediaArtistsViewController>(1024, true);
        ASSERT_TRUE(loaded(*artists->dataSource()));
        // A path that leads nowhere is dropped, and the screen does what it does without any saved
        // state: it chooses Ana.
        EXPECT_EQ(artists->tableView()->indexPathForSelectedRow(), (IndexPath{0, 0}));
        const auto songs = artists->itemsViewController();
        ASSERT_TRUE(loaded(*songs->dataSource()));
        EXPECT_EQ(songs->title(), "Ana");
    }
}

TEST_F(CollectionsScreenTest, TurnedNarrowTheListKeepsNoSelectionAndTurnedWideAgainTheLastChosenArtistComesBack)
{
    const auto artists = show<VQMediaArtistsViewController>(1024);
    ASSERT_TRUE(loaded(*artists->dataSource()));
    artists->didSelectRowAtIndexPath(*artists->tableView(), {1, 0});
    // Stands for turning the device. The navigation view is given the new bounds explicitly, and
    // layout is forced so that the screen has changed between one and two panes before the checks
    // run.
    const auto resize = [&](double width) {
        window->setFrame({0, 0, width, 700});
        navigation->view()->setFrame(window->bounds());
        window->layoutIfNeeded();
        window->drawFrame();
    };
    resize(320);
    EXPECT_FALSE(artists->isTwoPane());
    // Only the table loses its selection. The screen still remembers the path {1, 0}, which is how
    // Bea can return below.
    EXPECT_FALSE(artists->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(artists->tableView()->frame().width, 320);
    // The songs container is taken out of the view hierarchy, not just given no width.
    EXPECT_FALSE(artists->itemsContainerView()->superview());
    resize(1024);
    ASSERT_TRUE(artists->isTwoPane());
    EXPECT_EQ(artists->tableView()->indexPathForSelectedRow(), (IndexPath{1, 0}));
    const auto songs = artists->itemsViewController();
    ASSERT_TRUE(loaded(*songs->dataSource()));
    EXPECT_EQ(songs->title(), "Bea");
}

TEST_F(CollectionsScreenTest, AlbumRowsShowTheirArtworkAndPlaylistRowsTheirChevronWhereTheirSongsArePushed)
{
    const auto albums = show<VQMediaAlbumsViewController>(1024);
    ASSERT_TRUE(loaded(*albums->dataSource()));
    window->drawFrame();
    const auto album = dynamicRefCast<VQMediaEntityCell>(albums->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(album, nullptr);
    EXPECT_TRUE(album->detailsView()->displayArtworkImage());
    // Album rows use a style of their own, which the theme looks up by this name.
    EXPECT_EQ(album->detailsView()->themeStyleName(), Value(std::string("albumsTableCellDetailsViewStyles")));

    music.folder().writeFile("Music/Warm up.m3u", "4.mp3\n1.mp3\n");
    music.library()->rescan();
    music.library()->waitUntilIdle();
    const auto playlists = show<VQMediaPlaylistsViewController>(320);
    ASSERT_TRUE(loaded(*playlists->dataSource()));
    window->drawFrame();
    // Fetches the row anew on each call, so it sees the cell as it is after the turn. Without a
    // row it gives checkmark, which neither check below expects, so a missing row fails the test.
    const auto chevron = [&] {
        const Ref<TableViewCell> row = playlists->tableView()->cellForRowAtIndexPath({0, 0});
        return row ? row->accessoryType() : CellAccessory::checkmark;
    };
    // At 320 points the songs are pushed, and the chevron tells the user that another screen
    // follows.
    EXPECT_EQ(chevron(), CellAccessory::disclosureIndicator);
    window->setFrame({0, 0, 1024, 700});
    navigation->view()->setFrame(window->bounds());
    window->layoutIfNeeded();
    window->drawFrame();
    ASSERT_TRUE(playlists->isTwoPane());
    // Now the songs stand beside the list, so the row that was already there has to lose its
    // chevron.
    EXPECT_EQ(chevron(), CellAccessory::none);
}

}  // namespace collectionsscreentests
