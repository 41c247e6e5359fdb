// A tree of groups as a DJ meets it without a window server: in a wide window the groups
// beside the first group's songs, in a narrow one the groups alone with a chosen one pushed,
// both lists kept as tables, and a controller browsing the songs column once a group is chosen,
// handed back to the groups column by Back, and in a narrow window the screen on top. The stacks
// of both layouts, their scroll positions and chosen rows, come back after a restart.
#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"
#include "Pellucor/model/KWCPellucor.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTMediaGroupViewController.h"
#include "Pellucor/screens/VQTMediaGroupsViewController.h"
#include "Pellucor/screens/VQTSplitNavigationController.h"
#include "External/Pellucor/PellucorTestObjects.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/ScrollableContent.h"
#include "Platform/UI/StateArchive.h"
#include "Support/MainLoopWaiter.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

namespace groupsscreentests {

using namespace platform;

struct Host : VQPellucorViewControllerDelegate {
    std::vector<std::pair<Ref<Object>, std::uint64_t>> choices;
    void libraryViewControllerDidSelectMediaObject(VQPellucorViewController&, const Value& object, std::uint64_t index, const ValueArray&,
                                                   const Value&, std::int32_t) override
    {
        choices.emplace_back(Ref<Object>(object.asObject()), index);
    }
    void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController&, const ValueArray&) override {}
    void libraryDidClose(VQPellucorViewController&) override { ++closes; }
    int closes = 0;
};

/// Crates found by their identifiers, as a source finds the groups a saved state names.
class CrateSource : public KWCMediaSource {
public:
    CrateSource() { setIdentifier("crates"); }
    Ref<KWCMediaGroup> mediaGroupForIdentifier(const std::string& identifier) override
    {
        const auto found = crates.find(identifier);
        return found == crates.end() ? nullptr : found->second;
    }
    std::map<std::string, Ref<KWCMediaGroup>> crates;
};

/// The library of the crates' source alone.
class CrateLibrary : public KWCPellucor {
public:
    explicit CrateLibrary(const Ref<CrateSource>& source) { _sources.emplace("crates", source); }
    const MediaSources& mediaSources() const override { return _sources; }

private:
    MediaSources _sources;
};

class GroupsScreenTest : public qbtest::GuiApplicationSuite {
protected:
    GroupsScreenTest()
    {
        KWCPellucor::setSharedPellucor(make<CrateLibrary>(source));
        Defaults::standard().removeObjectForKey(kStateKey);
        root->setSource(source);
        source->crates.emplace("crates", root);
        library->setDelegate(&host);
        // The library's default is the grid; these lists must stay tables whatever is stored.
        Defaults::standard().setIntegerForKey(VQTMediaGroupViewController::kLayoutGrid, "itunesMediaContentLayout");
        root->setPresentationClass(&KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
        KWCMediaGroupArray crates;
        // Peak is long enough to scroll.
        for (const auto& [name, length] : {std::pair{"Warm-up", 3}, {"Peak", 30}, {"Closing", 3}}) {
            auto crate = qbtest::makeGroup(name);
            crate->setName(name);
            crate->setSource(source);
            source->crates.emplace(name, crate);
            KWCMediaObjectArray songs;
            for (int i = 0; i < length; ++i) {
                auto song = qbtest::makeObject(std::string(name) + "-" + std::to_string(i));
                song->setName(std::string(name) + " song " + std::to_string(i));
                songs.push_back(song);
            }
            crate->setMediaObjects(std::move(songs));
            crate->setLoaded(true);
            crates.push_back(crate);
        }
        root->setChildGroups(std::move(crates));
        root->setLoaded(true);
    }
    ~GroupsScreenTest() override
    {
        Defaults::standard().removeObjectForKey("itunesMediaContentLayout");
        Defaults::standard().removeObjectForKey(kStateKey);
        KWCPellucor::setSharedPellucor(nullptr);
    }
    /// The screen in a navigation stack of a window of `size`, with `key` as its state key.
    Ref<VQTMediaGroupsViewController> show(Size size, std::optional<std::string> key = std::nullopt)
    {
        auto screen = make<VQTMediaGroupsViewController>();
        screen->setStatePersistenceKey(std::move(key));
        screen->setLibraryViewController(library.get());
        screen->setRootMediaGroup(root);
        navigation = make<NavigationController>(Ref<ViewController>(screen));
        window = make<Window>(Rect{0, 0, size.width, size.height});
        navigation->view()->setFrame({0, 0, size.width, size.height});
        window->addSubview(navigation->view());
        window->layoutIfNeeded();
        screen->traitCollectionDidChange(UserInterfaceSizeClass::compact);
        window->layoutIfNeeded();
        window->drawFrame();
        return screen;
    }

    /// The group screen on top of `stack`, or null.
    static Ref<VQTMediaGroupViewController> topGroupScreen(NavigationController& stack)
    {
        return dynamicRefCast<VQTMediaGroupViewController>(stack.topViewController());
    }
    /// How far the list a group screen shows (its tiles, opened from the groups) is scrolled.
    static double offsetOf(VQTMediaGroupViewController& screen) { return ScrollableContent::contentOffset(*screen.contentScrollView()); }
    static void scroll(VQTMediaGroupViewController& screen, double offset)
    {
        ScrollableContent::setContentOffset(*screen.contentScrollView(), offset);
        ASSERT_EQ(offsetOf(screen), offset);
    }
    /// Turns the main loop until `done`, for what the restore does after its pass.
    static bool settles(const std::function<bool()>& done) { return qbtest::MainLoopWaiter::runUntil(done); }

    static inline const std::string kStateKey = "CratesBrowserState";
    Ref<CrateSource> source = make<CrateSource>();
    Host host;
    Ref<VQPellucorViewController> library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    Ref<KWCMutableMediaGroup> root = qbtest::makeGroup("crates");
    Ref<NavigationController> navigation;
    Ref<Window> window;
};

TEST_F(GroupsScreenTest, AWideWindowShowsTheGroupsBesideTheFirstGroupsSongs)
{
    const Ref<VQTMediaGroupsViewController> screen = show({1024, 768});
    ASSERT_TRUE(screen->isSplit());
    ASSERT_NE(screen->splitNavigationController(), nullptr);
    const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
    const Ref<VQTMediaGroupViewController>& detail = screen->detailMediaGroupViewController();
    EXPECT_EQ(master->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(master->contentLayout(), VQTMediaGroupViewController::kLayoutTable);
    EXPECT_FALSE(master->clearSelectionOnAppear());
    EXPECT_EQ(master->tableView()->indexPathForSelectedRow(), (IndexPath{0, 0}));
    ASSERT_NE(detail->mediaGroup(), nullptr);
    EXPECT_EQ(detail->mediaGroup()->name(), "Warm-up");
    EXPECT_EQ(detail->numberOfContentRows(0), 3);

    // With a group chosen the controller browses its songs, and Select hands one to the host.
    screen->externalControlDown();
    screen->externalControlDown();
    EXPECT_EQ(detail->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1}));
    screen->externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].second, 1u);
    // Back takes the highlight off the songs first.
    screen->externalControlBack();
    EXPECT_FALSE(detail->externalControlIndexPathForHighlightedRow());
}

TEST_F(GroupsScreenTest, ANarrowWindowShowsTheGroupsAloneAndPushesAChosenOne)
{
    const Ref<VQTMediaGroupsViewController> screen = show({320, 568});
    ASSERT_FALSE(screen->isSplit());
    EXPECT_EQ(screen->splitNavigationController(), nullptr);
    const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
    EXPECT_EQ(master->view()->superview(), screen->view());
    EXPECT_TRUE(master->clearSelectionOnAppear());
    EXPECT_EQ(screen->detailMediaGroupViewController()->mediaGroup(), nullptr);
    master->didSelectRowAtIndexPath(*master->tableView(), {0, 1});
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const auto pushed = dynamicRefCast<VQTMediaGroupViewController>(navigation->topViewController());
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->mediaGroup()->name(), "Peak");
    // Back pops it.
    screen->externalControlBack();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(GroupsScreenTest, InAWideWindowBackHandsTheControllerToTheGroupsColumnFromItsChosenRow)
{
    const Ref<VQTMediaGroupsViewController> screen = show({1024, 768});
    ASSERT_TRUE(screen->isSplit());
    const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
    const Ref<VQTMediaGroupViewController>& detail = screen->detailMediaGroupViewController();
    VQPellucorExternalControl& link = *screen;
    link.externalControlTogglePreview();   // no song highlighted: the preview goes nowhere
    link.externalControlDown();
    ASSERT_EQ(detail->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));

    // Back: the songs lose the highlight and the chosen group's row becomes the groups' one.
    link.externalControlBack();
    EXPECT_FALSE(detail->externalControlIndexPathForHighlightedRow());
    EXPECT_EQ(master->tableView()->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(master->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    // Nothing chosen in the groups column now: Down and Select browse it. The chosen group
    // opens in the groups column, whose top screen the controller then browses.
    link.externalControlDown();
    EXPECT_EQ(master->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1}));
    link.externalControlSelect();
    EXPECT_EQ(master->tableView()->indexPathForSelectedRow(), (IndexPath{0, 1}));
    const Ref<NavigationController> column = screen->splitNavigationController()->masterNavigationController();
    ASSERT_EQ(column->viewControllers().size(), 2u);
    const auto opened = dynamicRefCast<VQTMediaGroupViewController>(column->topViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->mediaGroup()->name(), "Peak");
    window->layoutIfNeeded();
    link.externalControlDown();
    EXPECT_EQ(opened->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 0}));
    EXPECT_FALSE(detail->externalControlIndexPathForHighlightedRow());
    // Back with no song highlighted pops the groups column; the library stays open.
    link.externalControlBack();
    EXPECT_EQ(column->viewControllers().size(), 1u);
    EXPECT_EQ(host.closes, 0);
}

TEST_F(GroupsScreenTest, InANarrowWindowTheScreenOnTopBrowsesAndBackFromTheTopClosesTheLibrary)
{
    const Ref<VQTMediaGroupsViewController> screen = show({320, 568});
    ASSERT_FALSE(screen->isSplit());
    const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
    VQPellucorExternalControl& link = *screen;
    link.externalControlDown();
    link.externalControlDown();
    EXPECT_EQ(master->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1}));
    link.externalControlSelect();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const auto opened = dynamicRefCast<VQTMediaGroupViewController>(navigation->topViewController());
    ASSERT_NE(opened, nullptr);
    window->layoutIfNeeded();
    // The pushed group's songs take the commands; Select hands the highlighted one over.
    link.externalControlDown();
    link.externalControlDown();
    EXPECT_EQ(opened->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1}));
    EXPECT_EQ(master->externalControlIndexPathForHighlightedRow(), (IndexPath{0, 1}));
    link.externalControlSelect();
    ASSERT_EQ(host.choices.size(), 1u);
    EXPECT_EQ(host.choices[0].second, 1u);
    // Back pops the pushed screen; from the top it closes the library.
    link.externalControlBack();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(host.closes, 0);
    link.externalControlBack();
    EXPECT_EQ(host.closes, 1);
}

TEST_F(GroupsScreenTest, AWideScreensColumnStackAndDetailComeBackAndAVanishedGroupCutsTheStack)
{
    {
        const Ref<VQTMediaGroupsViewController> screen = show({1024, 768}, kStateKey);
        EXPECT_EQ(screen->detailMediaGroupViewController()->statePersistenceKey(), kStateKey + "MediaGroup");
        // Peak, chosen in the groups column, opens in that column; it is scrolled down.
        const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
        master->tableView()->selectRowAtIndexPath({0, 1}, false);   // as the table does before it tells
        master->didSelectRowAtIndexPath(*master->tableView(), {0, 1});
        window->layoutIfNeeded();
        const Ref<NavigationController>& column = screen->splitNavigationController()->masterNavigationController();
        const Ref<VQTMediaGroupViewController> peak = topGroupScreen(*column);
        ASSERT_NE(peak, nullptr);
        ASSERT_EQ(peak->mediaGroup()->name(), "Peak");
        ASSERT_NO_FATAL_FAILURE(scroll(*peak, 600.0));
        screen->initiateSaveState();
    }
    {
        // The next start: the column holds the groups and Peak again, at its place.
        const Ref<VQTMediaGroupsViewController> screen = show({1024, 768}, kStateKey);
        screen->initiateRestoreState();
        const Ref<NavigationController>& column = screen->splitNavigationController()->masterNavigationController();
        ASSERT_EQ(column->viewControllers().size(), 2u);
        const Ref<VQTMediaGroupViewController> peak = topGroupScreen(*column);
        ASSERT_NE(peak, nullptr);
        EXPECT_EQ(peak->mediaGroup()->name(), "Peak");
        const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
        EXPECT_TRUE(settles([&] { return offsetOf(*peak) == 600.0 && master->tableView()->indexPathForSelectedRow() == IndexPath{0, 1}; }))
            << offsetOf(*peak);
        EXPECT_EQ(screen->detailMediaGroupViewController()->mediaGroup()->name(), "Warm-up");
    }
    // Peak went away: the column stops before it.
    source->crates.erase("Peak");
    const Ref<VQTMediaGroupsViewController> screen = show({1024, 768}, kStateKey);
    screen->initiateRestoreState();
    EXPECT_EQ(screen->splitNavigationController()->masterNavigationController()->viewControllers().size(), 1u);
}

TEST_F(GroupsScreenTest, ANarrowScreensPushedGroupComesBackAtItsPlace)
{
    {
        const Ref<VQTMediaGroupsViewController> screen = show({320, 568}, kStateKey);
        const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
        master->tableView()->selectRowAtIndexPath({0, 1}, false);   // as the table does before it tells
        master->didSelectRowAtIndexPath(*master->tableView(), {0, 1});
        window->layoutIfNeeded();
        const Ref<VQTMediaGroupViewController> peak = topGroupScreen(*navigation);
        ASSERT_NE(peak, nullptr);
        ASSERT_NO_FATAL_FAILURE(scroll(*peak, 500.0));
        StateArchive archive;
        ASSERT_TRUE(screen->saveState(archive));
        const Value stack = archive.decodeValue(VQTMediaGroupsViewController::kCompactScreenStateKey)[VQTMediaGroupsViewController::kNavigationStateKey];
        ASSERT_EQ(stack.count(), 2u);
        EXPECT_EQ(stack.asArray()[0][VQTMediaGroupsViewController::kMediaGroupURIKey].asString(), "crates:crates");
        EXPECT_EQ(stack.asArray()[1][VQTMediaGroupsViewController::kMediaGroupURIKey].asString(), "crates:Peak");
        EXPECT_TRUE(stack.asArray()[1][VQTMediaGroupsViewController::kContentInsetKey].isDictionary());
        screen->initiateSaveState();
    }
    const Ref<VQTMediaGroupsViewController> screen = show({320, 568}, kStateKey);
    screen->initiateRestoreState();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    const Ref<VQTMediaGroupViewController> peak = topGroupScreen(*navigation);
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak->mediaGroup()->name(), "Peak");
    EXPECT_TRUE(settles([&] { return offsetOf(*peak) == 500.0; })) << offsetOf(*peak);
}

TEST_F(GroupsScreenTest, WithoutAKeyNothingIsKeptAndWithoutAStateTheFirstGroupIsShown)
{
    {
        const Ref<VQTMediaGroupsViewController> screen = show({1024, 768});
        StateArchive archive;
        EXPECT_FALSE(screen->saveState(archive));
        EXPECT_TRUE(archive.values().empty());
        EXPECT_FALSE(screen->detailMediaGroupViewController()->statePersistenceKey());
    }
    // Nothing stored under the key: the default selection, the first group in the detail.
    const Ref<VQTMediaGroupsViewController> screen = show({1024, 768}, kStateKey);
    const Ref<VQTMediaGroupViewController>& master = screen->masterMediaGroupViewController();
    master->tableView()->deselectRowAtIndexPath({0, 0}, false);
    screen->detailMediaGroupViewController()->setMediaGroup(nullptr);
    screen->initiateRestoreState();
    EXPECT_EQ(master->tableView()->indexPathForSelectedRow(), (IndexPath{0, 0}));
    ASSERT_NE(screen->detailMediaGroupViewController()->mediaGroup(), nullptr);
    EXPECT_EQ(screen->detailMediaGroupViewController()->mediaGroup()->name(), "Warm-up");
}

}  // namespace groupsscreentests
