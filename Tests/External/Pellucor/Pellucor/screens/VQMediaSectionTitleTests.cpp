// The lists' title in the navigation bar: the screen's title with, under it, the line the host
// answers (the time the other deck has left), asked again every half second on a phone or a
// full-screen tablet; and the artists and albums lists choosing the artist or album asked for.
#include "Pellucor/screens/VQMediaAlbumsViewController.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQDocumentsViewController.h"
#include "Pellucor/screens/VQMediaGenresViewController.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQMediaStateStore.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySessionViewController.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"
#include "Support/IndexedMediaLibrary.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <functional>

namespace sectiontitletests {

using namespace platform;
using namespace std::chrono_literals;

/// A host whose line under the titles the test sets; empty for none.
struct Host : VQPellucorViewControllerDelegate {
    // Read again at each question, so a test can change the answer while the screen is showing.
    std::string line;
    // Showing a screen may already ask, so tests note this count first and compare the difference.
    int asked = 0;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value&, std::uint64_t, const ValueArray&, const Value&,
                                                   std::int32_t) override
    {
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
    std::string remainingTimeToDisplay(VQPellucorViewController&) override
    {
        ++asked;
        return line;
    }
};

/// A library screen that notes the artists and albums it is asked to show.
class RecordingLibrary : public VQPellucorViewController {
public:
    using VQPellucorViewController::VQPellucorViewController;
    // Only notes the request and does not call the base class, so no list is opened and a test can
    // see exactly what was handed on.
    void showArtist(const Ref<Object>& artist) override { artists.push_back(artist); }
    void showAlbum(const Ref<Object>& album) override { albums.push_back(album); }
    std::vector<Ref<Object>> artists;
    std::vector<Ref<Object>> albums;
};

// Fixture that shows a list screen in a navigation stack, wired to a recording library screen and
// a host. It changes two things that outlive a test, the current device profile and the stored
// screen states, and its destructor puts both in order.
class SectionTitleTest : public qbtest::GuiApplicationSuite {
public:
    SectionTitleTest() : _device(DeviceProfile::current()) { libraryScreen->setDelegate(&host); }
    ~SectionTitleTest() override
    {
        // The profile is global, so a phone or tablet set here would otherwise carry over into the
        // next test.
        DeviceProfile::setCurrent(_device);
        // An empty archive replaces what a shown screen may have stored under its key, so that a
        // later test does not open with the selection left by this one.
        for (const std::string& key : keptStates) VQMediaStateStore::store(key, "test", StateArchive(), false);
    }
    void useIdiom(DeviceProfile::Idiom idiom)
    {
        // Starts from the saved profile and not from the current one, so calls do not add up: only
        // the idiom ever differs from the real device.
        DeviceProfile profile = _device;
        profile.idiom = idiom;
        DeviceProfile::setCurrent(profile);
    }
    /// `screen` at the root of a navigation stack that fills a window `width` wide.
    template <class Screen>
    Ref<Screen> show(double width)
    {
        return present(make<Screen>(music.library()), width);
    }
    /// `screen`, made already, shown as `show` shows a list.
    template <class Screen>
    Ref<Screen> present(Ref<Screen> screen, double width)
    {
        // Must come before the screen appears, because the info line is fetched through the
        // library screen as the list comes up, and the tests read it as soon as this method
        // returns.
        screen->setLibraryViewController(libraryScreen.get());
        // The key is made from the class name and the title as they stand now. Showing the same
        // list for several cases notes the same key again, which only repeats the clearing.
        keptStates.push_back(VQMediaStateStore::derivedKey(screen->classInfo().name(), screen->navigationItem()->title()));
        // Replaces the window and, on the next line, the stack of an earlier call, so a loop over
        // cases has one screen in a window at a time.
        window = make<Window>(Rect{0, 0, width, 700});
        navigation = make<NavigationController>(screen);
        navigation->view()->setFrame(window->bounds());
        // The two transition calls enclose adding the view, so the screen is told that it will
        // appear before it is in the window and that it has appeared afterwards. The info line's
        // timer depends on the screen being told.
        navigation->beginAppearanceTransition(true, false);
        window->addSubview(navigation->view());
        navigation->endAppearanceTransition();
        window->drawFrame();
        return screen;
    }
    bool loaded(VQMediaDataSource& source)
    {
        // Loading finishes through the main loop, so the loop has to be run until the source
        // reports it. A false answer means that it did not get there.
        return qbtest::MainLoopWaiter::runUntil(driver, [&] { return source.state() == 2; });
    }
    Ref<MediaItem> song(const std::string& title)
    {
        // Answers the library's own object, or null for a title it does not hold.
        for (const Ref<MediaItem>& item : music.library()->contents()->items)
            if (item->title() == title) return item;
        return nullptr;
    }
    /// A song the library does not hold.
    static Ref<MediaItem> stranger()
    {
        // Neither the artist Zed nor the album Nowhere occurs in the library below, so both lists
        // must fail to find a row for this song.
        MusicLibraryRecord record;
        record.persistentID = MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "Elsewhere");
        record.relativePath = "Elsewhere.mp3";
        record.tags.title = "Elsewhere";
        record.tags.artist = "Zed";
        record.tags.albumTitle = "Nowhere";
        return make<MediaItem>(record, "/nowhere/Elsewhere.mp3");
    }

    RunLoopDriver driver{RunLoop::main(), std::make_shared<ManualClock>()};
    // The expected index paths follow from these names. The artists Ana and Bea stand at row 0 of
    // sections 0 and 1, and the albums Days, Mornings and Nights at row 0 of sections 0, 1 and 2.
    // Another artist or album could shift them.
    qbtest::IndexedMediaLibrary music{{{"Music/1.mp3", {"Lonely", "Ana", "Nights", "House", "", 2020, 2}},
                                       {"Music/2.mp3", {"Glow", "Bea", "Days", "Techno", "", 2020, 1}},
                                       {"Music/3.mp3", {"Dusk", "Ana", "Nights", "House", "", 2020, 1}},
                                       {"Music/4.mp3", {"Bravo", "Ana", "Mornings", "Techno", "", 2020, 1}}}};
    Host host;
    Ref<RecordingLibrary> libraryScreen = make<RecordingLibrary>(std::vector<std::int32_t>{1});
    Ref<Window> window;
    Ref<NavigationController> navigation;
    // Keys of the screens shown so far, for the destructor to clear.
    std::vector<std::string> keptStates;

private:
    // The profile found when the test began.
    DeviceProfile _device;
};

TEST_F(SectionTitleTest, TheTitleViewStandsInTheBarWithTheScreensTitleAndFollowsIt)
{
    useIdiom(DeviceProfile::Idiom::phone);
    const auto artists = show<VQMediaArtistsViewController>(320);
    ASSERT_TRUE(loaded(*artists->dataSource()));
    const Ref<VQMediaNavigationTitleView> title = artists->navigationTitleView();
    EXPECT_EQ(artists->navigationItem()->titleView(), title);
    EXPECT_EQ(title->title(), "Artists");
    EXPECT_EQ(title->themeStyleName(), Value(std::string("navigationTitleViewStyles")));
    EXPECT_FALSE(title->isOpaque());
    // The bar gives it the width its title needs, in its middle.
    window->drawFrame();
    // Being the navigation item's title view is not enough: after a frame the bar itself must have
    // taken the view in.
    EXPECT_EQ(title->superview().get(), navigation->navigationBar().get());
    EXPECT_GT(title->frame().width, 0.0);
    EXPECT_LE(title->frame().width, 320.0);
    // Half of the 320 points of width, give or take one point for rounding.
    EXPECT_NEAR(title->frame().midX(), 160.0, 1.0);
    EXPECT_EQ(title->frame().height, 44.0);

    // The songs pane pushed for an artist shows the artist, and the next artist's name at once.
    artists->didSelectRowAtIndexPath(*artists->tableView(), {1, 0});
    const auto songs = artists->itemsViewController();
    ASSERT_EQ(navigation->topViewController(), songs);
    EXPECT_EQ(songs->navigationItem()->titleView(), songs->navigationTitleView());
    EXPECT_EQ(songs->navigationTitleView()->title(), "Bea");
    // No frame is drawn between this and the check, so the new title must reach the view directly
    // and not with the next layout.
    songs->setTitle("Ana");
    EXPECT_EQ(songs->navigationTitleView()->title(), "Ana");
    // Deeper than the root, outside the full screen, its left items stand beside the back button.
    EXPECT_TRUE(songs->navigationItem()->leftItemsSupplementBackButton());
    libraryScreen->setDisplayMode(1);
    // The buttons are worked out anew here, so the call has to follow the change of display mode
    // for the flag to reflect it.
    songs->updateNavigationButtons();
    EXPECT_FALSE(songs->navigationItem()->leftItemsSupplementBackButton());
}

TEST_F(SectionTitleTest, TheInfoLineShowsTheHostsAnswerEveryHalfSecondWhereItApplies)
{
    struct Case {
        const char* name;
        DeviceProfile::Idiom idiom;
        std::int32_t displayMode;
        std::string answer;
        // No value means that no line is shown at all, which is what an empty answer from the host
        // must lead to.
        std::optional<std::string> shown;
        bool follows;   // the line is asked again every half second
    };
    const auto phone = DeviceProfile::Idiom::phone;
    const auto tablet = DeviceProfile::Idiom::tablet;
    // The tablet's popover neither shows the line nor keeps a timer, although the host has an
    // answer. The phone without an answer does keep one, since a later answer may have something
    // to show.
    for (const Case& c : {Case{"PhonePopover", phone, 0, "-03:10", "-03:10", true},
                          Case{"PhoneFullScreen", phone, 1, "Active Deck", "Active Deck", true},
                          Case{"TabletFullScreen", tablet, 1, "-03:10", "-03:10", true},
                          Case{"TabletPopover", tablet, 0, "-03:10", std::nullopt, false},
                          Case{"PhoneNoAnswer", phone, 0, "", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        // Idiom, display mode and answer are set before the list is shown, because the screen
        // decides as it appears whether to show the line and start the timer.
        useIdiom(c.idiom);
        libraryScreen->setDisplayMode(c.displayMode);
        host.line = c.answer;
        const auto artists = show<VQMediaArtistsViewController>(320);
        const Ref<VQMediaNavigationTitleView> title = artists->navigationTitleView();
        EXPECT_EQ(title->info(), c.shown);
        EXPECT_EQ(artists->remainingTimeUpdateTimer() != nullptr, c.follows);
        // The label is in the title view only while it has text, so a phone without an answer has
        // the timer but no label in place.
        if (c.follows) { EXPECT_EQ(title->infoLabel()->superview().get() == title.get(), c.shown.has_value()); }

        // The deck plays on: a new answer shows only when the next half second has come.
        host.line = c.answer.empty() ? "" : "-03:09";
        const int askedBefore = host.asked;
        // The two runs lie on either side of the half second: at 490 ms the old line must still
        // stand, and at 510 ms exactly one more question has been asked.
        driver.runFor(490ms);
        EXPECT_EQ(title->info(), c.shown);
        driver.runFor(20ms);
        if (c.follows) {
            EXPECT_EQ(host.asked, askedBefore + 1);
            EXPECT_EQ(title->info(), c.answer.empty() ? std::nullopt : std::optional<std::string>("-03:09"));
        } else {
            EXPECT_EQ(host.asked, askedBefore);
            EXPECT_EQ(title->info(), std::nullopt);
        }
        // Off screen the line is asked no more.
        artists->viewWillDisappear(false);
        const int askedOff = host.asked;
        driver.runFor(1500ms);
        EXPECT_EQ(host.asked, askedOff);
        EXPECT_EQ(artists->remainingTimeUpdateTimer(), nullptr);
    }
}

TEST_F(SectionTitleTest, TheTrackListsShowTheTitleViewWithTheirTitleAndTheInfoLineWhileShown)
{
    struct Case {
        const char* name;
        // A function and not a finished screen, so that each screen is made only after the idiom
        // for its case has been set.
        std::function<Ref<VQMediaTrackContainerViewController>()> make;
        DeviceProfile::Idiom idiom;
        std::string title;
        bool follows;   // the line shows and is asked again every half second
    };
    const auto phone = DeviceProfile::Idiom::phone;
    const auto queue = [] { return Ref<VQMediaTrackContainerViewController>(make<VQMediaQueueViewController>()); };
    const auto files = [] { return Ref<VQMediaTrackContainerViewController>(make<VQDocumentsViewController>()); };
    const auto session = [] {
        // This list takes its title from the session it is given, hence "Friday" in the case
        // below.
        return Ref<VQMediaTrackContainerViewController>(make<VQTHistorySessionViewController>(
            Ref<Object>(qbtest::makeFakeSession("Friday", {qbtest::makeFakeTrack("Glow", "Bea")}))));
    };
    // The queue appears twice to show that the device decides and not the list: the same screen
    // follows the host on a phone and stays without a line in a tablet's popover.
    for (const Case& c : {Case{"Queue", queue, phone, "Queue", true},
                          Case{"MyFiles", files, phone, "My Files", true},
                          Case{"HistorySession", session, phone, "Friday", true},
                          Case{"QueueInATabletsPopover", queue, DeviceProfile::Idiom::tablet, "Queue", false}}) {
        SCOPED_TRACE(c.name);
        useIdiom(c.idiom);
        libraryScreen->setDisplayMode(0);
        host.line = "-02:00";
        const Ref<VQMediaTrackContainerViewController> screen = present(c.make(), 320);
        const Ref<VQMediaNavigationTitleView> title = screen->navigationTitleView();
        EXPECT_EQ(screen->navigationItem()->titleView(), title);
        EXPECT_EQ(title->title(), c.title);
        // The first answer is there as soon as the screen is shown, without waiting for the
        // timer's first half second.
        EXPECT_EQ(title->info(), c.follows ? std::optional<std::string>("-02:00") : std::nullopt);
        EXPECT_EQ(screen->remainingTimeUpdateTimer() != nullptr, c.follows);
        window->drawFrame();
        EXPECT_EQ(title->superview().get(), navigation->navigationBar().get());

        host.line = "-01:59";
        // Passes the tick at 500 ms and no other, so the new line can only come from the timer.
        driver.runFor(510ms);
        EXPECT_EQ(title->info(), c.follows ? std::optional<std::string>("-01:59") : std::nullopt);
        // The edit bar keeps the title in the middle.
        screen->setEditing(true, false);
        EXPECT_EQ(screen->navigationItem()->titleView(), title);
        screen->setEditing(false, false);
        EXPECT_EQ(screen->navigationItem()->titleView(), title);

        // Off screen the line is asked no more.
        screen->viewWillDisappear(false);
        const int askedOff = host.asked;
        driver.runFor(1500ms);
        EXPECT_EQ(host.asked, askedOff);
        EXPECT_EQ(screen->remainingTimeUpdateTimer(), nullptr);
    }
}

TEST_F(SectionTitleTest, ATimerScheduledAgainReplacesTheOneRunning)
{
    useIdiom(DeviceProfile::Idiom::phone);
    host.line = "-01:00";
    const auto artists = show<VQMediaArtistsViewController>(320);
    // Held here so the old timer can still be asked whether it is valid after the screen has let
    // go of it.
    const std::shared_ptr<Timer> first = artists->remainingTimeUpdateTimer();
    ASSERT_TRUE(first);
    artists->scheduleRemainingTimeUpdateTimer();
    EXPECT_FALSE(first->isValid());
    ASSERT_TRUE(artists->remainingTimeUpdateTimer());
    EXPECT_NE(artists->remainingTimeUpdateTimer(), first);
    // One timer asks: twice a second, not four times.
    const int before = host.asked;
    // Takes in the ticks at 500 and 1000 ms, so one timer asks twice. Had the first timer kept
    // running beside the second, there would be four questions.
    driver.runFor(1010ms);
    EXPECT_EQ(host.asked, before + 2);
}

TEST_F(SectionTitleTest, TheArtistsAndAlbumsListsChooseTheOneAskedForAndChangeNothingForOneTheyDoNotHold)
{
    struct Case {
        const char* name;
        bool albums;
        // A function, because some cases take their object from the list's own data, which exists
        // only once the list has been shown and loaded.
        std::function<Ref<Object>(SectionTitleTest&, VQMediaCollectionsViewController&)> asked;
        IndexPath selected;
        std::string pane;
    };
    // The object asked for may be a song, whose artist or album is then looked up, or an entry of
    // the list itself. For a stranger or for null the expected row is the one already selected, so
    // the pane keeps its first title.
    const std::vector<Case> cases{
        {"ArtistOfASong", false, [](SectionTitleTest& t, VQMediaCollectionsViewController&) { return Ref<Object>(t.song("Glow")); }, {1, 0}, "Bea"},
        {"ArtistsCollection", false, [](SectionTitleTest&, VQMediaCollectionsViewController& list) { return list.dataSource()->entityAtIndexPath({1, 0}); },
         {1, 0}, "Bea"},
        {"ArtistNotListed", false, [](SectionTitleTest&, VQMediaCollectionsViewController&) { return Ref<Object>(stranger()); }, {0, 0}, "Ana"},
        {"NoArtist", false, [](SectionTitleTest&, VQMediaCollectionsViewController&) { return Ref<Object>(); }, {0, 0}, "Ana"},
        {"AlbumsCollection", true, [](SectionTitleTest&, VQMediaCollectionsViewController& list) { return list.dataSource()->entityAtIndexPath({2, 0}); },
         {2, 0}, "Nights"},
        {"AlbumOfASong", true, [](SectionTitleTest& t, VQMediaCollectionsViewController&) { return Ref<Object>(t.song("Bravo")); }, {1, 0}, "Mornings"},
        {"AlbumNotListed", true, [](SectionTitleTest&, VQMediaCollectionsViewController&) { return Ref<Object>(stranger()); }, {0, 0}, "Days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<VQMediaCollectionsViewController> list;
        // At this width the songs pane stands beside the list, and the list has its first row
        // selected from the start.
        if (c.albums) list = show<VQMediaAlbumsViewController>(1024);
        else list = show<VQMediaArtistsViewController>(1024);
        // Both sources must be loaded before anything is asked: a row can only be found among
        // loaded entries, and the object for some cases is read from them.
        ASSERT_TRUE(loaded(*list->dataSource()));
        const auto songs = list->itemsViewController();
        ASSERT_TRUE(loaded(*songs->dataSource()));
        // Makes sure of the starting point. Without it the cases that expect {0, 0} could not tell
        // an unchanged selection from one just made.
        ASSERT_EQ(list->tableView()->indexPathForSelectedRow(), (IndexPath{0, 0}));
        const Ref<Object> asked = c.asked(*this, *list);
        if (c.albums) list->showAlbum(asked);
        else list->showArtist(asked);
        // A new choice gives the pane other songs to load, so it is waited for again before its
        // contents are checked.
        ASSERT_TRUE(loaded(*songs->dataSource()));
        EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), c.selected);
        EXPECT_EQ(songs->title(), c.pane);
        EXPECT_FALSE(songs->dataSource()->representativeItems().empty());
        // The lists answer themselves: nothing reaches the library's screen.
        EXPECT_TRUE(libraryScreen->artists.empty());
        EXPECT_TRUE(libraryScreen->albums.empty());
    }
}

TEST_F(SectionTitleTest, AListThatDoesNotShowArtistsOrAlbumsHandsTheRequestToTheLibrarysScreen)
{
    const auto genres = show<VQMediaGenresViewController>(1024);
    ASSERT_TRUE(loaded(*genres->dataSource()));
    const Ref<Object> glow = song("Glow");
    // The same song goes into both calls, so each must land in its own record: one artist request
    // and one album request, neither doubled nor mixed up.
    genres->showArtist(glow);
    genres->showAlbum(glow);
    ASSERT_EQ(libraryScreen->artists.size(), 1u);
    EXPECT_EQ(libraryScreen->artists[0], glow);
    ASSERT_EQ(libraryScreen->albums.size(), 1u);
    EXPECT_EQ(libraryScreen->albums[0], glow);
    // Handing a request on leaves the genre that was selected as it was.
    EXPECT_EQ(genres->tableView()->indexPathForSelectedRow(), (IndexPath{0, 0}));
}

}  // namespace sectiontitletests
