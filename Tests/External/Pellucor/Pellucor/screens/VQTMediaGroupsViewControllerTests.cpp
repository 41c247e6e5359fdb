// A tree of groups as a DJ meets it without a window server: in a wide window the groups
// beside the first group's songs, in a narrow one the groups alone with a chosen one pushed,
// both lists kept as tables, and a controller browsing the songs column once a group is chosen,
// handed back to the groups column by Back, and in a narrow window the screen on top.
#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTMediaGroupViewController.h"
#include "Pellucor/screens/VQTMediaGroupsViewController.h"
#include "Pellucor/screens/VQTSplitNavigationController.h"
#include "External/Pellucor/PellucorTestObjects.h"

#include "Platform/Foundation/Defaults.h"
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

class GroupsScreenTest : public qbtest::GuiApplicationSuite {
protected:
    GroupsScreenTest()
    {
        library->setDelegate(&host);
        // The library's default is the grid; these lists must stay tables whatever is stored.
        Defaults::standard().setIntegerForKey(VQTMediaGroupViewController::kLayoutGrid, "itunesMediaContentLayout");
        root->setPresentationClass(&KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
        KWCMediaGroupArray crates;
        for (const char* name : {"Warm-up", "Peak", "Closing"}) {
            auto crate = qbtest::makeGroup(name);
            crate->setName(name);
            KWCMediaObjectArray songs;
            for (int i = 0; i < 3; ++i) {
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
    ~GroupsScreenTest() override { Defaults::standard().removeObjectForKey("itunesMediaContentLayout"); }
    Ref<VQTMediaGroupsViewController> show(Size size)
    {
        auto screen = make<VQTMediaGroupsViewController>();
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

}  // namespace groupsscreentests
