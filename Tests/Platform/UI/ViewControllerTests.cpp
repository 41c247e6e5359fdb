/*
 * Exercises the controllers that put other controllers or views on screen: navigation stack,
 * popover, edit menu and modal presentation, along with the size class a window gives its views.
 * Each test places views in the fixture's 600 by 400 window, acts through method calls or injected
 * taps, then reads back the frames, the parent and presenter links and the recorded appearance
 * calls. The edit menu is one shared object that outlives a test, whereas the windows and
 * controllers are made anew.
 */
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include "Support/GuiApplicationSuite.h"

#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::make;
using platform::Rect;
using platform::TouchPhase;

// A plain controller with a title that notes some of its life-cycle calls in order. The end of
// appearing is not noted, so a page that is on screen reads "loaded", "will appear".
class Page final : public platform::ViewController {
public:
    explicit Page(std::string name) { setTitle(std::move(name)); }
    std::vector<std::string> log;
    void viewDidLoad() override { log.push_back("loaded"); }
    void viewWillAppear(bool) override { log.push_back("will appear"); }
    void viewDidDisappear(bool) override { log.push_back("did disappear"); }
};

class ViewControllerTest : public qbtest::GuiApplicationSuite {
protected:
    ViewControllerTest() { window->drawFrame(); }
    // Begins one second after the previous touch and lifts 0.05 later, so the clock keeps rising:
    // the first tap runs from 11.0 to 11.05, the second begins at 12.05.
    void tap(double x, double y)
    {
        window->injectTouch(0, TouchPhase::began, {x, y}, time += 1.0);
        window->injectTouch(0, TouchPhase::ended, {x, y}, time += 0.05);
    }
    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 600, 400});
    double time = 10.0;
};

TEST_F(ViewControllerTest, ANavigationStackShowsItsTopAndGoesBack)
{
    auto root = make<Page>("Settings");
    auto navigation = make<platform::NavigationController>(root);
    navigation->view()->setFrame(window->bounds());
    EXPECT_EQ(root->log, (std::vector<std::string>{"loaded"}));   // loaded off screen: not told
    // The window's root screen comes on screen as the program's shows it.
    navigation->beginAppearanceTransition(true, false);
    window->addSubview(navigation->view());
    navigation->endAppearanceTransition();
    window->drawFrame();
    EXPECT_EQ(navigation->titleLabel()->text(), "Settings");
    EXPECT_TRUE(navigation->backButton()->isHidden());
    EXPECT_EQ(root->navigationController(), navigation);

    auto skin = make<Page>("Skin");
    navigation->pushViewController(skin, false);
    window->drawFrame();
    EXPECT_EQ(navigation->topViewController(), skin);
    EXPECT_EQ(navigation->titleLabel()->text(), "Skin");
    EXPECT_TRUE(skin->view()->isDescendantOf(*window));
    // The covered page's view is taken out of the hierarchy, not just hidden beneath the new one.
    EXPECT_FALSE(root->view()->superview());
    EXPECT_EQ(root->log, (std::vector<std::string>{"loaded", "will appear", "did disappear"}));

    // The point lies in the bar at the top left. After the pop, the page that was removed also
    // loses its link to the parent.
    tap(40, 20);   // the back button
    window->drawFrame();
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_FALSE(skin->parentViewController());
    EXPECT_FALSE(navigation->popViewController(false));   // the root stays
}

// A page laid out by autoresizing (as an interface file lays one out) keeps its layout in a
// navigation controller that gets its size only after the page is on its stack.
TEST_F(ViewControllerTest, APageKeepsItsAutoresizedLayoutInANavigationControllerSizedLater)
{
    auto page = make<Page>("Effects");
    const auto root = page->view();
    root->setFrame({0, 0, 240, 220});
    auto top = make<platform::View>(Rect{6, 4, 228, 26});
    // Only the width may change, so the height of 26 and the left and right margins of 6 must hold
    // at every size.
    top->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth);
    auto list = make<platform::View>(Rect{0, 34, 240, 186});
    list->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    root->addSubview(top);
    root->addSubview(list);
    auto navigation = make<platform::NavigationController>(page);
    window->addSubview(navigation->view());
    window->drawFrame();   // still without a size
    // The bar takes its height from the top, so adding it leaves the page exactly the 240 by 220
    // it was laid out for. Had the frame drawn without a size squeezed the flexible parts, they
    // would not come back to their old frames here.
    navigation->view()->setFrame({0, 0, 240, 220 + platform::NavigationController::kBarHeight});
    window->drawFrame();
    EXPECT_EQ(root->frame().size(), (platform::Size{240, 220}));
    EXPECT_EQ(top->frame(), (Rect{6, 4, 228, 26}));
    EXPECT_EQ(list->frame(), (Rect{0, 34, 240, 186}));
    // Made larger, the flexible parts grow and the margins stay.
    navigation->view()->setFrame({0, 0, 300, 320 + platform::NavigationController::kBarHeight});
    window->drawFrame();
    // The page grew by 60 across and 100 down: the top strip goes from 228 to 288, and the list
    // from 240 by 186 to 300 by 286.
    EXPECT_EQ(top->frame(), (Rect{6, 4, 288, 26}));
    EXPECT_EQ(list->frame(), (Rect{0, 34, 300, 286}));
}

TEST_F(ViewControllerTest, APopoverSitsBesideItsRectangleAndClosesOnATapOutside)
{
    auto content = make<Page>("BPM");
    content->setPreferredContentSize({200, 100});
    auto popover = make<platform::PopoverController>(content);
    // The anchor spans 250 to 350 across and 300 to 340 down. That leaves 300 points above it but
    // only 60 below, which decides the sides tried further on.
    auto anchor = make<platform::View>(Rect{250, 300, 100, 40});
    window->addSubview(anchor);
    int closed = 0;
    popover->setDidDismiss([&] { ++closed; });
    // The rectangle is given in the anchor's own coordinates, while the popover's frame is read in
    // the window's.
    ASSERT_TRUE(popover->presentFromRect(anchor->bounds(), *anchor, platform::PopoverArrow::down, false));
    EXPECT_EQ(popover->arrowDirection(), platform::PopoverArrow::down);
    const Rect frame = popover->popoverFrame();
    EXPECT_EQ(frame.size(), (platform::Size{200, 100}));
    EXPECT_LE(frame.maxY(), 300.0);           // above the rectangle, its arrow pointing down at it
    // The popover is centred on the anchor, whose middle is at 250 + 50 = 300.
    EXPECT_NEAR(frame.midX(), 300.0, 1e-9);
    tap(frame.midX(), frame.midY());          // inside: stays
    EXPECT_TRUE(popover->isPopoverVisible());
    // This point is outside both the popover and the anchor. The tap closes the popover and runs
    // the dismissal callback once.
    tap(20, 380);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(closed, 1);

    // Up is asked for but does not fit below: the next permitted side is taken.
    ASSERT_TRUE(popover->presentFromRect(anchor->bounds(), *anchor, platform::PopoverArrow::up | platform::PopoverArrow::right, false));
    EXPECT_EQ(popover->arrowDirection(), platform::PopoverArrow::right);
    popover->dismiss(false);
    // A view outside every window offers nowhere to show the popover, so presenting reports
    // failure.
    EXPECT_FALSE(popover->presentFromRect({}, *make<platform::View>(), platform::PopoverArrow::any, false));   // no window
}

TEST_F(ViewControllerTest, AWindowNarrowerThanTwoPopoversIsCompactAcross)
{
    using platform::UserInterfaceSizeClass;
    struct Case {
        double width;
        UserInterfaceSizeClass expected;
    };
    const auto page = make<Page>("Library");
    // Without a window there is no width to measure, and the answer falls back to regular.
    EXPECT_EQ(platform::horizontalSizeClassOf(*page->view()), UserInterfaceSizeClass::regular);   // in no window
    // 639 and 640 pin the boundary: exactly 640 counts as regular already.
    for (const Case c : {Case{320.0, UserInterfaceSizeClass::compact}, Case{639.0, UserInterfaceSizeClass::compact},
                         Case{640.0, UserInterfaceSizeClass::regular}, Case{1024.0, UserInterfaceSizeClass::regular}}) {
        const auto shared = make<platform::Window>(Rect{0, 0, c.width, 700});
        const auto holder = make<platform::View>(Rect{0, 0, 100, 100});   // a small view in a wide window counts the window
        shared->addSubview(holder);
        // The same page view goes into a fresh window each round, so the answer has to follow the
        // window it is in now and cannot be kept from the round before.
        holder->addSubview(page->view());
        EXPECT_EQ(platform::horizontalSizeClassOf(*page->view()), c.expected) << c.width;
    }
}

/// A responder that copies and loads.
class Item final : public platform::View {
public:
    using View::View;
    std::vector<std::string> performed;
    bool canBecomeFirstResponder() const override { return true; }
    // Answers for exactly two actions; the menu relies on this to decide which of its items to
    // offer.
    bool canPerformAction(std::string_view action, platform::Object*) const override { return action == "copy:" || action == "load:"; }
    void performAction(std::string_view action, platform::Object*) override { performed.emplace_back(action); }
};

TEST_F(ViewControllerTest, TheEditMenuOffersWhatTheResponderChainCanDo)
{
    auto item = make<Item>(Rect{100, 100, 200, 44});
    window->addSubview(item);
    // The menu asks the responder chain, which starts at the first responder, so this must succeed
    // before the menu is shown.
    ASSERT_TRUE(item->becomeFirstResponder());
    auto& menu = platform::MenuController::shared();
    // Only "Load" and "Local" are added here. "Copy" is an item the menu brings along itself, and
    // "Local" drops out because the item refuses its action.
    menu.setMenuItems({{"Load", "load:"}, {"Local", "syncLocally:"}});
    menu.setTargetRect(item->bounds(), *item);
    menu.setMenuVisible(true, false);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string>{"Copy", "Load"}));
    EXPECT_LE(menu.menuFrame().maxY(), 100.0);   // above the item
    // Choosing an item sends its action to the responder and closes the menu in one step.
    EXPECT_TRUE(menu.chooseItem("Load"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(item->performed, (std::vector<std::string>{"load:"}));

    menu.setMenuVisible(true, false);
    tap(590, 390);   // elsewhere
    EXPECT_FALSE(menu.isMenuVisible());
    // A hidden menu accepts no choice, even for a title it offered a moment ago.
    EXPECT_FALSE(menu.chooseItem("Copy"));
    // The menu is shared by the whole process, so the added items are removed again before another
    // test can see them.
    menu.setMenuItems({});
}

TEST_F(ViewControllerTest, APresentedControllerCoversTheWindowUntilDismissed)
{
    auto root = make<Page>("Main");
    root->view()->setFrame(window->bounds());
    window->addSubview(root->view());
    auto sheet = make<Page>("Panel");
    sheet->setModalPresentationStyle(platform::ModalPresentationStyle::formSheet);
    sheet->setPreferredContentSize({300, 200});
    int completions = 0;
    ASSERT_TRUE(root->presentViewController(sheet, true, [&] { ++completions; }));
    // The completion has run by the time the call returns, although animation was asked for.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), root);
    // The sheet is centred in the window: (600 - 300) / 2 = 150 and (400 - 200) / 2 = 100.
    EXPECT_EQ(sheet->view()->convertRectToView(sheet->view()->bounds(), window.get()), (Rect{150, 100, 300, 200}));
    // A tap beside the sheet reaches the cover, never the screen beneath.
    const auto hit = window->hitTest({20, 20}, nullptr);
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit->isDescendantOf(*root->view()));

    auto other = make<Page>("Other");
    EXPECT_FALSE(root->presentViewController(other, false));   // one at a time
    // A refused presentation must leave the controller untouched, so its view has not even been
    // loaded.
    EXPECT_FALSE(other->isViewLoaded());
    EXPECT_FALSE(root->presentViewController(root, false));

    // The sheet presents a full-screen page; dismissing from the sheet's own page asks its presenter.
    ASSERT_TRUE(sheet->presentViewController(other, false));
    EXPECT_EQ(other->view()->convertRectToView(other->view()->bounds(), window.get()), window->bounds());
    EXPECT_FALSE(root->presentViewController(other, false));   // presented elsewhere already
    // Dismissing at the bottom takes down everything above it: the page on top loses its window as
    // well, and the completion runs once for the whole chain.
    root->dismissViewControllerAnimated(true, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentedViewController(), nullptr);
    EXPECT_FALSE(sheet->view()->window());
    EXPECT_FALSE(other->view()->window());
    // One appearance and one disappearance in total, even though the sheet was also covered by
    // another page before it was taken down.
    EXPECT_EQ(sheet->log, (std::vector<std::string>{"loaded", "will appear", "did disappear"}));
    // The same point that met the cover before now reaches the root's view, so the cover is gone
    // too.
    EXPECT_EQ(window->hitTest({20, 20}, nullptr), root->view());

    // Nothing presented: the completion still runs; a view in no window presents nothing.
    root->dismissViewControllerAnimated(false, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    auto detached = make<Page>("Detached");
    EXPECT_FALSE(detached->presentViewController(sheet, false));
    // The sheet can be presented again, which shows that the earlier dismissal and the refused
    // attempt left no presenter behind on it.
    ASSERT_TRUE(root->presentViewController(sheet, false));
    sheet->dismissViewControllerAnimated(false);   // the presented one asks its presenter
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
