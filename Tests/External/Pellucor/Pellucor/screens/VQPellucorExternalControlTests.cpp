// A hardware controller browsing the library, without a window server: the commands enter at
// the library screen and travel down the current source's container to the More list or the
// root screen of the selected tab, and from there to the list on screen, which moves its
// highlighted row, opens it or hands its song to the host. A command that fails inside a list
// is logged and ends the highlight; nothing reaches the controller. The questions a controller
// with a display of its own may ask (focus, rows) have no answer from the library's links.
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/screens/VQMediaEditableTableView.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaEntitiesViewController.h"
#include "Pellucor/screens/VQDocumentsViewController.h"
#include "Pellucor/screens/VQMediaItemsViewController.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaTableView.h"
#include "Pellucor/screens/VQPellucorExternalControlRowItem.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQiTunesSourceViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HostListFakes.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace externalcontroltests {

using namespace platform;

/// What the library hands its host.
struct Host : VQPellucorViewControllerDelegate {
    struct Choice {
        std::string title;
        std::uint64_t index;
    };
    std::vector<Choice> choices;
    int closes = 0;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index,
                                                   const ValueArray&, const Value&, std::int32_t) override
    {
        const auto* item = object.as<MediaItem>();
        choices.push_back({item ? item->title() : "?", index});
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
    void libraryDidClose(VQPellucorViewController&) override { ++closes; }
};

/// A tab's screen that notes the commands it is given.
class NotingScreen : public ViewController, public VQPellucorExternalControl {
public:
    void externalControlDown() override { calls.push_back("down"); }
    void externalControlUp() override { calls.push_back("up"); }
    void externalControlBack() override { calls.push_back("back"); }
    void externalControlSelect() override { calls.push_back("select"); }
    void externalControlTogglePreview() override { calls.push_back("preview"); }
    std::vector<std::string> calls;
};

/// A source of seven tabs (tags 0 to 6) whose screens note their commands.
class NotingSource : public VQMediaSourceViewController {
public:
    NotingSource()
    {
        for (int i = 0; i < 7; ++i) screens.push_back(make<NotingScreen>());
    }
    std::vector<Ref<NotingScreen>> screens;

protected:
    std::vector<Tab> makeTabs() override
    {
        std::vector<Tab> tabs;
        for (std::size_t i = 0; i < screens.size(); ++i) tabs.push_back({static_cast<std::int64_t>(i), "Tab " + std::to_string(i), screens[i]});
        return tabs;
    }
};

/// Sections of the given sizes, one plain cell and one object per row; with `failing` set,
/// asking for a section's rows throws, as a host's broken list would.
class SizedSource : public VQMediaDataSource {
public:
    explicit SizedSource(std::vector<std::int64_t> sizes) : sizes(std::move(sizes)) {}
    std::int64_t numberOfSectionsInTableView(TableView&) override { return static_cast<std::int64_t>(sizes.size()); }
    std::int64_t numberOfRowsInSection(TableView&, std::int64_t section) override
    {
        if (failing) throw std::out_of_range("no such section");
        return section < static_cast<std::int64_t>(sizes.size()) ? sizes[static_cast<std::size_t>(section)] : 0;
    }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath&) override
    {
        Ref<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : make<TableViewCell>("row");
    }
    Ref<Object> entityAtIndexPath(const IndexPath& path) const override
    {
        return path.section < static_cast<std::int64_t>(sizes.size()) && path.row < sizes[static_cast<std::size_t>(path.section)]
                   ? make<Object>()
                   : nullptr;
    }
    std::vector<std::int64_t> sizes;
    bool failing = false;
};

/// `controller`'s view filling a window of `size`, laid out, told it appears as a presentation tells it.
Ref<Window> show(ViewController& controller, Size size)
{
    auto window = make<Window>(Rect{0, 0, size.width, size.height});
    const Ref<View> view = controller.view();
    view->setFrame({0, 0, size.width, size.height});
    controller.beginAppearanceTransition(true, false);
    window->addSubview(view);
    controller.endAppearanceTransition();
    window->layoutIfNeeded();
    return window;
}

std::optional<IndexPath> highlightOf(const VQMediaEntitiesViewController& screen)
{
    return screen.externalControlIndexPathForHighlightedRow();
}

TEST(ExternalControlTest, WithoutAContainerEveryCommandIsDropped)
{
    const auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{});
    Host host;
    library->setDelegate(&host);
    ASSERT_EQ(library->currentSourceViewController(), nullptr);
    library->externalControlDown();
    library->externalControlUp();
    library->externalControlSelect();
    library->externalControlTogglePreview();
    library->externalControlNextTab();
    library->externalControlPreviousTab();
    library->externalControlBack();
    EXPECT_TRUE(host.choices.empty());
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(library->selectedTabTag(), -1);
}

class EntitiesControlTest : public qbtest::GuiApplicationSuite {
protected:
    /// A 320 × 300 list (five rows of 58 points on screen) over sections of `sizes`.
    void list(std::vector<std::int64_t> sizes)
    {
        source = make<SizedSource>(std::move(sizes));
        screen = make<VQMediaEntitiesViewController>();
        screen->setDataSource(source);
        window = show(*screen, {320, 300});
        window->drawFrame();
    }
    void press(const std::string& commands)
    {
        for (const char command : commands) {
            if (command == 'd') screen->externalControlDown();
            else screen->externalControlUp();
        }
    }
    Ref<SizedSource> source;
    Ref<VQMediaEntitiesViewController> screen;
    Ref<Window> window;
};

TEST_F(EntitiesControlTest, TheHighlightWalksAcrossSectionsAndStopsAtBothEnds)
{
    struct Case {
        std::vector<std::int64_t> sizes;
        std::string commands;
        std::optional<IndexPath> highlight;
    };
    const Case cases[] = {
        {{3, 2}, "d", IndexPath{0, 0}},
        {{3, 2}, "dddd", IndexPath{1, 0}},    // after the last row of a section the next one's first
        {{3, 2}, "dddddddd", IndexPath{1, 1}},  // the end of the last section holds
        {{3, 2}, "ddddu", IndexPath{0, 2}},   // up from a section's first row: the last row before
        {{3, 2}, "uu", IndexPath{0, 0}},      // the first row holds
        {{2, 0, 2}, "dd", IndexPath{0, 1}},   // an empty section ends the walk down
        {{0, 0}, "d", IndexPath{0, 0}},       // an empty list still marks the top
    };
    for (const Case& c : cases) {
        list(c.sizes);
        press(c.commands);
        EXPECT_EQ(highlightOf(*screen), c.highlight) << c.commands;
    }
}

TEST_F(EntitiesControlTest, UpFromASectionAfterAnEmptyOneStays)
{
    list({2, 0, 2});
    screen->setExternalControlIndexPathForHighlightedRow(IndexPath{2, 0});
    screen->externalControlUp();
    EXPECT_EQ(highlightOf(*screen), (IndexPath{2, 0}));
}

TEST_F(EntitiesControlTest, TheFirstMoveStartsAtTheFirstRowOnScreenAndOnlyTheHighlightedCellShowsIt)
{
    list({30});
    screen->tableView()->setContentOffset(58.0 * 10);
    window->drawFrame();
    screen->externalControlDown();
    EXPECT_EQ(highlightOf(*screen), (IndexPath{0, 10}));
    screen->externalControlDown();
    const Ref<TableView>& table = screen->tableView();
    ASSERT_NE(table->cellForRowAtIndexPath({0, 11}), nullptr);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 11})->isHighlighted());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 10})->isHighlighted());
    // The highlighted row stands in the middle of the list.
    const Rect row = table->rectForRowAtIndexPath({0, 11});
    EXPECT_NEAR(row.midY() - table->contentOffset(), 150.0, 0.5);
    // A row that comes on screen later shows the highlight; a drag ends it.
    table->setContentOffset(0);
    window->drawFrame();
    table->setContentOffset(58.0 * 8);
    window->drawFrame();
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 11})->isHighlighted());
    screen->resetExternalControl();
    EXPECT_FALSE(highlightOf(*screen));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 11})->isHighlighted());
}

TEST_F(EntitiesControlTest, AFailingCommandIsLoggedAndEndsTheHighlight)
{
    list({3});
    screen->externalControlDown();
    ASSERT_TRUE(highlightOf(*screen));
    source->failing = true;
    LogCapture log(LogCapture::Threads::callingOnly);
    EXPECT_NO_THROW(screen->externalControlDown());
    EXPECT_FALSE(highlightOf(*screen));
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string line = log.lines().front();
    EXPECT_NE(line.find("externalControlDown"), std::string::npos) << line;
    EXPECT_NE(line.find(" [Line "), std::string::npos) << line;
    EXPECT_NE(line.find("no such section"), std::string::npos) << line;
    // The list goes on answering once its source does.
    source->failing = false;
    screen->externalControlUp();
    EXPECT_EQ(highlightOf(*screen), (IndexPath{0, 0}));
}

class SourceControlTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override
    {
        // A phone: five places in the bar, whatever the width class.
        _saved = DeviceProfile::current();
        DeviceProfile phone = _saved;
        phone.idiom = DeviceProfile::Idiom::phone;
        DeviceProfile::setCurrent(phone);
    }
    void TearDown() override { DeviceProfile::setCurrent(_saved); }
    /// The noting source in a library of `size`, with the host as delegate.
    void open(Size size)
    {
        source = make<NotingSource>();
        source->setLibraryViewController(library.get());
        library->setDelegate(&host);
        window = show(*source, size);
    }
    VQMediaTabBarController& tabs() { return *source->tabController(); }
    /// A touch on the bar's More item.
    void chooseMore()
    {
        const Ref<TabBarItem> more = tabs().moreNavController()->tabBarItem();
        tabs().tabBar()->setSelectedItem(more);
        tabs().tabBarDidSelectItem(*tabs().tabBar(), more);
        window->layoutIfNeeded();
    }
    DeviceProfile _saved;
    Ref<VQPellucorViewController> library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Host host;
    Ref<NotingSource> source;
    Ref<Window> window;
};

TEST(ExternalControlRowItemTest, ARowItemKeepsItsTypeItsOwnCopyOfTheTextAndItsPicture)
{
    std::string text = "Amber";
    const Ref<VQPellucorExternalControlRowItem> plain = VQPellucorExternalControlRowItem::rowItemWithType(2, text);
    text = "Basalt";
    EXPECT_EQ(plain->type(), 2);
    EXPECT_EQ(plain->value(), "Amber");
    EXPECT_EQ(plain->image(), nullptr);
    const auto picture = make<Image>();
    const Ref<VQPellucorExternalControlRowItem> pictured = VQPellucorExternalControlRowItem::rowItemWithType(-1, text, picture);
    EXPECT_EQ(pictured->type(), -1);
    EXPECT_EQ(pictured->value(), "Basalt");
    EXPECT_EQ(pictured->image(), picture);
    const auto blank = make<VQPellucorExternalControlRowItem>();
    EXPECT_EQ(blank->type(), 0);
    EXPECT_TRUE(blank->value().empty());
}

TEST_F(SourceControlTest, NoLinkOfTheChainAnswersTheFocusAndRowQuestionsAndFocusCommandsChangeNothing)
{
    open({320, 568});
    library->setCurrentSource(1);
    const std::vector<VQPellucorExternalControl*> links{library.get(), source.get(), tabs().moreViewController().get()};
    for (VQPellucorExternalControl* link : links) {
        EXPECT_EQ(link->externalControlHasFocus(), std::nullopt);
        EXPECT_EQ(link->externalControlNumberOfRows(), std::nullopt);
        EXPECT_EQ(link->externalControlSelectedRow(), std::nullopt);
        EXPECT_EQ(link->externalControlRowItemsInRange({0, 3}), std::nullopt);
        link->externalControlFocusGrid();
        link->externalControlFocusSource();
        link->externalControlToggleFocus();
        link->externalControlNextSource();
        link->externalControlPreviousSource();
    }
    EXPECT_EQ(source->selectedTabTag(), 0);
    for (const Ref<NotingScreen>& screen : source->screens) EXPECT_TRUE(screen->calls.empty());
}

TEST_F(SourceControlTest, CommandsGoToTheRootScreenOfTheSelectedTabAndTabCommandsMoveAlongTheBar)
{
    open({320, 568});
    ASSERT_EQ(source->selectedTabTag(), 0);
    source->externalControlDown();
    source->externalControlSelect();
    source->externalControlTogglePreview();
    source->externalControlBack();
    EXPECT_EQ(source->screens[0]->calls, (std::vector<std::string>{"down", "select", "preview", "back"}));
    source->externalControlPreviousTab();  // nothing before the first
    EXPECT_EQ(source->selectedTabTag(), 0);
    source->externalControlNextTab();
    source->externalControlNextTab();
    EXPECT_EQ(source->selectedTabTag(), 2);
    source->externalControlUp();
    EXPECT_EQ(source->screens[2]->calls, (std::vector<std::string>{"up"}));
    // A screen pushed above the root does not take the commands: the root passes them on.
    const auto tab = dynamicRefCast<NavigationController>(tabs().selectedViewController());
    ASSERT_NE(tab, nullptr);
    tab->pushViewController(make<NotingScreen>(), false);
    source->externalControlDown();
    EXPECT_EQ(source->screens[2]->calls, (std::vector<std::string>{"up", "down"}));
}

TEST_F(SourceControlTest, TheMoreListWalksTheOverflowTabsOpensOneAndClosesTheLibrary)
{
    open({320, 568});
    ASSERT_EQ(source->horizontalSizeClass(), UserInterfaceSizeClass::compact);
    chooseMore();
    ASSERT_TRUE(tabs().isMoreViewControllerVisible());
    VQMediaTabBarMoreViewController& more = *tabs().moreViewController();
    ASSERT_EQ(more.viewControllers().size(), 3u);
    EXPECT_NE(dynamicRefCast<VQMediaEditableTableView>(more.tableView()), nullptr);  // the library's table, its rows movable
    window->layoutIfNeeded();
    window->drawFrame();
    source->externalControlUp();
    EXPECT_EQ(more.externalControlHighlightedRow(), std::optional<std::size_t>(0));
    for (int i = 0; i < 4; ++i) source->externalControlDown();  // three rows: the last holds
    EXPECT_EQ(more.externalControlHighlightedRow(), std::optional<std::size_t>(2));
    const Ref<TableViewCell> last = more.tableView()->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isHighlighted());
    source->externalControlUp();
    EXPECT_EQ(more.externalControlHighlightedRow(), std::optional<std::size_t>(1));
    EXPECT_FALSE(last->isHighlighted());
    // Select opens the tab (tag 5) in the More list; its screen then takes the commands.
    source->externalControlSelect();
    EXPECT_EQ(more.currentViewController(), source->screens[5]);
    source->externalControlDown();
    source->externalControlTogglePreview();
    EXPECT_EQ(source->screens[5]->calls, (std::vector<std::string>{"down", "preview"}));
    // Back goes to the screen, then leaves it; at the list it closes the library.
    source->externalControlBack();
    EXPECT_EQ(source->screens[5]->calls.back(), "back");
    EXPECT_EQ(tabs().moreNavController()->topViewController().get(), &more);
    EXPECT_EQ(host.closes, 0);
    source->externalControlBack();
    EXPECT_EQ(host.closes, 1);
    EXPECT_FALSE(more.externalControlHighlightedRow());
    // In edit mode the list takes no command.
    more.setEditing(true, false);
    source->externalControlDown();
    EXPECT_FALSE(more.externalControlHighlightedRow());
    more.setEditing(false, false);
}

TEST_F(SourceControlTest, InTheRegularWidthTheSelectedTabsRootTakesTheCommandsEvenWithMoreSelected)
{
    open({1024, 700});
    source->setOverrideHorizontalSizeClass(UserInterfaceSizeClass::regular);
    window->layoutIfNeeded();
    ASSERT_GT(tabs().viewControllers().size(), static_cast<std::size_t>(tabs().maxNumberOfTabs()));  // a phone: five places
    chooseMore();
    ASSERT_TRUE(tabs().isMoreViewControllerVisible());
    VQMediaTabBarMoreViewController& more = *tabs().moreViewController();
    source->externalControlDown();
    EXPECT_FALSE(more.externalControlHighlightedRow());
    // A tab that lives in the More list, chosen, is the one whose root takes them.
    tabs().setSelectedIndex(5);
    source->externalControlDown();
    EXPECT_EQ(source->screens[5]->calls, (std::vector<std::string>{"down"}));
}

/// The music library of six songs in a library screen's My Music container, with the Songs
/// tab chosen.
class SongsControlTest : public qbtest::GuiApplicationSuite {
protected:
    static constexpr const char* kTitles[] = {"Alder", "Amber", "Aspen", "Birch", "Brook", "Cedar"};
    void SetUp() override
    {
        for (std::size_t i = 0; i < std::size(kTitles); ++i)
            qbtest::TaggedAudioFiles::write(folder.pathOf("Music/" + std::to_string(i) + ".mp3"),
                                            {kTitles[i], i % 2 == 0 ? "Ana" : "Bo", "Trees", "House", "", 2020, 0});
        media = make<MediaLibrary>(MediaLibrary::Configuration{folder.pathOf("Music"), folder.makeFolder("Documents"), folder.pathOf("index.sqlite")});
        media->start();
        media->waitUntilIdle();
        MediaLibrary::setDefaultMediaLibrary(media);
        forget();
        library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
        library->setDelegate(&host);
        window = show(*library, librarySize());
        container = library->currentSourceViewController();
        ASSERT_NE(container, nullptr);
        songs = showTab<VQMediaSongsViewController>(2);
        ASSERT_NE(songs, nullptr);
    }
    /// The container's tab of `tag` chosen, its root screen once it has loaded.
    template <class Screen>
    Ref<Screen> showTab(std::int64_t tag)
    {
        for (const Ref<NavigationController>& tab : container->tabNavigationControllers())
            if (tab->tabBarItem()->tag() == tag) container->tabController()->setSelectedViewController(tab);
        window->layoutIfNeeded();
        const auto tab = dynamicRefCast<NavigationController>(container->tabController()->selectedViewController());
        const Ref<Screen> screen = tab ? dynamicRefCast<Screen>(tab->viewControllers().front()) : nullptr;
        if (!screen || !qbtest::MainLoopWaiter::runUntil([&] { return screen->dataSource()->state() == 2; })) return nullptr;
        window->drawFrame();
        return screen;
    }
    void TearDown() override
    {
        VQMediaAudioPlayer::setSharedPlayer(nullptr);
        library->view()->removeFromSuperview();
        library = nullptr;
        MediaLibrary::setDefaultMediaLibrary(nullptr);
        if (media) media->stop();
        forget();
    }
    /// The container's tab of `tag` chosen; its root screen.
    Ref<ViewController> chooseTab(std::int64_t tag)
    {
        for (const Ref<NavigationController>& tab : container->tabNavigationControllers())
            if (tab->tabBarItem()->tag() == tag) container->tabController()->setSelectedViewController(tab);
        window->layoutIfNeeded();
        window->drawFrame();
        const auto tab = dynamicRefCast<NavigationController>(container->tabController()->selectedViewController());
        return tab && !tab->viewControllers().empty() ? tab->viewControllers().front() : nullptr;
    }
    /// The library's window: a phone-sized popover.
    virtual Size librarySize() const { return {320, 568}; }
    static void forget()
    {
        for (const std::string& key : {VQPellucorViewController::kCurrentSourceSetting, VQiTunesSourceViewController::kTabOrderKey,
                                       std::string("VQiTunesSourceViewController - iTunes")})
            Defaults::standard().removeObjectForKey(key);
    }
    qbtest::TemporaryFolder folder{::testing::TempDir()};
    Ref<MediaLibrary> media;
    Host host;
    Ref<VQPellucorViewController> library;
    Ref<Window> window;
    Ref<VQMediaSourceViewController> container;
    Ref<VQMediaSongsViewController> songs;
};

/// A player that keeps what it is asked to preview.
class PreviewRecorder : public VQMediaAudioPlayer {
public:
    void loadItem(const Ref<VQMediaAudioPlayerItem>& item) override
    {
        loaded.push_back(item);
        setCurrentItem(item);
    }
    void unloadCurrentItem() override { setCurrentItem(nullptr); }
    std::vector<Ref<VQMediaAudioPlayerItem>> loaded;
};

TEST_F(SongsControlTest, TheLibrarysCommandsMoveTheSongsHighlightAndHandTheSongToTheHost)
{
    // Sections A (Alder, Amber, Aspen), B (Birch, Brook), C (Cedar).
    library->externalControlDown();
    library->externalControlDown();
    library->externalControlDown();
    library->externalControlDown();
    library->externalControlUp();
    EXPECT_EQ(songs->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 2}));
    const auto aspen = dynamicRefCast<VQMediaItemCell>(songs->tableView()->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(aspen, nullptr);
    EXPECT_TRUE(aspen->isHighlighted());
    library->externalControlDown();
    library->externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].title, "Birch");
    EXPECT_EQ(host.choices[0].index, 3u);  // its place in the whole list, across sections
    EXPECT_EQ(songs->externalControlIndexPathForHighlightedRow(), (IndexPath{1, 0}));
    // Back on the list on show closes the library and ends the highlight.
    library->externalControlBack();
    EXPECT_EQ(host.closes, 1);
    EXPECT_FALSE(songs->externalControlIndexPathForHighlightedRow());
}

TEST_F(SongsControlTest, TogglePreviewPreviewsTheHighlightedSongAndAMoveClosesThePreview)
{
    const auto player = make<PreviewRecorder>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    library->externalControlTogglePreview();  // nothing highlighted: nothing
    EXPECT_TRUE(player->loaded.empty());
    library->externalControlDown();
    library->externalControlDown();
    library->externalControlTogglePreview();
    ASSERT_EQ(player->loaded.size(), 1u);
    const auto* amber = player->loaded[0]->mediaObject().as<MediaItem>();
    ASSERT_NE(amber, nullptr);
    EXPECT_EQ(amber->title(), "Amber");
    EXPECT_NE(songs->previewPlayerViewController(), nullptr);
    library->externalControlDown();
    EXPECT_EQ(songs->previewPlayerViewController(), nullptr);
    EXPECT_EQ(player->currentItem(), nullptr);
    // A second toggle on the same song closes its preview.
    library->externalControlTogglePreview();
    ASSERT_EQ(player->loaded.size(), 2u);
    library->externalControlTogglePreview();
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_EQ(player->loaded.size(), 2u);
}

TEST_F(SongsControlTest, NextAndPreviousTabGoAlongTheSourcesBar)
{
    // Playlists, Songs, Artists, Queue: the bar's order, from Songs.
    EXPECT_EQ(library->selectedTabTag(), 2);
    library->externalControlNextTab();
    EXPECT_EQ(library->selectedTabTag(), 1);
    library->externalControlPreviousTab();
    library->externalControlPreviousTab();
    EXPECT_EQ(library->selectedTabTag(), 0);
}

TEST_F(SongsControlTest, InANarrowLibraryTheArtistsListOpensAnArtistsSongsAndBackReturnsToTheArtist)
{
    const Ref<VQMediaArtistsViewController> artists = showTab<VQMediaArtistsViewController>(1);
    ASSERT_NE(artists, nullptr);
    ASSERT_FALSE(artists->isTwoPane());
    library->externalControlDown();
    library->externalControlDown();  // "Ana" under A, then "Bo" under B
    EXPECT_EQ(artists->externalControlIndexPathForHighlightedRow(), (IndexPath{1, 0}));
    // Select pushes Bo's songs; the commands then walk them.
    library->externalControlSelect();
    const Ref<VQMediaItemsViewController> pane = artists->itemsViewController();
    ASSERT_EQ(artists->navigationController()->topViewController(), pane);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return pane->dataSource()->state() == 2; }));
    window->layoutIfNeeded();
    window->drawFrame();
    library->externalControlDown();
    library->externalControlDown();
    library->externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].title, "Birch");  // Bo's songs: Amber, Birch, Cedar
    EXPECT_EQ(host.choices[0].index, 1u);
    // Back leaves the songs for the artist they came from, highlighted; then closes the library.
    library->externalControlBack();
    EXPECT_EQ(artists->navigationController()->topViewController(), artists);
    EXPECT_FALSE(pane->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(artists->externalControlIndexPathForHighlightedRow(), (IndexPath{1, 0}));
    EXPECT_EQ(host.closes, 0);
    library->externalControlBack();
    EXPECT_EQ(host.closes, 1);
}

/// The same library filling a tablet's window: the collections stand beside their songs.
class WideSongsControlTest : public SongsControlTest {
protected:
    Size librarySize() const override { return {1024, 768}; }
};

TEST_F(WideSongsControlTest, BesideItsSongsTheArtistsListHandsTheCommandsToTheSongsOfTheSelectedArtist)
{
    const Ref<VQMediaArtistsViewController> artists = showTab<VQMediaArtistsViewController>(1);
    ASSERT_NE(artists, nullptr);
    ASSERT_TRUE(artists->isTwoPane());
    const Ref<VQMediaItemsViewController> pane = artists->itemsViewController();
    const Ref<TableView> list = artists->tableView();
    if (const std::optional<IndexPath> chosen = list->indexPathForSelectedRow()) list->deselectRowAtIndexPath(*chosen, false);
    // With no artist chosen the commands walk the list: "Ana" under A, "Bo" under B.
    library->externalControlDown();
    library->externalControlDown();
    EXPECT_EQ(artists->externalControlIndexPathForHighlightedRow(), (IndexPath{1, 0}));
    // Select chooses Bo and highlights the first of Bo's songs beside the list; the songs then
    // take the commands.
    library->externalControlSelect();
    EXPECT_EQ(list->indexPathForSelectedRow(), (IndexPath{1, 0}));
    EXPECT_EQ(pane->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return pane->dataSource()->state() == 2; }));
    window->layoutIfNeeded();
    window->drawFrame();
    library->externalControlDown();
    library->externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].title, "Birch");  // Bo's songs: Amber, Birch, Cedar
    // Back returns to the list: Bo highlighted there and no longer chosen; then it closes the
    // library.
    library->externalControlBack();
    EXPECT_FALSE(list->indexPathForSelectedRow());
    EXPECT_EQ(artists->externalControlIndexPathForHighlightedRow(), (IndexPath{1, 0}));
    EXPECT_FALSE(pane->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(host.closes, 0);
    library->externalControlBack();
    EXPECT_EQ(host.closes, 1);
}

/// The same library in a tablet's window standing upright: every tab has its place in the bar.
class StandingSongsControlTest : public SongsControlTest {
protected:
    Size librarySize() const override { return {768, 1024}; }
};

TEST_F(StandingSongsControlTest, TheQueueAndMyFilesAtTheRootsOfTheirTabsTakeTheCommands)
{
    const auto music = dynamicRefCast<VQiTunesSourceViewController>(container);
    ASSERT_NE(music, nullptr);
    const auto queue = make<qbtest::FakeQueue>();
    for (const char* title : {"Alder", "Birch"}) queue->append(qbtest::makeFakeTrack(title, "Ana"));
    music->queueViewController()->setDataSource(queue);
    ASSERT_EQ(chooseTab(VQiTunesSourceViewController::kQueueTag), music->queueViewController());
    library->externalControlDown();
    library->externalControlDown();
    EXPECT_EQ(music->queueViewController()->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1}));
    // My Files walks no rows: a move there only stops the preview.
    const auto player = make<PreviewRecorder>();
    VQMediaAudioPlayer::setSharedPlayer(player);
    ASSERT_EQ(chooseTab(VQiTunesSourceViewController::kDocumentsTag), music->documentsViewController());
    player->loadItem(make<VQMediaAudioPlayerItem>(Value(), URL(), 1.0, false));
    library->externalControlUp();
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_FALSE(music->documentsViewController()->externalControlIndexPathForHighlightedRow());
}

}  // namespace externalcontroltests
