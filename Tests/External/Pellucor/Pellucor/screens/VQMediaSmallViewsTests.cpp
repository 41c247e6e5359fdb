// The small views the library's screens are built from and the questions they ask of the
// platform: the navigation bar's hanging border line, the drawer's divider, the list table's
// and grid's pull to reload, a date's ISO 8601 text, the device tests and the navigation
// controller that hosts a view.
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/model/VQCDateExtensions.h"
#include "Pellucor/screens/VQDeviceExtensions.h"
#include "Pellucor/screens/VQMediaCollectionView.h"
#include "Pellucor/screens/VQMediaItemsContainerView.h"
#include "Pellucor/screens/VQMediaNavigationBar.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"
#include "Pellucor/screens/VQMediaTableView.h"
#include "Pellucor/screens/VQResponderExtensions.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace smallviewstests {

using namespace platform;

// Adds nothing to the application suite but a name, which the pull-to-reload tests below build on
// as well.
class SmallViewsTest : public qbtest::GuiApplicationSuite {};

TEST_F(SmallViewsTest, TheNavigationBarsBorderHangsBelowItAcrossItsWidth)
{
    auto bar = make<VQMediaNavigationBar>(Rect{0, 0, 320, 44});
    ASSERT_EQ(bar->borderView()->superview().get(), bar.get());
    // Until the bar is laid out only the line's height of one point is settled. Its width and
    // position come from the layout, which is why layoutIfNeeded has to run before the next check.
    EXPECT_EQ(bar->borderView()->frame(), (Rect{0, 0, 0, 1}));
    EXPECT_TRUE(bar->borderColor()->isEqual(*Color::blackColor()));
    bar->layoutIfNeeded();
    // The line starts at y 44, just past the bar's own height, so it lies outside the bar's
    // bounds.
    EXPECT_EQ(bar->borderView()->frame(), (Rect{0, 44, 320, 1}));
    // A theme's "borderColor" colours the line.
    bar->setValueForKey(Value(Color::rgb(1, 0, 0)), VQMediaNavigationBar::kBorderColor);
    EXPECT_TRUE(bar->borderView()->backgroundColor()->isEqual(*Color::rgb(1, 0, 0)));
    // A second size shows that the line follows the bar's current bounds: 64 points down and 768
    // wide.
    bar->setFrame({0, 0, 768, 64});
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->borderView()->frame(), (Rect{0, 64, 768, 1}));
}

TEST_F(SmallViewsTest, TheLibrarysNavigationControllersShowTheBarWithItsBorder)
{
    auto navigation = make<NavigationController>(make<ViewController>());
    auto bar = make<VQMediaNavigationBar>();
    // Has to come before the first use of view(), which makes the view and settles which bar it
    // holds.
    navigation->setNavigationBar(bar);
    auto window = make<Window>(Rect{0, 0, 320, 480});
    navigation->view()->setFrame({0, 0, 320, 480});
    window->addSubview(navigation->view());
    window->layoutIfNeeded();
    EXPECT_EQ(navigation->navigationBar(), bar);
    // The bar was made without a frame, so its size here comes wholly from the navigation
    // controller.
    EXPECT_EQ(bar->frame(), (Rect{0, 0, 320, NavigationController::kBarHeight}));
    EXPECT_EQ(bar->borderView()->frame(), (Rect{0, NavigationController::kBarHeight, 320, 1}));
    // Too late once the view is made: the bar stays.
    navigation->setNavigationBar(make<VQMediaNavigationBar>());
    EXPECT_EQ(navigation->navigationBar(), bar);
}

TEST_F(SmallViewsTest, TheContainersDividerRunsFromTheTopInsetToTheBottom)
{
    auto pane = make<VQMediaItemsContainerView>(Rect{0, 0, 300, 500});
    pane->setDividerInset({10, 20, 30, 0});
    // With insets of 10 at the top and 20 at the left, the line starts at (20, 10). Its height is
    // 500 - 10 = 490: the bottom inset of 30 is not taken off.
    EXPECT_EQ(pane->dividerRect(), (Rect{20, 10, 1, 490}));
}

// The table and the grid of the list screens offer pull to reload alike.
template <class List>
class PullToReloadTest : public SmallViewsTest {};
using PullToReloadLists = ::testing::Types<VQMediaTableView, VQMediaCollectionView>;
// Runs each test below once for the table and once for the grid, with TypeParam standing for the
// one under test.
TYPED_TEST_SUITE(PullToReloadTest, PullToReloadLists);

TYPED_TEST(PullToReloadTest, PullToReloadShowsTheRefreshControlOnceAndAPullTellsItsTarget)
{
    auto table = make<TypeParam>(Rect{0, 0, 320, 400});
    const Ref<RefreshControl> control = table->refreshControl();  // made, not shown
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->superview(), nullptr);
    EXPECT_FALSE(table->allowsPullToReload());
    // Counts the control among the list's children. Looking only at its superview would not show
    // that it had been added twice.
    const auto held = [&] {
        const std::vector<Ref<View>>& children = table->subviews();
        return std::count(children.begin(), children.end(), Ref<View>(control));
    };
    table->setAllowsPullToReload(true);
    // The second call must change nothing: one control in the list, and the same one as before.
    table->setAllowsPullToReload(true);
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(table->refreshControl(), control);

    // A pull 100 points down through the window, let go: the control refreshes and tells.
    int pulls = 0;
    control->addTarget(*table, [&pulls](Object&, Control&, Event*) { ++pulls; }, ControlEvent::valueChanged);
    auto window = make<Window>(Rect{0, 0, 320, 400});
    window->addSubview(table);
    window->layoutIfNeeded();
    // The control sits directly above the content, at a negative y of its own height, so it is out
    // of sight until the list is pulled down.
    EXPECT_EQ(control->frame(), (Rect{0, -RefreshControl::kHeight, 320, RefreshControl::kHeight}));
    // The finger goes from y 100 to y 200 in two moves. The target must be told once for the whole
    // pull, not once for each move.
    window->injectTouch(0, TouchPhase::began, {160, 100}, 1.0);
    window->injectTouch(0, TouchPhase::moved, {160, 150}, 1.1);
    window->injectTouch(0, TouchPhase::moved, {160, 200}, 1.2);
    window->injectTouch(0, TouchPhase::ended, {160, 200}, 1.3);
    EXPECT_EQ(pulls, 1);
    EXPECT_TRUE(control->isRefreshing());
    // While it refreshes, the inset keeps room for the control and the offset rests at minus its
    // height, so it stays in view after the finger is lifted.
    EXPECT_EQ(table->contentInset().top, RefreshControl::kHeight);
    EXPECT_EQ(table->contentOffset(), -RefreshControl::kHeight);
    // Inset and offset are back at zero as soon as this returns, with no frame or time in between.
    control->endRefreshing();
    EXPECT_EQ(table->contentInset().top, 0.0);
    EXPECT_EQ(table->contentOffset(), 0.0);
    // A short pull does nothing.
    window->injectTouch(0, TouchPhase::began, {160, 100}, 2.0);
    // Forty points are too few to set off a refresh, where the hundred above were enough.
    window->injectTouch(0, TouchPhase::moved, {160, 140}, 2.1);
    window->injectTouch(0, TouchPhase::ended, {160, 140}, 2.2);
    EXPECT_EQ(pulls, 1);
    EXPECT_FALSE(control->isRefreshing());

    table->setAllowsPullToReload(false);
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(control->superview(), nullptr);
}

TYPED_TEST(PullToReloadTest, TheThemesRefreshColourReachesTheControlAndALookWithoutOneGivesItsOwnGrey)
{
    // The two lists take their colours from different style sets, so the name depends on the type
    // under test.
    const std::string set = std::is_same_v<TypeParam, VQMediaTableView> ? "itunesTableViewStyles" : "itunesCollectionViewStyles";
    auto list = make<TypeParam>(Rect{0, 0, 320, 400});
    const Ref<RefreshControl> control = list->refreshControl();
    // Read before a theme is set, to have the control's own colour to compare with at the end.
    const Ref<Color> ownGrey = control->spinner()->color();
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7DarkTheme>());
    list->setThemeStyleName(Value(set));
    ASSERT_NE(control->tintColor(), nullptr);
    // Opaque white, the dark look's colour, which must reach both the tint and the spinner.
    EXPECT_EQ(control->tintColor()->argb(), 0xFFFFFFFFu);
    EXPECT_EQ(control->spinner()->color()->argb(), 0xFFFFFFFFu);
    // The light look has no colour for it: the control is grey again.
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    // Changing the theme is enough, and the style name need not be set again. A null tint makes
    // the spinner fall back on its own colour, so no white is left over.
    EXPECT_EQ(control->tintColor(), nullptr);
    EXPECT_EQ(control->spinner()->color()->argb(), ownGrey->argb());
    // The manager is shared, so the theme is taken away again for the tests that follow.
    VQPellucorThemeManager::sharedManager().setTheme(nullptr);
}

TEST(DateExtensionsTest, ADateIsWrittenInISO8601InUTC)
{
    EXPECT_EQ(vq_iso8601String(Date::from1970(1425211509.0)), "2015-03-01T12:05:09Z");
    // Three quarters of a second past :09 still reads :09, where rounding would give :10.
    EXPECT_EQ(vq_iso8601String(Date::from1970(1425211509.75)), "2015-03-01T12:05:09Z");  // seconds cut, not rounded
    EXPECT_EQ(vq_iso8601String(Date::from1970(0.0)), "1970-01-01T00:00:00Z");
    // Not a number has no place in the calendar, so the text is empty.
    EXPECT_EQ(vq_iso8601String(Date::from1970(std::numeric_limits<double>::quiet_NaN())), "");
}

// Saves the global device profile before each test and puts it back after it, even when the test
// fails. These tests need no window, so they do without the application suite.
class DeviceExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { _saved = DeviceProfile::current(); }
    void TearDown() override { DeviceProfile::setCurrent(_saved); }
    DeviceProfile _saved;
};

TEST_F(DeviceExtensionsTest, TheDeviceTestsFollowTheIdiomAndTheScreensLongerSide)
{
    struct Case {
        DeviceProfile::Idiom idiom;
        double width, height;
        bool phone, plus, six, pro;
    };
    using Idiom = DeviceProfile::Idiom;
    // Among phones the longer side decides: 736 and 667 each answer to one test, and 568 to
    // neither. The tablet of 414 x 736 shows that the idiom counts as well as the size, and only
    // the tablet with 1366 passes the last test.
    const Case cases[] = {
        {Idiom::phone, 414, 736, true, true, false, false},
        {Idiom::phone, 736, 414, true, true, false, false},  // either orientation
        {Idiom::phone, 375, 667, true, false, true, false},
        {Idiom::phone, 320, 568, true, false, false, false},
        {Idiom::tablet, 414, 736, false, false, false, false},
        {Idiom::tablet, 1024, 1366, false, false, false, true},
        {Idiom::tablet, 768, 1024, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from the saved profile, so only the idiom and the screen size change.
        DeviceProfile profile = _saved;
        profile.idiom = c.idiom;
        profile.screenSizeInPoints = {c.width, c.height};
        DeviceProfile::setCurrent(profile);
        const std::string where = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(vq_deviceIsiPhone(), c.phone) << where;
        EXPECT_EQ(vq_deviceIsiPhone6Plus(), c.plus) << where;
        EXPECT_EQ(vq_deviceIsiPhone6(), c.six) << where;
        EXPECT_EQ(vq_deviceIsiPadPro(), c.pro) << where;
    }
}

TEST_F(SmallViewsTest, AViewFindsTheNavigationControllerThatHostsIt)
{
    auto screen = make<ViewController>();
    auto navigation = make<NavigationController>(screen);
    auto window = make<Window>(Rect{0, 0, 320, 480});
    navigation->view()->setFrame({0, 0, 320, 480});
    window->addSubview(navigation->view());
    window->layoutIfNeeded();
    auto label = make<View>(Rect{0, 0, 10, 10});
    // The label knows nothing of the stack itself. The controller has to be found upwards from it,
    // through the view of the screen that the stack shows.
    screen->view()->addSubview(label);
    EXPECT_EQ(vq_hostingNavigationController(*label), navigation);
    // Asked about a navigation controller, the function answers that controller itself.
    EXPECT_EQ(vq_hostingNavigationController(*navigation), navigation);
    auto loose = make<View>(Rect{0, 0, 10, 10});
    auto other = make<Window>(Rect{0, 0, 100, 100});
    other->addSubview(loose);
    // This view is in a window but in no navigation stack, so the search upwards ends with null.
    EXPECT_EQ(vq_hostingNavigationController(*loose), nullptr);
    // A search display answers the stack it shows its results in.
    auto search = make<VQMediaSearchDisplayViewController>();
    // This controller is in no window here, so the answer comes from the stack it names and not
    // from a chain of views.
    EXPECT_EQ(vq_hostingNavigationController(*search), search->hostingNavigationController());
}

}  // namespace smallviewstests
