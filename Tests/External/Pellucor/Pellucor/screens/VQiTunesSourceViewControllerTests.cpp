// My Music as a DJ first meets it, without a window server: the tabs of a first start and of a
// stored order, the permission screen over them while the music folder cannot be read, which
// fades away on the clock once the folder is there, the lists' bars with the library's
// switches for each mode, width and device, and the search the lists open.
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaAlbumsViewController.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQMediaItemsViewController.h"
#include "Pellucor/screens/VQMediaNavigationBar.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"
#include "Pellucor/screens/VQMediaSearchViewController.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQMediaTabBarMoreViewController.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaTableView.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTiTunesLibraryAuthorizationViewController.h"
#include "Pellucor/screens/VQiTunesSourceViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Services/FileOpener.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/PictureColour.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// Builds the library screen with My Music in a window that no display shows, then reads back tabs,
// bar items, colours and search state. A test usually picks a device, stores settings, calls one
// of the show helpers and then presses buttons or calls appearance hooks directly. Device profile,
// defaults, default media library and theme manager are process-wide, so what one test leaves
// there reaches the next. The fixture resets the device, the keys it lists and the media library;
// tests that change the theme put it back themselves.
class VQiTunesSourceViewControllerTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override
    {
        // Taken before a test can switch devices: useIdiom() builds its profiles from this copy
        // and TearDown puts it back.
        _saved = DeviceProfile::current();
        // Cleared here as well as in TearDown, so values already in the defaults cannot turn a
        // first start into a restored one.
        forget();
        // The folder exists, so My Music opens without its permission screen. Tests of that screen
        // call useMusicFolder() again with a path where nothing lies, before they show the
        // library.
        useMusicFolder(_folder.makeFolder("Music"));
    }
    void TearDown() override
    {
        // The library leaves the screen as its popover takes it away: its lists stop their timers.
        if (_library && _library->isViewLoaded() && _library->view()->window()) {
            // Removal stands between the two halves of the transition, so the controllers hear
            // that they disappear. The guard above matters: a skipped test has no library at all,
            // and asking an unloaded one for its view would only build it to tear it down.
            _library->beginAppearanceTransition(false, false);
            _library->view()->removeFromSuperview();
            _library->endAppearanceTransition();
        }
        // Runs after the library has left the window, so a setting stored on its way out is
        // removed too.
        forget();
        DeviceProfile::setCurrent(_saved);
        MediaLibrary::setDefaultMediaLibrary(nullptr);
    }
    // Removes the settings that decide what a start looks like: source, display mode, tab order,
    // the two switches and the songs layout. The theme style is not among them; tests that change
    // it save and restore it themselves.
    static void forget()
    {
        // A braced list in a range-for needs one element type, so the plain literals and some of
        // the constants are wrapped in std::string. A key added here needs the same if it is not a
        // std::string already.
        for (const std::string& key : {VQPellucorViewController::kCurrentSourceSetting, VQPellucorViewController::kDisplayModeSetting,
                                       VQiTunesSourceViewController::kTabOrderKey, std::string("VQiTunesSourceViewController - iTunes"),
                                       std::string(VQPellucorViewController::kMultipleSourcesEnabledKey),
                                       std::string(VQPellucorViewController::kPreCueingEnabledKey), std::string("itunesMediaContentLayout")})
            Defaults::standard().removeObjectForKey(key);
    }
    /// The process's library indexes `folder` (it is never started: only its folder counts).
    void useMusicFolder(const std::string& folder)
    {
        // Replaces the library set before, so a test may call this a second time to swap the
        // folder. Documents and the index lie in the test's temporary folder, away from the user's
        // own.
        MediaLibrary::setDefaultMediaLibrary(
            make<MediaLibrary>(MediaLibrary::Configuration{folder, _folder.makeFolder("Documents"), _folder.pathOf("index.sqlite")}));
    }
    // Changes the idiom alone and leaves the rest of the saved profile as it was. It starts from
    // _saved and not from the current profile, so calls in a loop do not build on one another.
    // Call it before showing My Music, as the screens are built for the device they find.
    void useIdiom(DeviceProfile::Idiom idiom)
    {
        DeviceProfile profile = _saved;
        profile.idiom = idiom;
        DeviceProfile::setCurrent(profile);
    }
    /// My Music in a library of `sources` filling a window of `size` (a phone's at first).
    Ref<VQiTunesSourceViewController> showMusic(Size size = {320, 568}, std::vector<std::int32_t> sources = {1, 4})
    {
        // Each call puts a new library and window in place of the last, which lets a test loop
        // over cases. References from an earlier round then belong to a library that is no longer
        // the fixture's.
        _library = make<VQPellucorViewController>(std::move(sources));
        // State is restored before the view is first asked for, so tabs and mode are settled when
        // the screen is built. Settings a case depends on must therefore be stored before this
        // helper runs.
        _library->initiateRestoreState();
        _window = make<Window>(Rect{0, 0, size.width, size.height});
        // The frame is set before the view enters the window, so the first layout there already
        // has the case's width; bars and layouts depend on that width.
        _library->view()->setFrame({0, 0, size.width, size.height});
        // The library comes on screen as a popover or a presentation brings it.
        _library->beginAppearanceTransition(true, false);
        _window->addSubview(_library->view());
        _library->endAppearanceTransition();
        _window->layoutIfNeeded();
        // Source 1 is My Music. The cast gives null if the library holds another kind of screen
        // there, which is what the tests' ASSERT_TRUE(music) catches.
        return dynamicRefCast<VQiTunesSourceViewController>(_library->viewControllerForSource(1));
    }
    /// A bar's items as the user reads them: a picture by its label, a text by its title.
    static std::vector<std::string> itemTitles(const NavigationItem::Items& items)
    {
        std::vector<std::string> list;
        // The custom view is asked first, since a drawn item speaks through its accessibility
        // label. Cancel has no custom view and gives its title; a search bar standing in the bar
        // has no label and comes out as an empty string.
        for (const Ref<BarButtonItem>& item : items) list.push_back(item->customView() ? item->customView()->accessibilityLabel() : item->title());
        return list;
    }
    /// My Music in a full-screen library filling a tablet's landscape window.
    Ref<VQiTunesSourceViewController> showMusicFullScreenOnAWideTablet()
    {
        // Sets the idiom itself, unlike showMusic(). The 1024 points of width give the regular
        // size class that puts the search bar into the songs bar.
        useIdiom(DeviceProfile::Idiom::tablet);
        // With My Music as the one source there is no source switch to take up room in the bar.
        _library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
        _library->initiateRestoreState();
        // Full screen is chosen before this helper asks for the view, so the first layout is
        // already the full-screen one.
        _library->setDisplayMode(1, false);
        _window = make<Window>(Rect{0, 0, 1024, 768});
        _library->view()->setFrame({0, 0, 1024, 768});
        // No appearance transition is run around this, so tests that need the songs bar built call
        // viewWillAppear() on the songs list themselves.
        _window->addSubview(_library->view());
        _window->layoutIfNeeded();
        return dynamicRefCast<VQiTunesSourceViewController>(_library->viewControllerForSource(1));
    }
    // Reads the bar as drawn, with More as its last entry when tabs are left over. Seven tabs on a
    // phone give five titles here, while viewControllers() still counts seven.
    static std::vector<std::string> barTitles(VQMediaTabBarController& tabs)
    {
        std::vector<std::string> titles;
        for (const Ref<TabBarItem>& item : tabs.tabBar()->items()) titles.push_back(item->title());
        return titles;
    }

    // Declared first and so destroyed last: members go in reverse order, and the window and the
    // library are released while the folder still exists.
    qbtest::TemporaryFolder _folder;
    // The profile found at SetUp, the base for useIdiom() and the one TearDown restores.
    DeviceProfile _saved;
    // Kept by the fixture because tests hold mostly inner screens, and because TearDown has to
    // take this view out of the window.
    Ref<VQPellucorViewController> _library;
    Ref<Window> _window;
};

// With no stored order the seven tabs split into four in the bar and three under More. The
// selected tab is Songs although Playlists stands first, so selection does not simply follow
// position.
TEST_F(VQiTunesSourceViewControllerTest, ACompactFirstStartShowsPlaylistsSongsArtistsQueueAndMoreWithSongsSelected)
{
    useIdiom(DeviceProfile::Idiom::phone);
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music);
    const Ref<VQMediaTabBarController> tabs = music->tabController();
    EXPECT_EQ(barTitles(*tabs), (std::vector<std::string>{"Playlists", "Songs", "Artists", "Queue", "More"}));
    std::vector<std::string> inMore;
    // The More screen holds just the tabs that found no place in the bar, in the order they would
    // have followed there.
    for (const Ref<ViewController>& tab : tabs->moreViewController()->viewControllers()) inMore.push_back(tab->tabBarItem()->title());
    EXPECT_EQ(inMore, (std::vector<std::string>{"Albums", "Genres", "My Files"}));
    EXPECT_EQ(tabs->selectedViewController(), music->navigationControllerForTag(VQiTunesSourceViewController::kSongsTag));
    // The raw number is checked beside the constant because stored tab orders hold these numbers:
    // a new value for Songs would change what an order saved earlier means.
    EXPECT_EQ(tabs->selectedViewController()->tabBarItem()->tag(), 2);
    // The queue tab is the library's queue screen over the host's queue.
    EXPECT_EQ(music->navigationControllerForTag(VQiTunesSourceViewController::kQueueTag)->viewControllers().front(), music->queueViewController());
    EXPECT_FALSE(music->isAuthorizationViewShown());
    // Every start lists the songs unsorted, ascending.
    EXPECT_EQ(Defaults::standard().integerForKey("VQMediaItemsSortOption"), 4);
}

// Checks how the search is wired: one results controller is both the screen the display shows and
// the display's delegate, and it reaches My Music and the library through its own references.
TEST_F(VQiTunesSourceViewControllerTest, MyMusicSearchesTheMusicLibraryThroughItsOwnSearchDisplay)
{
    useIdiom(DeviceProfile::Idiom::phone);
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music && music->searchController());
    const Ref<VQMediaSearchDisplayViewController> display = music->searchController();
    const auto results = dynamicRefCast<VQMediaSearchViewController>(display->searchViewController());
    ASSERT_TRUE(results);
    // The delegate is compared with the results' own address, so a second controller of the same
    // type would fail here.
    EXPECT_EQ(display->delegate(), results.get());
    EXPECT_EQ(results->sourceViewController(), music);
    EXPECT_EQ(results->libraryViewController(), _library);
    // The lists of the tabs know their container, whose search they start.
    EXPECT_EQ(music->songsViewController()->sourceViewController(), music);
    EXPECT_EQ(music->artistsViewController()->sourceViewController(), music);
}

// Follows one search from press to Cancel. The list's own search bar moves into the results'
// title, the results stand in for the tab, and Cancel has to undo both and leave no text behind.
TEST_F(VQiTunesSourceViewControllerTest, OnAPhoneTheSongsSearchButtonPutsTheResultsInPlaceOfTheTabWithTheBarAndCancel)
{
    useIdiom(DeviceProfile::Idiom::phone);
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music);
    const Ref<VQMediaSongsViewController> songs = music->songsViewController();
    // Called by hand so that the songs bar is built with its search item before the button is
    // looked up.
    songs->viewWillAppear(false);
    const Ref<BarButtonItem> button = songs->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(button);
    // The library's theme draws it: a magnifier spoken "Search".
    const auto picture = dynamicRefCast<Button>(button->customView());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->accessibilityLabel(), "Search");
    // The press goes to the button inside the item, as a finger would reach it, and not to the bar
    // item around it.
    picture->sendActionsForControlEvents(ControlEvent::touchUpInside);

    const Ref<VQMediaSearchDisplayViewController> display = music->searchController();
    const Ref<VQMediaTabBarController> tabs = music->tabController();
    // While results stand in, the visible controller is the display and the selected one is still
    // Songs. Code that needs to know the tab must ask for the selected controller, not the visible
    // one.
    EXPECT_EQ(tabs->visibleViewController(), display);
    EXPECT_EQ(display->searchBar(), songs->searchBar());
    EXPECT_TRUE(songs->searchBar()->isFirstResponder());
    const Ref<ViewController> results = display->searchViewController();
    // It is the same search bar object, not a copy, so text typed above the results is also the
    // text of the songs list.
    EXPECT_EQ(results->navigationItem()->titleView(), songs->searchBar());
    ASSERT_TRUE(results->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(results->navigationItem()->rightBarButtonItem()->title(), "Cancel");

    songs->searchBar()->insertText("lo");
    // No run loop has turned since the typing: the term is taken over at once, even though the
    // results for it have yet to come.
    EXPECT_EQ(dynamicRefCast<VQMediaSearchViewController>(results)->currentSearchTerm(), "lo");
    // A true result means that the action found a receiver; a Cancel that nobody handles would
    // fail here before the checks on the tabs.
    EXPECT_TRUE(results->navigationItem()->rightBarButtonItem()->send(*results));
    EXPECT_EQ(tabs->visibleViewController(), tabs->selectedViewController());
    EXPECT_EQ(tabs->selectedViewController(), music->navigationControllerForTag(VQiTunesSourceViewController::kSongsTag));
    // Cancelled before its results came, the search leaves no text for the next bar.
    EXPECT_EQ(display->searchText(), std::optional<std::string>(""));
    // Appearing again is the moment at which a kept search text could return to the bar, so the
    // list is made to appear once more before its bar is read.
    songs->viewWillAppear(false);
    EXPECT_EQ(songs->searchBar()->text(), "");
}

// In a wide full-screen bar the search bar itself is the right item, ready without a press.
// Leaving full screen swaps it for a button and drops a search in progress; coming back brings the
// same search bar again.
TEST_F(VQiTunesSourceViewControllerTest, FullScreenOnAWideTabletTheSongsBarHoldsTheSearchBarItselfAndAModeChangeEndsTheSearch)
{
    const Ref<VQiTunesSourceViewController> music = showMusicFullScreenOnAWideTablet();
    ASSERT_TRUE(music);
    const Ref<VQMediaSongsViewController> songs = music->songsViewController();
    // Stops the test early if the width is not regular, since the expectations below hold only for
    // that size class.
    ASSERT_EQ(songs->horizontalSizeClass(), UserInterfaceSizeClass::regular);
    songs->viewWillAppear(false);
    const Ref<BarButtonItem> item = songs->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->customView(), songs->searchBar());
    EXPECT_EQ(songs->searchBar()->frame(), (Rect{0, 0, 240, 44}));
    EXPECT_EQ(music->searchController()->searchBar(), songs->searchBar());

    // A search standing in for the tab goes when the library leaves full screen.
    music->tabController()->setSubstituteViewControllerForCurrentTabBarItem(music->searchController(), false);
    EXPECT_EQ(music->tabController()->visibleViewController(), music->searchController());
    _library->setDisplayMode(0, false);
    EXPECT_EQ(music->tabController()->visibleViewController(), music->tabController()->selectedViewController());
    // The display has to learn the new mode as well, not only the tabs, because it shows its
    // results differently in the panel and in full screen.
    EXPECT_EQ(music->searchController()->displayMode(), 0);
    // In the panel the bar holds a Search button instead, and full screen the bar again.
    ASSERT_TRUE(songs->navigationItem()->rightBarButtonItem());
    const auto picture = dynamicRefCast<Button>(songs->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->accessibilityLabel(), "Search");
    _library->setDisplayMode(1, false);
    ASSERT_TRUE(songs->navigationItem()->rightBarButtonItem());
    // The bar is compared by identity: going through the panel and back must not leave the list
    // with a different search bar.
    EXPECT_EQ(songs->navigationItem()->rightBarButtonItem()->customView(), songs->searchBar());
}

// An open results popover is closed when My Music goes away and remembered in a flag, which the
// next appearance uses up. A popover the user closed sets no flag, so it must not come back.
TEST_F(VQiTunesSourceViewControllerTest, TheResultsPopoverClosesWhileMyMusicIsOffScreenAndOpensAgainWhenItReturns)
{
    const Ref<VQiTunesSourceViewController> music = showMusicFullScreenOnAWideTablet();
    ASSERT_TRUE(music);
    const Ref<VQMediaSongsViewController> songs = music->songsViewController();
    songs->viewWillAppear(false);
    const Ref<VQMediaSearchDisplayViewController> display = music->searchController();
    ASSERT_EQ(display->searchBar(), songs->searchBar());
    // In this mode typing opens a popover over the list. The bar takes focus first, as it would
    // from a touch, and the single letter is enough to open it.
    songs->searchBar()->becomeFirstResponder();
    songs->searchBar()->insertText("a");
    ASSERT_TRUE(display->isShownInPopover());

    // The hooks are called on My Music directly; its view stays in the window, so closing and
    // reopening come from the hooks alone.
    music->viewWillDisappear(false);
    EXPECT_FALSE(display->isShownInPopover());
    EXPECT_TRUE(music->showSearchPopoverOnNextDidAppear());
    music->viewDidAppear(false);
    EXPECT_TRUE(display->isShownInPopover());
    // Used up by the return. Left standing, the flag would reopen the popover on a later
    // appearance although nothing had been open.
    EXPECT_FALSE(music->showSearchPopoverOnNextDidAppear());

    // Closed by an emptied text, it stays closed after the next return.
    songs->searchBar()->deleteBackward();
    EXPECT_FALSE(display->isShownInPopover());
    music->viewWillDisappear(false);
    music->viewDidAppear(false);
    EXPECT_FALSE(display->isShownInPopover());
}

// Stored tags come first in their stored order, and the remaining tabs follow in the default
// order. With 9 and 0 stored, My Files and Playlists lead, Songs and Artists fill the four places
// before More, and Queue drops out of the bar.
TEST_F(VQiTunesSourceViewControllerTest, AStoredOrderPutsItsTabsFirstAndAddsTheOthers)
{
    useIdiom(DeviceProfile::Idiom::phone);
    struct Case {
        ValueArray stored;
        std::vector<std::string> bar;
    };
    // In the second case just one of the three numbers names a tab, so Genres leads and the
    // default order follows it. An empty order behaves like none at all.
    const Case cases[] = {
        {{Value(std::int64_t{9}), Value(std::int64_t{0})}, {"My Files", "Playlists", "Songs", "Artists", "More"}},
        // Unknown tags are skipped.
        {{Value(std::int64_t{7}), Value(std::int64_t{5}), Value(std::int64_t{42})}, {"Genres", "Playlists", "Songs", "Artists", "More"}},
        {{}, {"Playlists", "Songs", "Artists", "Queue", "More"}},
    };
    for (const Case& c : cases) {
        // Stored before showMusic(), because the order is read when the tabs are built; a later
        // change would not reach the bar read below.
        Defaults::standard().setObjectForKey(Value(c.stored), VQiTunesSourceViewController::kTabOrderKey);
        const Ref<VQiTunesSourceViewController> music = showMusic();
        EXPECT_EQ(barTitles(*music->tabController()), c.bar) << c.stored.size();
        // Whatever was stored, the count stays at seven: tabs left out of the order are added, and
        // numbers that match nothing add none.
        EXPECT_EQ(music->tabController()->viewControllers().size(), 7u);
    }
}

// Walks through the whole life of the permission screen: shown at once when the folder is missing,
// kept while it stays missing, faded out once it exists, and shown again as the same object when
// the folder goes.
TEST_F(VQiTunesSourceViewControllerTest, AMissingMusicFolderIsCoveredUntilItIsThereAndThenFadesAwayOnTheClock)
{
    useIdiom(DeviceProfile::Idiom::phone);
    // Installed before the screen is built, so that its repeated check and its fade wait on this
    // clock. Time then moves only when the test calls runFor(), and no real seconds are spent.
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    const std::string folder = _folder.pathOf("Later Music");
    useMusicFolder(folder);
    // A path that names nothing counts as denied. An empty path is a different state, not
    // determined, which the last test covers.
    EXPECT_EQ(MediaLibrary::authorizationStatus(), MediaLibrary::AuthorizationStatus::denied);
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music->isAuthorizationViewShown());
    // Over the tabs at once, without a fade.
    const Ref<View> cover = music->authorizationNavController()->view();
    EXPECT_EQ(cover->superview(), music->view());
    // The last subview is drawn on top, so this shows that the cover hides the tabs and is not
    // merely present in the view.
    EXPECT_EQ(music->view()->subviews().back(), cover);
    EXPECT_EQ(cover->alpha(), 1.0);
    EXPECT_EQ(cover->frame(), music->view()->bounds());

    const Ref<VQTiTunesLibraryAuthorizationViewController> screen = music->authorizationViewController();
    EXPECT_EQ(screen->navigationItem()->title(), "My Music");
    ASSERT_TRUE(screen->authorizationMessageLabel());
    // Only a piece of the message is looked for, so the rest of its wording can change without
    // touching this test.
    EXPECT_NE(screen->authorizationMessageLabel()->text().find("quib"), std::string::npos);
    EXPECT_EQ(screen->openSettingsButton()->currentTitle(), "Open Settings");
    // On a phone: Cancel and the source button on the left, nothing on the right.
    ASSERT_EQ(screen->navigationItem()->leftBarButtonItems().size(), 2u);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItems()[0]->action(), "cancel:");
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty());

    // Open Settings hands the desktop's file of the user's folders over.
    const char* const savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv() runs, since changing the environment may invalidate the pointer
    // getenv() returned. Afterwards the pointer only tells whether the variable was set.
    const std::string keptConfig = savedConfig ? savedConfig : "";
    ::setenv("XDG_CONFIG_HOME", _folder.makeFolder("config").c_str(), 1);
    // Written into the folder made on the line above. The returned path is what the button has to
    // hand over.
    const std::string userDirs = _folder.writeFile("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Later Music\"\n");
    std::vector<std::string> opened;
    const FileOpener::Launcher before = FileOpener::setLauncher([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    screen->openSettingsButton()->sendActionsForControlEvents(ControlEvent::touchUpInside);
    FileOpener::setLauncher(before);
    // A variable that was unset is unset again, not left empty, since programs can tell the two
    // apart.
    if (savedConfig) ::setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(opened, std::vector<std::string>{userDirs});

    // Still missing two seconds on: still covered.
    driver.runFor(std::chrono::milliseconds(2100));
    EXPECT_TRUE(music->isAuthorizationViewShown());
    _folder.makeFolder("Later Music");
    // The status is read from the disk at the moment of asking: it changes as soon as the folder
    // exists, with no new library set. The screen itself learns of it only at its next check.
    EXPECT_EQ(MediaLibrary::authorizationStatus(), MediaLibrary::AuthorizationStatus::authorized);
    driver.runFor(std::chrono::milliseconds(2000));
    // The flag is down as soon as the screen starts to leave. The cover's view may still be
    // fading, so its removal is checked only after more time has passed.
    EXPECT_FALSE(music->isAuthorizationViewShown());
    // Gives the fade its time, then lets whatever it queued at its end run, before the view's
    // place is checked.
    driver.runFor(std::chrono::milliseconds(500));
    driver.runUntilIdle();
    EXPECT_FALSE(cover->superview());
    EXPECT_EQ(music->tabController()->view()->alpha(), 1.0);
    // Shown again later, the same screen comes back.
    FileManager::remove(folder);
    // Called directly instead of waiting for a timer. The cover has to come back at once for a
    // folder that is gone again.
    music->checkPellucorAuthorization();
    EXPECT_TRUE(music->isAuthorizationViewShown());
    EXPECT_EQ(music->authorizationViewController(), screen);
}

// The permission screen has its own navigation stack, so its bar, title, ground and message must
// follow a change of look just as the tabs do. The colours are checked while the screen stays up,
// without building it anew.
TEST_F(VQiTunesSourceViewControllerTest, ThePermissionScreensBarGroundAndMessageWearTheLookAndANewLookRecoloursThem)
{
    useIdiom(DeviceProfile::Idiom::phone);
    useMusicFolder(_folder.pathOf("Nowhere"));
    // Setting a style changes both the stored setting and the shared theme, so both are kept here
    // and put back at the end.
    const Value styleBefore = Defaults::standard().objectForKey(VQPellucorViewController::kThemeStyleSetting);
    // Held by a reference of its own, so the old theme stays alive while others take its place in
    // the manager.
    const Ref<VQTTheme> themeBefore = VQPellucorThemeManager::sharedManager().theme();
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music->isAuthorizationViewShown());
    const Ref<VQTiTunesLibraryAuthorizationViewController> screen = music->authorizationViewController();
    const Ref<NavigationController> stack = music->authorizationNavController();
    // The library's own bar, in My Music's bar set, as the tabs' stacks have it.
    const auto bar = dynamicRefCast<VQMediaNavigationBar>(stack->navigationBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->themeStyleName(), Value(std::string("itunesNavigationBarStyles")));
    struct Case {
        std::int64_t style;
        std::uint32_t bar, line, ground, text;
    };
    // Expected colours go through Color as well, so both sides are rounded to whole channels
    // alike: 0.973 of 255 is about 248 on either side.
    const Case light{0, Color::rgb(0.973, 0.973, 0.973)->argb(), Color::rgb(0.859, 0.863, 0.875)->argb(), Color::white(1.0)->argb(),
                     Color::rgb(0.184, 0.196, 0.224)->argb()};
    const Case dark{1, Color::rgb(0.114, 0.122, 0.122)->argb(), Color::rgb(0.165, 0.173, 0.18)->argb(),
                    Color::rgb(0.043, 0.047, 0.051)->argb(), Color::white(1.0)->argb()};
    // Switched while the screen shows, back and forth.
    for (const Case& c : {dark, light, dark}) {
        SCOPED_TRACE(c.style);
        _library->setThemeStyle(c.style);
        ASSERT_TRUE(bar->backgroundColor() && bar->borderColor());
        EXPECT_EQ(bar->backgroundColor()->argb(), c.bar);
        EXPECT_EQ(bar->borderColor()->argb(), c.line);
        EXPECT_EQ(stack->titleLabel()->textColor()->argb(), c.text);
        EXPECT_EQ(screen->view()->backgroundColor()->argb(), c.ground);
        ASSERT_TRUE(screen->authorizationMessageLabel());
        EXPECT_EQ(screen->authorizationMessageLabel()->textColor()->argb(), c.text);
    }
    // A setting that was absent is removed again; writing the empty value back would leave a key
    // where there was none.
    if (styleBefore.isNoneOrNull()) Defaults::standard().removeObjectForKey(VQPellucorViewController::kThemeStyleSetting);
    else Defaults::standard().setObjectForKey(styleBefore, VQPellucorViewController::kThemeStyleSetting);
    VQPellucorThemeManager::sharedManager().setTheme(themeBefore);
}

// The seven tab stacks and the More list's own stack must all redraw on a change of look,
// including those that are not on screen at the time.
TEST_F(VQiTunesSourceViewControllerTest, EveryTabsBarAndTheMoreListsDrawTheirLineAndGroundInTheLookOnEachChange)
{
    useIdiom(DeviceProfile::Idiom::phone);
    const Value styleBefore = Defaults::standard().objectForKey(VQPellucorViewController::kThemeStyleSetting);
    const Ref<VQTTheme> themeBefore = VQPellucorThemeManager::sharedManager().theme();
    const Ref<VQiTunesSourceViewController> music = showMusic();
    std::vector<Ref<NavigationController>> stacks = music->tabNavigationControllers();
    // The More list's stack is not among the tabs' stacks, so it is added by hand: seven and one
    // make the eight checked next.
    stacks.push_back(music->tabController()->moreNavController());
    ASSERT_EQ(stacks.size(), 8u);
    struct Case {
        std::int64_t style;
        std::uint32_t line, bar;
    };
    for (const Case& c : {Case{1, Color::rgb(0.165, 0.173, 0.18)->argb(), Color::rgb(0.114, 0.122, 0.122)->argb()},
                          Case{0, Color::rgb(0.859, 0.863, 0.875)->argb(), Color::rgb(0.973, 0.973, 0.973)->argb()}}) {
        SCOPED_TRACE(c.style);
        _library->setThemeStyle(c.style);
        for (const Ref<NavigationController>& stack : stacks) {
            const auto bar = dynamicRefCast<VQMediaNavigationBar>(stack->navigationBar());
            ASSERT_TRUE(bar) << stack->tabBarItem()->title();
            EXPECT_EQ(bar->themeStyleName(), Value(std::string("itunesNavigationBarStyles")));
            ASSERT_TRUE(bar->borderColor() && bar->backgroundColor());
            // The tab's title goes into the failure message, as the loop would otherwise not say
            // which of the eight bars was wrong.
            EXPECT_EQ(bar->borderColor()->argb(), c.line) << stack->tabBarItem()->title();
            EXPECT_EQ(bar->backgroundColor()->argb(), c.bar) << stack->tabBarItem()->title();
        }
    }
    if (styleBefore.isNoneOrNull()) Defaults::standard().removeObjectForKey(VQPellucorViewController::kThemeStyleSetting);
    else Defaults::standard().setObjectForKey(styleBefore, VQPellucorViewController::kThemeStyleSetting);
    VQPellucorThemeManager::sharedManager().setTheme(themeBefore);
}

// A tablet's panel offers no Cancel on the permission screen, which leaves the source button alone
// at the left. Going full screen while the screen is up has to add Cancel in front of it.
TEST_F(VQiTunesSourceViewControllerTest, OnATabletInThePanelThePermissionScreenOffersOnlyTheSourceButton)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    useMusicFolder(_folder.pathOf("Nowhere"));
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music->isAuthorizationViewShown());
    const Ref<VQTiTunesLibraryAuthorizationViewController> screen = music->authorizationViewController();
    ASSERT_EQ(screen->navigationItem()->leftBarButtonItems().size(), 1u);
    // A custom view marks the source button; Cancel is known by its action instead.
    EXPECT_TRUE(screen->navigationItem()->leftBarButtonItems()[0]->customView());
    // Full screen: Cancel too, on every device.
    _library->setDisplayMode(1);
    // The screen keeps the mode it was last given, which shows that the change reached it and not
    // only the library around it.
    EXPECT_EQ(screen->shownDisplayMode(), 1);
    ASSERT_EQ(screen->navigationItem()->leftBarButtonItems().size(), 2u);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItems()[0]->action(), "cancel:");
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty());
}

// A table of what the songs bar holds. The theme switch is the one that moves: on a phone it
// stands at the right until the preview mode takes that place, then goes to the left; on a tablet
// it stands at the left in a regular width and at the right in a narrow one.
TEST_F(VQiTunesSourceViewControllerTest, TheSongsBarHoldsCancelAndTheLibrarysSwitchesByDeviceModeWidthAndSettings)
{
    struct Case {
        const char* name;
        DeviceProfile::Idiom idiom;
        Size window;
        std::int32_t displayMode;
        bool severalSources;
        bool precue;
        // Titles in the order the bar lists them, read through itemTitles(). An empty string
        // stands for the search bar itself, not for a missing item.
        std::vector<std::string> left, right;
        // Two sources unless a case says otherwise. The last case gives one, which must hide the
        // source switch even with its setting on.
        std::vector<std::int32_t> sources = {1, 4};
    };
    const auto phone = DeviceProfile::Idiom::phone;
    const auto tablet = DeviceProfile::Idiom::tablet;
    for (const Case& c : {
             Case{"PhonePopover", phone, {320, 568}, 0, false, false, {"Cancel"}, {"Search", "Theme"}},
             // The preview mode at the right leaves the theme no room there.
             Case{"PhonePopoverBothSettings", phone, {320, 568}, 0, true, true, {"Cancel", "Choose Library", "Theme"}, {"Search", "Preview mode"}},
             Case{"PhoneFullScreen", phone, {320, 568}, 1, true, false, {"Cancel", "Choose Library"}, {"Search", "Theme"}},
             // No Cancel in a tablet's popover; the display mode in every width there.
             // A regular width offers the two layouts.
             Case{"TabletPopover", tablet, {768, 1024}, 0, false, false, {"Full Screen", "Theme"}, {"Search", "Collection layout", "List layout"}},
             Case{"TabletNarrowPopover", tablet, {320, 1024}, 0, false, false, {"Full Screen"}, {"Search", "Theme"}},
             // Full screen in a regular width the search bar itself stands in the bar (it has no label).
             Case{"TabletFullScreen", tablet, {768, 1024}, 1, true, true, {"Cancel", "Choose Library", "Exit Full Screen", "Theme"},
                  {"", "Collection layout", "List layout", "Preview mode"}},
             Case{"TabletNarrowFullScreen", tablet, {320, 1024}, 1, false, false, {"Cancel"}, {"Search", "Theme"}},
             // One active source: no switch, whatever the setting.
             Case{"TabletOneSource", tablet, {768, 1024}, 0, true, false, {"Full Screen", "Theme"}, {"Search", "Collection layout", "List layout"}, {1}},
         }) {
        SCOPED_TRACE(c.name);
        useIdiom(c.idiom);
        // Both switches are written in every round, true or false, so no case inherits the
        // settings of the one before it.
        Defaults::standard().setBoolForKey(c.severalSources, VQPellucorViewController::kMultipleSourcesEnabledKey);
        Defaults::standard().setBoolForKey(c.precue, VQPellucorViewController::kPreCueingEnabledKey);
        const Ref<VQiTunesSourceViewController> music = showMusic(c.window, c.sources);
        ASSERT_TRUE(music);
        // The mode is changed after the library is on screen, as a user would do it; the layout
        // after it settles the width before the bar is read.
        _library->setDisplayMode(c.displayMode);
        _window->layoutIfNeeded();
        const Ref<VQMediaSongsViewController> songs = music->songsViewController();
        ASSERT_TRUE(songs->isViewLoaded());
        // Built while the library was still out of the window: built again for its width.
        songs->updateNavigationButtons();
        EXPECT_EQ(itemTitles(songs->navigationItem()->leftBarButtonItems()), c.left);
        EXPECT_EQ(itemTitles(songs->navigationItem()->rightBarButtonItems()), c.right);
        // Cancel and the switches of the library's look go up the responder chain.
        for (const Ref<BarButtonItem>& item : songs->navigationItem()->leftBarButtonItems()) {
            EXPECT_EQ(item->target(), nullptr);
            // An item without a custom view can only be Cancel here, since the library's other
            // switches are drawn as pictures.
            if (!item->customView()) { EXPECT_EQ(item->action(), "cancel:"); }
        }
    }
}

// The stored layout counts only where there is room for a choice: a regular width, or a phone on
// its side. Elsewhere rows are shown and the buttons are missing, so PhoneUpright stores 1 and
// still shows 0.
TEST_F(VQiTunesSourceViewControllerTest, TheSongsLayoutButtonsStandInARegularWidthOrOnASmallScreenOnItsSideWithTheShownOneLit)
{
    struct Case {
        const char* name;
        DeviceProfile::Idiom idiom;
        Size window;
        // Layout numbers: 1 is the collection, 0 the list. The stored value is the user's wish;
        // the shown one below is what the width allows.
        std::int64_t stored;
        std::vector<std::string> right;
        std::int64_t shown;
    };
    const auto phone = DeviceProfile::Idiom::phone;
    const auto tablet = DeviceProfile::Idiom::tablet;
    for (const Case& c : {
             // Upright a small screen has room for rows only, and no layout buttons.
             Case{"PhoneUpright", phone, {320, 568}, 1, {"Search", "Theme"}, 0},
             // On its side the stored layout holds and the buttons come.
             Case{"PhoneOnItsSide", phone, {568, 320}, 1, {"Search", "Theme", "Collection layout", "List layout"}, 1},
             Case{"TabletGrid", tablet, {768, 1024}, 1, {"Search", "Collection layout", "List layout"}, 1},
             Case{"TabletRows", tablet, {768, 1024}, 0, {"Search", "Collection layout", "List layout"}, 0},
             Case{"TabletNarrow", tablet, {320, 1024}, 1, {"Search", "Theme"}, 0},
         }) {
        SCOPED_TRACE(c.name);
        useIdiom(c.idiom);
        // Stored before My Music is built, so the list starts with it and needs no press of a
        // button.
        Defaults::standard().setIntegerForKey(c.stored, "itunesMediaContentLayout");
        const Ref<VQiTunesSourceViewController> music = showMusic(c.window);
        ASSERT_TRUE(music);
        const Ref<VQMediaSongsViewController> songs = music->songsViewController();
        ASSERT_TRUE(songs->isViewLoaded());
        _window->layoutIfNeeded();
        EXPECT_EQ(songs->contentLayout(), c.shown);
        songs->updateNavigationButtons();
        EXPECT_EQ(itemTitles(songs->navigationItem()->rightBarButtonItems()), c.right);
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        ASSERT_TRUE(theme);
        for (const Ref<BarButtonItem>& item : songs->navigationItem()->rightBarButtonItems()) {
            const auto button = dynamicRefCast<Button>(item->customView());
            // Skips the search, whether a button or the bar itself, and the theme switch; the cast
            // is null for anything that is not a button.
            if (!button || (button->accessibilityLabel() != "Collection layout" && button->accessibilityLabel() != "List layout")) continue;
            // The button's tag carries the layout it stands for, which is how it is matched with
            // the one shown.
            const std::int64_t layout = button->accessibilityLabel() == "Collection layout" ? 1 : 0;
            EXPECT_EQ(button->tag(), layout);
            // The button of the shown layout is drawn in the blue tint and the other in the
            // inactive one. With layout 1 shown, Collection layout is blue and List layout is not.
            EXPECT_TRUE(qbtest::pictureIsIn(*button, *(layout == c.shown ? theme->blueTintColor() : theme->inactiveTintColor())))
                << button->accessibilityLabel();
        }
    }
}

// One press must do three things: store the layout, put the other view in place, and redraw both
// buttons so that the lit one matches.
TEST_F(VQiTunesSourceViewControllerTest, TheSongsListLayoutButtonsSwitchTheListAndLightTheOtherButton)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    const Ref<VQMediaSongsViewController> songs = showMusic({1024, 768})->songsViewController();
    _window->layoutIfNeeded();
    ASSERT_EQ(songs->contentLayout(), 1);   // the registered layout
    // Looks the button up afresh on each call, because a press rebuilds the bar and a button kept
    // from before would no longer be in it. Gives null when no item has the label.
    const auto button = [&](const std::string& label) -> Ref<Button> {
        for (const Ref<BarButtonItem>& item : songs->navigationItem()->rightBarButtonItems())
            if (item->customView() && item->customView()->accessibilityLabel() == label) return dynamicRefCast<Button>(item->customView());
        return nullptr;
    };
    ASSERT_TRUE(button("List layout"));
    button("List layout")->sendActionsForControlEvents(ControlEvent::touchUpInside);
    EXPECT_EQ(Defaults::standard().integerForKey("itunesMediaContentLayout"), 0);
    EXPECT_EQ(songs->contentLayout(), 0);
    // The view in use is the one that hangs in the list's own view, so its superview tells which
    // layout is really on screen and not just stored.
    EXPECT_EQ(songs->tableView()->superview(), songs->view());
    // The bar is drawn anew: the rows' button lit now, the grid's quiet.
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    ASSERT_TRUE(button("List layout") && button("Collection layout"));
    EXPECT_TRUE(qbtest::pictureIsIn(*button("List layout"), *theme->blueTintColor()));
    EXPECT_TRUE(qbtest::pictureIsIn(*button("Collection layout"), *theme->inactiveTintColor()));
    button("Collection layout")->sendActionsForControlEvents(ControlEvent::touchUpInside);
    EXPECT_EQ(songs->contentLayout(), 1);
    EXPECT_EQ(songs->collectionView()->superview(), songs->view());
}

// First the bar follows the display mode both ways without a rebuild by hand. Then, on a phone,
// the same kind of list is compared in two places: under More its bar leaves the library's items
// out, in the tab bar it has them.
TEST_F(VQiTunesSourceViewControllerTest, TheBarFollowsTheDisplayModeAndTheMoreListsScreensShowNoneOfTheLibrarysItems)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);
    const Ref<VQiTunesSourceViewController> music = showMusic({768, 1024});
    const Ref<VQMediaSongsViewController> songs = music->songsViewController();
    EXPECT_EQ(itemTitles(songs->navigationItem()->leftBarButtonItems()), (std::vector<std::string>{"Choose Library", "Full Screen", "Theme"}));
    // Full screen and back: Cancel comes and goes, the switch's picture turns.
    _library->setDisplayMode(1);
    EXPECT_EQ(itemTitles(songs->navigationItem()->leftBarButtonItems()),
              (std::vector<std::string>{"Cancel", "Choose Library", "Exit Full Screen", "Theme"}));
    _library->setDisplayMode(0);
    EXPECT_EQ(itemTitles(songs->navigationItem()->leftBarButtonItems()), (std::vector<std::string>{"Choose Library", "Full Screen", "Theme"}));

    // On a phone Albums lies in the More list: reached there, its bar has none of the
    // library's items (the More list's back button leads), only the search.
    useIdiom(DeviceProfile::Idiom::phone);
    // A new library and window take the fixture's place here, and the tablet's screens above are
    // not used again.
    const Ref<VQiTunesSourceViewController> narrow = showMusic();
    const Ref<VQMediaTabBarController> tabs = narrow->tabController();
    Ref<ViewController> albumsTab;
    // Searched by tag in the More list, so the assertion after the loop also proves that Albums
    // really lies there and not in the bar.
    for (const Ref<ViewController>& tab : tabs->moreViewController()->viewControllers())
        if (tab->tabBarItem()->tag() == VQiTunesSourceViewController::kAlbumsTag) albumsTab = tab;
    ASSERT_TRUE(albumsTab);
    tabs->setSelectedViewController(albumsTab);
    _window->layoutIfNeeded();
    const Ref<VQMediaAlbumsViewController> albums = narrow->albumsViewController();
    ASSERT_TRUE(albums->isViewLoaded());
    // Checked before the bar is read, because this is the condition that drops the library's
    // items.
    ASSERT_TRUE(albums->isInTabBarMoreViewController());
    albums->updateNavigationButtons();
    EXPECT_TRUE(albums->navigationItem()->leftBarButtonItems().empty());
    EXPECT_EQ(itemTitles(albums->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"Search"}));
    // In the tab bar, Artists has them, the theme at the right of the narrow bar.
    tabs->setSelectedViewController(narrow->navigationControllerForTag(VQiTunesSourceViewController::kArtistsTag));
    _window->layoutIfNeeded();
    const Ref<VQMediaArtistsViewController> artists = narrow->artistsViewController();
    ASSERT_TRUE(artists->view()->window());
    artists->updateNavigationButtons();
    // The setting for several sources is still on from the start of the test, which is why the
    // source switch shows here as well.
    EXPECT_EQ(itemTitles(artists->navigationItem()->leftBarButtonItems()), (std::vector<std::string>{"Cancel", "Choose Library"}));
    EXPECT_EQ(itemTitles(artists->navigationItem()->rightBarButtonItems()), (std::vector<std::string>{"Search", "Theme"}));
}

// The same rules seen on the Artists tab. At 768 points the preview mode is the last item at the
// right and the theme stands at the left; at 320 the preview mode is left out, although its
// setting is on, and the theme takes the right.
TEST_F(VQiTunesSourceViewControllerTest, TheCollectionsBarShowsThePreviewModeOnlyInARegularWidthBeforeTheTheme)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kPreCueingEnabledKey);
    struct Case {
        Size window;
        std::int32_t displayMode;
        std::vector<std::string> left, right;
    };
    // A regular width offers the songs pane's two layouts before the preview mode.
    for (const Case& c : {Case{{768, 1024}, 0, {"Full Screen", "Theme"}, {"Search", "Collection layout", "List layout", "Preview mode"}},
                          Case{{768, 1024}, 1, {"Cancel", "Exit Full Screen", "Theme"},
                               {"", "Collection layout", "List layout", "Preview mode"}},   // the search bar itself
                          Case{{320, 1024}, 0, {"Full Screen"}, {"Search", "Theme"}}}) {
        SCOPED_TRACE(c.window.width);
        SCOPED_TRACE(c.displayMode);
        const Ref<VQiTunesSourceViewController> music = showMusic(c.window);
        _library->setDisplayMode(c.displayMode);
        // Artists is not the tab shown at first. Selecting it brings its view into the window,
        // without which the bar could not be built for the right width.
        music->tabController()->setSelectedViewController(music->navigationControllerForTag(VQiTunesSourceViewController::kArtistsTag));
        _window->layoutIfNeeded();
        const Ref<VQMediaArtistsViewController> artists = music->artistsViewController();
        ASSERT_TRUE(artists->view()->window());
        artists->updateNavigationButtons();
        EXPECT_EQ(itemTitles(artists->navigationItem()->leftBarButtonItems()), c.left);
        EXPECT_EQ(itemTitles(artists->navigationItem()->rightBarButtonItems()), c.right);
    }
}

// A songs list opened inside a stack has a back button, so its left side stays free of library
// items. The preview mode shows in the panel at 768 points, goes in full screen at that width, and
// is back in full screen at 320.
TEST_F(VQiTunesSourceViewControllerTest, ASongsListInsideAStackShowsOnlyThePreviewModeInAPopoverOrANarrowWidth)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kPreCueingEnabledKey);
    struct Case {
        double width;
        std::int32_t displayMode;
        std::vector<std::string> right;
        // Upright unless a case says otherwise; 320 here with a width of 568 makes the small
        // screen lie on its side.
        double height = 1024;
    };
    for (const Case& c : {Case{768, 0, {"Preview mode"}}, Case{768, 1, {}}, Case{320, 1, {"Preview mode"}},
                          // A small screen on its side: the two layouts too.
                          Case{568, 0, {"Preview mode", "Collection layout", "List layout"}, 320}}) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.displayMode);
        showMusic({c.width, c.height});
        _library->setDisplayMode(c.displayMode);
        const auto songs = make<VQMediaItemsViewController>();
        // The list is made by the test and not by My Music, so it has to be told its library; the
        // fixture keeps that library alive for as long as the list is used.
        songs->setLibraryViewController(_library.get());
        // Sized to the window and added to it before the bar is built, because the items depend on
        // the width the list finds.
        songs->view()->setFrame(_window->bounds());
        _window->addSubview(songs->view());
        songs->updateNavigationButtons();
        // The stack's back button leads: nothing of the library's at the left.
        EXPECT_TRUE(songs->navigationItem()->leftBarButtonItems().empty());
        EXPECT_EQ(itemTitles(songs->navigationItem()->rightBarButtonItems()), c.right);
        // Taken out before the next round, as the list made here is no part of the library and
        // TearDown would not remove it.
        songs->view()->removeFromSuperview();
    }
}

// A new theme replaces the button instead of tinting the old one, so the test looks it up again
// after the change and presses the new one, which must still start the search.
TEST_F(VQiTunesSourceViewControllerTest, WithAThemeTheSearchIsAMagnifierDrawnAnewForANewThemeAndItsPressOpensTheResults)
{
    // Resets the theme in a destructor because a failed ASSERT returns from the test at once and
    // would jump over a line at the end.
    struct ThemeReset {
        ~ThemeReset() { VQPellucorThemeManager::sharedManager().setTheme(nullptr); }
    } reset;
    // Set before My Music is built, so the first magnifier is drawn by a known theme whatever the
    // manager held before.
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    useIdiom(DeviceProfile::Idiom::phone);
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music);
    const Ref<VQMediaSongsViewController> songs = music->songsViewController();
    songs->viewWillAppear(false);
    const Ref<BarButtonItem> item = songs->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    const auto picture = dynamicRefCast<Button>(item->customView());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->accessibilityLabel(), "Search");
    ASSERT_TRUE(picture->imageForState(ControlState::normal));
    EXPECT_TRUE(picture->normalTitle().empty());
    // The dark look draws the bar anew, the magnifier with it, and the typed text in its colour.
    songs->searchBar()->setText("Glow");
    const auto dark = make<VQPellucorIOS7DarkTheme>();
    VQPellucorThemeManager::sharedManager().setTheme(dark);
    ASSERT_TRUE(songs->searchBar()->textLabel()->textColor());
    EXPECT_TRUE(songs->searchBar()->textLabel()->textColor()->isEqual(*dark->primaryTextColor()));
    const Ref<BarButtonItem> redrawn = songs->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(redrawn);
    const auto darkPicture = dynamicRefCast<Button>(redrawn->customView());
    ASSERT_TRUE(darkPicture);
    // Two different objects: anything that kept the first button would now hold one that is no
    // longer in the bar.
    EXPECT_NE(darkPicture, picture);
    EXPECT_EQ(darkPicture->accessibilityLabel(), "Search");
    // Its press starts the search: the results stand in place of the tab.
    darkPicture->sendActionsForControlEvents(ControlEvent::touchUpInside);
    EXPECT_EQ(music->tabController()->visibleViewController(), music->searchController());
    EXPECT_EQ(music->searchController()->searchBar(), songs->searchBar());
}

// Each list has a search bar of its own, and building a list's bar could hand that one to the
// shared search. Only the shown tab may do so; otherwise typing in the songs bar would no longer
// reach the search.
TEST_F(VQiTunesSourceViewControllerTest, FullScreenTheShownTabsSearchBarKeepsTheSearchWhenEveryTabsBarIsDrawnAnewForANewTheme)
{
    struct ThemeReset {
        ~ThemeReset() { VQPellucorThemeManager::sharedManager().setTheme(nullptr); }
    } reset;
    const Ref<VQiTunesSourceViewController> music = showMusicFullScreenOnAWideTablet();
    ASSERT_TRUE(music);
    const Ref<VQMediaSongsViewController> songs = music->songsViewController();
    music->tabController()->setSelectedViewController(music->navigationControllerForTag(VQiTunesSourceViewController::kSongsTag));
    _window->layoutIfNeeded();
    songs->viewWillAppear(false);
    // The starting point for the checks below: the search belongs to the shown tab before any
    // other list draws its bar.
    ASSERT_EQ(music->searchController()->searchBar(), songs->searchBar());
    // The other tabs' lists draw their bars too, each with a search bar of its own.
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7DarkTheme>());
    EXPECT_EQ(music->searchController()->searchBar(), songs->searchBar());
    const Ref<VQMediaArtistsViewController> artists = music->artistsViewController();
    (void)artists->view();
    // Artists is loaded but not selected, so building its bar must leave the search with the songs
    // list.
    artists->updateNavigationButtons();
    EXPECT_EQ(music->searchController()->searchBar(), songs->searchBar());
}

// The styles follow the width and not the mode, whatever their names suggest: a tablet at 768
// points in the panel takes the wide set, while one at 320 in full screen takes the plain one.
TEST_F(VQiTunesSourceViewControllerTest, TheSearchResultsTakeTheFullScreenSearchStylesOnlyInAWideTabletsRegularWidth)
{
    struct Case {
        const char* name;
        DeviceProfile::Idiom idiom;
        Size window;
        std::int32_t displayMode;
        bool wide;
    };
    for (const Case& c : {Case{"WideTabletFullScreen", DeviceProfile::Idiom::tablet, {1024, 768}, 1, true},
                          Case{"WideTabletPanel", DeviceProfile::Idiom::tablet, {768, 1024}, 0, true},
                          Case{"NarrowTablet", DeviceProfile::Idiom::tablet, {320, 1024}, 1, false},
                          Case{"Phone", DeviceProfile::Idiom::phone, {320, 568}, 0, false}}) {
        SCOPED_TRACE(c.name);
        useIdiom(c.idiom);
        const Ref<VQiTunesSourceViewController> music = showMusic(c.window);
        _library->setDisplayMode(c.displayMode);
        const auto search = dynamicRefCast<VQMediaSearchViewController>(music->searchController()->searchViewController());
        ASSERT_TRUE(search);
        EXPECT_EQ(search->isInPopover(), c.wide);
        // Style names are made from a common beginning and the part's own ending, for example
        // itunesSearchFullScreen with TableViewStyles, so one word switches table, cell, details
        // and header together.
        const std::string look = c.wide ? "itunesSearchFullScreen" : "itunes";
        search->viewWillAppear(false);
        const auto table = dynamicRefCast<VQMediaTableView>(search->tableView());
        ASSERT_TRUE(table);
        EXPECT_EQ(table->themeStyleName(), Value(look + "TableViewStyles"));

        // A song made from its tags alone; no file is written at its path, and the cell's styles
        // do not need one.
        MusicLibraryRecord record;
        record.persistentID = MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "Glow");
        record.relativePath = "Glow.mp3";
        record.tags.title = "Glow";
        record.tags.artist = "Bea";
        // Results are handed in directly, so no index and no search have to run before there is a
        // row to look at.
        search->updateWithSongs({make<MediaItem>(record, _folder.pathOf("Glow.mp3"))}, "title");
        const auto cell = dynamicRefCast<VQMediaItemCell>(search->cellForRowAtIndexPath(*table, {0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->themeStyleName(), Value(look + "TableCellViewStyles"));
        EXPECT_EQ(cell->detailsView()->themeStyleName(), Value(look + "TableCellDetailsViewStyles"));
        const auto header = dynamicRefCast<VQMediaSectionHeader>(search->viewForHeaderInSection(*table, 0));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->label()->text(), "Songs");
        EXPECT_EQ(header->themeStyleName(), Value(look + "TableSectionHeaderViewStyles"));
        // The one song fills section 0, which gets a header of 27 points. Section 1 is empty and
        // gets a height of zero, so no heading stands over nothing.
        EXPECT_EQ(search->heightForHeaderInSection(*table, 0), std::optional<double>(27.0));
        EXPECT_EQ(search->heightForHeaderInSection(*table, 1), std::optional<double>(0.0));
    }
}

// The results' bar wears one of two style sets, chosen by width as for the rows. A change of look
// recolours the bar but must not swap the set: a wide tablet expects the pale line in all three
// steps, a narrow one dark, pale, dark.
TEST_F(VQiTunesSourceViewControllerTest, TheSearchResultsBarWearsTheSearchsBarSetOfTheirLookAndANewLookRecoloursIt)
{
    const Value styleBefore = Defaults::standard().objectForKey(VQPellucorViewController::kThemeStyleSetting);
    const Ref<VQTTheme> themeBefore = VQPellucorThemeManager::sharedManager().theme();
    const std::uint32_t paleLine = Color::rgb(0.859, 0.863, 0.875)->argb();
    const std::uint32_t darkLine = Color::rgb(0.165, 0.173, 0.18)->argb();
    struct Case {
        const char* name;
        DeviceProfile::Idiom idiom;
        Size window;
        std::int32_t displayMode;
        const char* barSet;
        std::uint32_t darkLookLine;   // the wide panel keeps its pale bar in the dark look
    };
    for (const Case& c : {Case{"WideTabletFullScreen", DeviceProfile::Idiom::tablet, {1024, 768}, 1, "itunesSearchFullScreenNavigationBarStyles", paleLine},
                          Case{"WideTabletPanel", DeviceProfile::Idiom::tablet, {768, 1024}, 0, "itunesSearchFullScreenNavigationBarStyles", paleLine},
                          Case{"NarrowTablet", DeviceProfile::Idiom::tablet, {320, 1024}, 1, "itunesNavigationBarStyles", darkLine},
                          Case{"Phone", DeviceProfile::Idiom::phone, {320, 568}, 0, "itunesNavigationBarStyles", darkLine}}) {
        SCOPED_TRACE(c.name);
        useIdiom(c.idiom);
        const Ref<VQiTunesSourceViewController> music = showMusic(c.window);
        _library->setDisplayMode(c.displayMode);
        (void)music->searchController()->view();
        const Ref<platform::ViewController> search = music->searchController()->searchViewController();
        // The results sit in a stack of their own, and it is that stack's bar which is checked,
        // not the bar of the tab below.
        ASSERT_TRUE(search && search->navigationController());
        search->viewWillAppear(false);
        const auto bar = dynamicRefCast<VQMediaNavigationBar>(search->navigationController()->navigationBar());
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->themeStyleName(), Value(std::string(c.barSet)));
        for (const auto& [style, line] : {std::pair<std::int64_t, std::uint32_t>{1, c.darkLookLine}, {0, paleLine}, {1, c.darkLookLine}}) {
            SCOPED_TRACE(style);
            _library->setThemeStyle(style);
            // Asked again after each change, since a bar that fell back to the tabs' set would
            // still have the right line in the light look.
            EXPECT_EQ(bar->themeStyleName(), Value(std::string(c.barSet)));
            ASSERT_TRUE(bar->borderColor());
            EXPECT_EQ(bar->borderColor()->argb(), line);
        }
    }
    if (styleBefore.isNoneOrNull()) Defaults::standard().removeObjectForKey(VQPellucorViewController::kThemeStyleSetting);
    else Defaults::standard().setObjectForKey(styleBefore, VQPellucorViewController::kThemeStyleSetting);
    VQPellucorThemeManager::sharedManager().setTheme(themeBefore);
}

/// A picture of the permission screen over My Music on a phone, for the eye, when QUIB_SHOTS
/// names a folder.
TEST_F(VQiTunesSourceViewControllerTest, PictureOfThePermissionScreen)
{
    const char* folder = std::getenv("QUIB_SHOTS");
    // Skipped before anything is built, so a normal run writes no picture. TearDown then finds no
    // library, which it allows for.
    if (!folder) GTEST_SKIP() << "QUIB_SHOTS names no folder";
    std::filesystem::create_directories(folder);
    useIdiom(DeviceProfile::Idiom::phone);
    useMusicFolder(_folder.pathOf("Nowhere"));
    const Ref<VQiTunesSourceViewController> music = showMusic();
    ASSERT_TRUE(music->isAuthorizationViewShown());
    _window->layoutIfNeeded();
    // Layout comes first, then one frame is drawn, and the snapshot after it takes what that frame
    // left.
    _window->drawFrame();
    const Data png = _window->snapshot()->pngData();
    // Opened as binary so that no byte of the picture is changed as a line ending on platforms
    // that do so.
    std::ofstream(std::string(folder) + "/my-music-permission.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.bytes()), static_cast<std::streamsize>(png.length()));
}

// Three states of the music folder are told apart across these tests: no path at all is not
// determined, a path without a folder is denied, an existing folder is authorized. This test
// stands outside the fixture and so clears the default library itself.
TEST(MediaLibraryAuthorizationTest, NoMusicFolderIsNotDetermined)
{
    qbtest::TemporaryFolder folder;
    MediaLibrary::setDefaultMediaLibrary(make<MediaLibrary>(MediaLibrary::Configuration{"", folder.makeFolder("Documents"), folder.pathOf("i.sqlite")}));
    EXPECT_EQ(MediaLibrary::authorizationStatus(), MediaLibrary::AuthorizationStatus::notDetermined);
    // A file where the folder should be is no folder.
    folder.writeFile("Music", "not a folder");
    MediaLibrary::setDefaultMediaLibrary(make<MediaLibrary>(MediaLibrary::Configuration{folder.pathOf("Music"), folder.pathOf("Documents"), folder.pathOf("i.sqlite")}));
    EXPECT_EQ(MediaLibrary::authorizationStatus(), MediaLibrary::AuthorizationStatus::denied);
    MediaLibrary::setDefaultMediaLibrary(nullptr);
}

}  // namespace
