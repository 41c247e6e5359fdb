// The library's frame as a DJ meets it, without a window server: the containers built for the
// sources asked for, the source kept between runs, the tab bar's places, the More list and its
// reordering, the saved state of a container across a restart and a damaged one, and the
// constraints of the visual format the screens are laid out with.
#include "Pellucor/look/VQMediaTableViewCell.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQMediaStateStore.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"
#include "Pellucor/screens/VQPellucorSourceSwitchCell.h"
#include "Pellucor/screens/VQPellucorSourceSwitchViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTSplitNavigationController.h"
#include "Pellucor/screens/VQTStackNavigationController.h"
#include "Pellucor/screens/VQiTunesSourceViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/ViewSnapshot.h"
#include "Platform/UI/Window.h"
#include "Support/AppearanceJournalScreen.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

// Keys of the standard defaults that forget() clears before and after a case. The defaults outlive
// a case, so a setting written in one would steer the next, for example through a stored source or
// tab order. A case that writes a key not listed here, such as the counting screens' state keys or
// the key for several sources, removes it itself at its end.
const std::vector<std::string> kTouchedSettings{VQPellucorViewController::kCurrentSourceSetting,
                                                VQPellucorViewController::kThemeStyleSetting,
                                                VQPellucorViewController::kDisplayModeSetting,
                                                VQPellucorViewController::kHasUserSeenSpotifySourceSetting,
                                                VQPellucorViewController::kHasUserSeenSourceSwitcherSetting,
                                                VQiTunesSourceViewController::kTabOrderKey,
                                                "VQiTunesSourceViewController - iTunes"};

// Cases share three pieces of process-wide state: the standard defaults, the current device
// profile and the theme manager's theme. The fixture resets them around a case, so a library built
// inside starts as on a first run, and a case is free to change any of them without putting it
// back.
class VQPellucorLibraryScreensTest : public qbtest::GuiApplicationSuite {
protected:
    // The profile is read before anything changes it, because useIdiom() builds on this copy and
    // TearDown() puts it back.
    void SetUp() override
    {
        _saved = DeviceProfile::current();
        forget();
        // Each case starts without a theme, whatever an earlier case of another suite installed:
        // a theme makes a container load its tabs' stacks, which tell their roots they appear.
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }
    // Runs after a failed ASSERT as well, which leaves the test body early, so the next case still
    // finds the settings cleared, the profile restored and no theme installed.
    void TearDown() override
    {
        forget();
        DeviceProfile::setCurrent(_saved);
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }
    static void forget()
    {
        for (const std::string& key : kTouchedSettings) Defaults::standard().removeObjectForKey(key);
    }
    // Starts from the saved profile, not the current one, so repeated calls in a loop do not pile
    // up changes: the idiom differs and the other fields, the screen size among them, stay those
    // of the run. Call it before building a controller whose layout depends on the idiom.
    void useIdiom(DeviceProfile::Idiom idiom)
    {
        DeviceProfile profile = _saved;
        profile.idiom = idiom;
        DeviceProfile::setCurrent(profile);
    }
    /// `controller`'s view filling a window of `size`, laid out.
    static Ref<Window> show(ViewController& controller, Size size)
    {
        auto window = make<Window>(Rect{0, 0, size.width, size.height});
        // Asking for the view is what loads it. No appearance call is made here, so a case that
        // needs viewWillAppear() or an appearance transition sends it itself after this returns.
        const Ref<View> view = controller.view();
        view->setFrame({0, 0, size.width, size.height});
        window->addSubview(view);
        window->layoutIfNeeded();
        return window;
    }
    // The titles in bar order. When there are more tabs than places, the More item is among them,
    // as the last.
    static std::vector<std::string> barTitles(VQMediaTabBar& bar)
    {
        std::vector<std::string> titles;
        for (const Ref<TabBarItem>& item : bar.items()) titles.push_back(item->title());
        return titles;
    }
    // The device profile as it was before the case: the base of useIdiom() and what TearDown()
    // restores.
    DeviceProfile _saved;
};

TEST(LayoutConstraintTest, AVisualFormatPlacesAColumnAndTheRestAndFollowsAChangedConstant)
{
    auto container = make<View>(Rect{0, 0, 1024, 700});
    auto left = make<View>(), right = make<View>();
    container->addSubview(left);
    container->addSubview(right);
    // Yields four constraints: the leading edge, the width of a, the 1-point gap and the trailing
    // edge. In the 1024-point container b starts at 0 + 300 + 1 = 301 and takes the remaining 723
    // points; with a at 250 it starts at 251 and takes 773.
    const LayoutConstraints row =
        container->addConstraintsWithVisualFormat("H:|-0-[a(300)]-1-[b]-0-|", {{"a", left}, {"b", right}});
    container->addConstraintsWithVisualFormat("V:|[a]|", {{"a", left}});
    // Nothing ties b to the bottom edge, so its height rests on the minimum of 100. The top
    // spacing of 20 has a priority of 750 and is not required, but no other constraint opposes it,
    // so it holds in full.
    container->addConstraintsWithVisualFormat("V:|-(20@750)-[b(>=100)]", {{"b", right}});
    container->layoutIfNeeded();
    EXPECT_EQ(left->frame(), (Rect{0, 0, 300, 700}));
    EXPECT_EQ(right->frame(), (Rect{301, 20, 723, 100}));
    // Changing the column's width moves the rest.
    ASSERT_EQ(row.size(), 4u);
    // Looked up by attribute and not by position, so the case does not depend on the order in
    // which the format's constraints are returned.
    const auto width = std::find_if(row.begin(), row.end(), [](const Ref<LayoutConstraint>& constraint) {
        return constraint->firstAttribute() == LayoutConstraint::Attribute::width;
    });
    ASSERT_NE(width, row.end());
    (*width)->setConstant(250);
    container->layoutIfNeeded();
    EXPECT_EQ(right->frame(), (Rect{251, 20, 773, 100}));

    // A bad format comes back as an error value, so ok() has to be asked before the constraints
    // are used. A name that is not in the map is reported with that name in the description; a
    // bracket left open fails too.
    const auto unknown = LayoutConstraint::constraintsWithVisualFormat("H:|[a]-[missing]|", {{"a", left}});
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().description().find("missing"), std::string::npos);
    EXPECT_FALSE(LayoutConstraint::constraintsWithVisualFormat("H:|[a", {{"a", left}}).ok());
}

// The sources are asked for as 4, 1. The containers come out sorted by tag, 1 then 4, while
// activeSources() keeps the order given, so an index into one list must not be used on the other.
TEST_F(VQPellucorLibraryScreensTest, ContainersFollowTagOrderAndTheSourceIsKept)
{
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{4, 1});
    ASSERT_EQ(library->sourceViewControllers().size(), 2u);
    EXPECT_EQ(library->sourceViewControllers()[0]->sourceItem()->tag(), 1);
    EXPECT_EQ(library->sourceViewControllers()[0]->sourceItem()->themePrefix(), "itunes");
    EXPECT_EQ(library->sourceViewControllers()[1]->sourceItem()->tag(), 4);
    EXPECT_EQ(library->activeSources(), (std::vector<std::int32_t>{4, 1}));
    // No source is stored at this point, since SetUp() cleared the setting. The restore then
    // settles on 1 and writes that choice back, so the setting and the library agree from here on.
    library->initiateRestoreState();
    EXPECT_EQ(library->currentSource(), 1);
    EXPECT_EQ(Defaults::standard().integerForKey(VQPellucorViewController::kCurrentSourceSetting), 1);
    EXPECT_EQ(library->currentSourceViewController(), library->sourceViewControllers()[0]);
    // The shown container fills the library's content view.
    const Ref<Window> window = show(*library, {320, 568});
    EXPECT_EQ(library->currentSourceViewController()->view()->frame(), (Rect{0, 0, 320, 568}));

    // Showing another source swaps the container; an unknown or signed-out stored source gives My Music.
    library->setCurrentSource(4);
    EXPECT_EQ(library->currentSourceViewController()->sourceItem()->tag(), 4);
    // One subview shows that the earlier container's view was taken out and not just covered.
    EXPECT_EQ(library->contentView()->subviews().size(), 1u);
    // Neither 7 nor 2 is among the sources 4 and 1 this library was built with, so both fall back
    // to 1 and the stored value is overwritten with it. The first pass starts with source 4 on
    // show, so the step to 1 is a real change.
    for (const std::int64_t stored : {7, 2}) {
        Defaults::standard().setIntegerForKey(stored, VQPellucorViewController::kCurrentSourceSetting);
        library->initiateRestoreState();
        EXPECT_EQ(library->currentSource(), 1) << stored;
        EXPECT_EQ(Defaults::standard().integerForKey(VQPellucorViewController::kCurrentSourceSetting), 1);
    }
}

// Width alone does not decide the class: the same 680 by 680 library is compact on a 1024 by 768
// screen and regular on a 1024 by 1366 one, where 500 by 1000 is compact again. The limit of tabs
// follows the class, 5 in compact width and 10 otherwise.
TEST_F(VQPellucorLibraryScreensTest, ALibraryNarrowerThanTheScreenGivesItsContainerTheCompactWidthClass)
{
    struct Case {
        DeviceProfile::ScreenSize screen;
        Size library;
        bool compact;
    };
    for (const Case& c : {Case{{1024, 768}, {680, 680}, true}, Case{{1024, 1366}, {680, 680}, false},
                          Case{{1024, 1366}, {500, 1000}, true}, Case{{1024, 768}, {1024, 768}, false}}) {
        // The profile is made afresh from the saved one in each pass and installed before the
        // library is built, so the library meets the screen of its own case and nothing from the
        // pass before.
        DeviceProfile profile = _saved;
        profile.idiom = DeviceProfile::Idiom::tablet;
        profile.screenSizeInPoints = c.screen;
        DeviceProfile::setCurrent(profile);
        auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
        library->initiateRestoreState();
        const Ref<Window> window = show(*library, {1366, 1024});
        // The library is shown filling a wide window first and resized afterwards. The width class
        // must therefore follow a later layout, as when a host resizes the panel, and not just the
        // size at creation.
        library->view()->setFrame({0, 0, c.library.width, c.library.height});
        window->layoutIfNeeded();
        EXPECT_EQ(library->currentSourceViewController()->horizontalSizeClass() == UserInterfaceSizeClass::compact, c.compact)
            << c.screen.width << " " << c.library.width;
        EXPECT_EQ(library->currentSourceViewController()->tabController()->maxNumberOfTabs(), c.compact ? 5 : 10);
    }
}

// Three tabs are fewer than the five places allowed, so they are centred as a group. At a bar
// width of 768 the places are 80 points wide: (768 - 3 * 80) / 2 = 264, then 344 and 424. At 320
// they are 64 wide: (320 - 3 * 64) / 2 = 64, then 128 and 192.
TEST_F(VQPellucorLibraryScreensTest, ThreeTabsSitInCentredPlacesOfTheWidthClass)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    struct Case {
        Size window;
        double barWidth;
        std::vector<double> xs;
    };
    for (const Case& c : {Case{{1024, 768}, 768, {264, 344, 424}}, Case{{320, 568}, 320, {64, 128, 192}}}) {
        auto tabs = make<VQMediaTabBarController>();
        tabs->setMaxNumberOfTabs(5);
        std::vector<Ref<ViewController>> list;
        for (const char* title : {"Songs", "Albums", "Artists"}) {
            auto root = make<ViewController>();
            root->setTitle(title);
            list.push_back(make<NavigationController>(root));
        }
        tabs->setViewControllers(list);
        auto window = make<Window>(Rect{0, 0, c.window.width, c.window.height});
        // The view is 400 points high and, in the first case, narrower than its window. The bar
        // has to take its width and its place at the bottom from this view and not from the
        // window, which is why its top is expected at 400 less its own height.
        tabs->view()->setFrame({0, 0, c.barWidth, 400});
        window->addSubview(tabs->view());
        window->layoutIfNeeded();
        const Ref<VQMediaTabBar> bar = tabs->tabBar();
        EXPECT_EQ(bar->frame(), (Rect{0, 400 - VQMediaTabBar::kHeight, c.barWidth, VQMediaTabBar::kHeight}));
        ASSERT_EQ(bar->itemButtons().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(bar->itemButtons()[i]->frame().x, c.xs[i]) << c.barWidth << " " << i;
        // No tab has been chosen yet: setting the list selects the first one.
        EXPECT_EQ(tabs->visibleViewController(), list[0]);
        EXPECT_TRUE(bar->itemButtons()[0]->isSelected());
    }
}

/// The colour of the most opaque pixel of `image` (0 for an empty or clear one).
std::uint32_t inkOf(const Image& image)
{
    // The alpha is the top byte of a pixel, so shifting by 24 compares opacity alone. A pixel
    // replaces the kept one when it is strictly more opaque: with alphas 0x80, 0xFF, 0xFF the
    // second wins and the third changes nothing. Soft edges thus lose to the body of the shape.
    // Callers mask the result with 0xFFFFFF, since the most opaque pixel may still be partly
    // clear.
    std::uint32_t ink = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if ((image.pixelAt(x, y) >> 24) > (ink >> 24)) ink = image.pixelAt(x, y);
    return ink;
}

TEST_F(VQPellucorLibraryScreensTest, TabsShowTheirPicturesQuietAtRestAndInTheSourcesTintWhenSelected)
{
    useIdiom(DeviceProfile::Idiom::phone);
    for (const std::int64_t theme : {0, 1}) {
        // Stored before the library exists, because the library takes its style from this setting.
        // SetUp() left the manager without a theme, so the theme found further down is the one the
        // library installed for this style.
        Defaults::standard().setIntegerForKey(theme, VQPellucorViewController::kThemeStyleSetting);
        auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
        library->initiateRestoreState();
        const Ref<Window> window = show(*library, {320, 568});
        const Ref<VQMediaTabBar> bar = library->currentSourceViewController()->tabController()->tabBar();
        const Ref<VQTTheme>& look = VQPellucorThemeManager::sharedManager().theme();
        ASSERT_TRUE(look);
        const std::uint32_t quiet = look->inactiveTintColor()->argb();
        const std::uint32_t tint = look->tintColorForPrefix("itunes")->argb();
        // Guards the checks below: if the two colours were equal, a picture drawn in the wrong one
        // would pass.
        ASSERT_NE(quiet, tint);
        ASSERT_EQ(bar->itemButtons().size(), 5u);  // four tabs and More
        for (std::size_t i = 0; i < bar->itemButtons().size(); ++i) {
            const Ref<VQMediaTabBarItemButton>& button = bar->itemButtons()[i];
            const Ref<Image> rest = button->imageForState(ControlState::normal);
            const Ref<Image> selected = button->imageForState(ControlState::selected);
            ASSERT_TRUE(rest && selected) << i;
            // Drawn for the screen: 22 points at its scale.
            EXPECT_EQ(rest->size(), (Size{22, 22})) << i;
            EXPECT_EQ(rest->scale(), DeviceProfile::current().screenScale) << i;
            // Compared without the alpha byte, as the picture's strongest pixel need not be fully
            // opaque to carry the right colour.
            EXPECT_EQ(inkOf(*rest) & 0xFFFFFFu, quiet & 0xFFFFFFu) << theme << " " << i;
            EXPECT_EQ(inkOf(*selected) & 0xFFFFFFu, tint & 0xFFFFFFu) << theme << " " << i;
        }
        // The selected tab (Songs on a first start) draws its filled picture, the others their outlines.
        EXPECT_TRUE(bar->itemButtons()[1]->isSelected());
        EXPECT_EQ(bar->itemButtons()[1]->currentImage(), bar->itemButtons()[1]->imageForState(ControlState::selected));
        EXPECT_EQ(bar->itemButtons()[0]->currentImage(), bar->itemButtons()[0]->imageForState(ControlState::normal));
        // The source's pictures: the rest picture is an outline, the selected one a filled shape.
        const Ref<TabBarItem> playlists = bar->items()[0];
        EXPECT_NE(playlists->image(), playlists->selectedImage());
        EXPECT_EQ(bar->items()[4]->image(), bar->items()[4]->selectedImage());  // More: one picture
    }
}

TEST_F(VQPellucorLibraryScreensTest, SevenTabsShowFourAndMoreAndADragInEditModeReordersTheBar)
{
    useIdiom(DeviceProfile::Idiom::phone);
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    library->initiateRestoreState();
    const Ref<Window> window = show(*library, {320, 568});
    const Ref<VQMediaSourceViewController> music = library->currentSourceViewController();
    ASSERT_TRUE(music);
    const Ref<VQMediaTabBarController> tabs = music->tabController();
    EXPECT_EQ(tabs->maxNumberOfTabs(), 5);
    // Five places hold four tabs and More, so with seven tabs the remaining three, from Albums to
    // My Files, move to the More list.
    EXPECT_EQ(barTitles(*tabs->tabBar()), (std::vector<std::string>{"Playlists", "Songs", "Artists", "Queue", "More"}));
    const Ref<VQMediaTabBarMoreViewController> more = tabs->moreViewController();
    ASSERT_EQ(more->viewControllers().size(), 3u);
    EXPECT_EQ(more->viewControllers()[0]->tabBarItem()->title(), "Albums");
    EXPECT_EQ(more->viewControllers()[2]->tabBarItem()->title(), "My Files");

    // Choosing More's My Files row pushes its root onto the More stack.
    tabs->tabBar()->itemButtonSelected(*tabs->tabBar()->itemButtons()[4]);
    EXPECT_TRUE(tabs->isMoreViewControllerVisible());
    more->didSelectRowAtIndexPath(*more->tableView(), IndexPath{0, 2});
    EXPECT_EQ(tabs->moreNavController()->viewControllers().size(), 2u);
    // Although its root is shown on the More stack, the selected controller is the tab's own and
    // not More's.
    EXPECT_EQ(tabs->selectedViewController(), more->viewControllers()[2]);

    // Editing changes what a row number means. At rest the table lists the three tabs that did not
    // fit the bar; in edit mode it lists all seven in their full order, so row 0 is Playlists and
    // row 6 is My Files.
    more->setEditing(true, false);
    EXPECT_EQ(more->listedViewControllers().size(), 7u);
    // The table offers each row's grip, and deletes none.
    const auto editable = dynamicRefCast<EditableTableView>(more->tableView());
    ASSERT_TRUE(editable);
    EXPECT_TRUE(editable->isEditing());
    EXPECT_TRUE(more->canMoveRowAtIndexPath(*editable, IndexPath{0, 6}));
    EXPECT_FALSE(more->canEditRowAtIndexPath(*editable, IndexPath{0, 6}));
    // Each row shows its tab's picture in the quiet tint.
    const Ref<TableViewCell> row = more->cellForRowAtIndexPath(*editable, IndexPath{0, 0});
    ASSERT_TRUE(row && row->imageView()->image());
    EXPECT_EQ(inkOf(*row->imageView()->image()) & 0xFFFFFFu,
              VQPellucorThemeManager::sharedManager().theme()->inactiveTintColor()->argb() & 0xFFFFFFu);
    // The row keeps its indicator while the table is in edit mode.
    EXPECT_EQ(row->accessoryType(), CellAccessory::disclosureIndicator);
    // Rows of the source's look: the tab's title drawn by the row, the tabs the bar shows in the
    // primary text colour, those of the list dimmed.
    const auto first = dynamicRefCast<VQMediaTableViewCell>(row);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->detailsView()->title(), std::optional<std::string>("Playlists"));
    EXPECT_EQ(first->themeStyleName().toString(), "itunesTableCellViewStyles");
    EXPECT_EQ(first->detailsView()->titleColor()->argb(), VQPellucorThemeManager::sharedManager().theme()->primaryTextColor()->argb());
    // Row 6 is past the four tabs the bar shows, so it gets the dimmed title and a picture at 0.6
    // alpha, in contrast to row 0 above.
    const auto last = dynamicRefCast<VQMediaTableViewCell>(more->cellForRowAtIndexPath(*editable, IndexPath{0, 6}));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->detailsView()->title(), std::optional<std::string>("My Files"));
    EXPECT_EQ(last->detailsView()->titleColor()->argb(), Color::white(2.0 / 3.0)->argb());
    EXPECT_NEAR(last->imageView()->alpha(), 0.6, 1e-6);
    // The full order becomes Playlists, My Files, Songs, Artists, Queue, Albums and one more, then
    // My Files no longer at the end. The bar takes the first four, so Queue drops into the More
    // list, which keeps its size of three.
    more->moveRowAtIndexPath(*editable, IndexPath{0, 6}, IndexPath{0, 1});  // My Files to the second place
    EXPECT_EQ(barTitles(*tabs->tabBar()), (std::vector<std::string>{"Playlists", "My Files", "Songs", "Artists", "More"}));
    EXPECT_EQ(more->viewControllers().size(), 3u);
    // The order is in the defaults as soon as the row has moved, before editing ends. It holds all
    // seven tabs, not just those in the bar, and 9 is the entry of My Files, now at index 1.
    const ValueArray order = Defaults::standard().arrayForKey(VQiTunesSourceViewController::kTabOrderKey);
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[1].toInt64(), 9);
    more->moveRow(1, 1);  // onto its own place: nothing more is told
    more->setEditing(false, false);
    EXPECT_FALSE(editable->isEditing());
    // Leaving edit mode returns the table to the three tabs outside the bar.
    EXPECT_EQ(more->listedViewControllers().size(), 3u);

    // A new container reads the stored order back.
    auto again = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    again->initiateRestoreState();
    const Ref<Window> second = show(*again, {320, 568});
    EXPECT_EQ(barTitles(*again->currentSourceViewController()->tabController()->tabBar())[1], "My Files");
}

/// A tab's screen that counts its appearances and writes how often it left under its own key.
class CountingScreen : public VQMediaViewController {
public:
    // The screen's state is stored under this key. Screens used side by side need different keys,
    // or one would overwrite the count of another and the cases could not tell which tab was left.
    explicit CountingScreen(std::string key) { setStatePersistenceKey(std::move(key)); }
    // This and the two overrides after it call the base class first and then count, so the screen
    // behaves as the library's own screens do and the counters merely observe.
    void viewWillAppear(bool animated) override
    {
        VQMediaViewController::viewWillAppear(animated);
        ++appeared;
    }
    void viewDidAppear(bool animated) override
    {
        VQMediaViewController::viewDidAppear(animated);
        ++didAppear;
    }
    void viewDidDisappear(bool animated) override
    {
        VQMediaViewController::viewDidDisappear(animated);
        ++didDisappear;
    }
    // The count goes up before it is written, so the stored number equals the saves so far: 1
    // after the first leaving, 2 after the second. A save made once too often shows as a number
    // that is too high.
    bool saveState(StateArchive& archive) override
    {
        archive.encodeInt64("left", ++saved);
        return true;
    }
    // It takes a row menu's "load:" as a list does, and the keyboard focus for it.
    bool canBecomeFirstResponder() const override { return true; }
    // Answers for the menu's action itself and leaves any other action to the base class.
    bool canPerformAction(std::string_view action, Object* sender) const override
    {
        return action == "load:" || VQMediaViewController::canPerformAction(action, sender);
    }
    // Counts of calls received, not of the present state: a screen shown, left and shown again has
    // appeared 2 and didDisappear 1.
    int appeared = 0;
    int didAppear = 0;
    int didDisappear = 0;
    std::int64_t saved = 0;
};

/// A source of three tabs of counting screens.
class CountingSource : public VQMediaSourceViewController {
public:
    // Made together with the source, so a case can hold on to the very objects that makeTabs()
    // later hands to the container and read their counters by tab index.
    std::vector<Ref<CountingScreen>> screens{make<CountingScreen>("countingTab0"), make<CountingScreen>("countingTab1"),
                                             make<CountingScreen>("countingTab2")};

protected:
    // A tab's tag is its index here, and the three tabs share one pair of picture names, since
    // these cases look at appearances and not at the bar's drawing.
    std::vector<Tab> makeTabs() override
    {
        std::vector<Tab> tabs;
        for (std::size_t i = 0; i < screens.size(); ++i)
            tabs.push_back({static_cast<std::int64_t>(i), "Tab " + std::to_string(i), screens[i], "songs", "songs-active"});
        return tabs;
    }
};

TEST_F(VQPellucorLibraryScreensTest, ATabLeftWritesItsScreensStateAndTheLibraryClosingWritesTheShownOnes)
{
    useIdiom(DeviceProfile::Idiom::phone);
    auto source = make<CountingSource>();
    const Ref<Window> window = show(*source, {320, 568});
    // show() puts the view in a window without any appearance call, so the container is told here
    // by hand, first will, then did.
    source->viewWillAppear(false);
    source->viewDidAppear(false);
    const std::vector<Ref<CountingScreen>>& screens = source->screens;
    // Reads the count back through the state store and not from the screen's own counter, which
    // proves that the state was really written under the key.
    const auto leftCount = [](const std::string& key) { return VQMediaStateStore::stored(key, "CountingScreen").decodeInt64("left"); };
    // Shown once, though both the tabs and the container tell it.
    EXPECT_EQ(screens[0]->appeared, 1);
    EXPECT_EQ(screens[0]->didAppear, 1);

    const Ref<VQMediaTabBar> bar = source->tabController()->tabBar();
    // Choosing tab 1 makes the screen of tab 0 leave, which saves it for the first time. Going
    // back then saves tab 1 once, and the screen of tab 0 has appeared twice.
    bar->itemButtonSelected(*bar->itemButtons()[1]);
    EXPECT_EQ(screens[0]->didDisappear, 1);
    EXPECT_EQ(leftCount("countingTab0"), 1);
    EXPECT_EQ(screens[1]->appeared, 1);
    bar->itemButtonSelected(*bar->itemButtons()[0]);
    EXPECT_EQ(leftCount("countingTab1"), 1);
    EXPECT_EQ(screens[0]->appeared, 2);

    // The library closes and opens again: the screen on show leaves and comes back once each,
    // and an edit menu open over it goes.
    MenuController& menu = MenuController::shared();
    menu.setMenuItems({MenuItem{"Load", "load:"}});
    // The menu needs a responder that accepts "load:", so the screen has to take the focus before
    // the menu is made visible.
    ASSERT_TRUE(screens[0]->becomeFirstResponder());
    menu.setTargetRect({10, 100, 100, 44}, *screens[0]->view());
    menu.setMenuVisible(true, false);
    ASSERT_TRUE(menu.isMenuVisible());
    // The menu goes already at the will step, before the screen has disappeared.
    source->viewWillDisappear(false);
    EXPECT_FALSE(menu.isMenuVisible());
    // The menu controller is shared by the whole process, so its items are cleared again for later
    // cases.
    menu.setMenuItems({});
    source->viewDidDisappear(false);
    // The second leaving of tab 0: the first was the switch to tab 1, this one the closing of the
    // source.
    EXPECT_EQ(leftCount("countingTab0"), 2);
    EXPECT_EQ(screens[0]->didDisappear, 2);
    source->viewWillDisappear(false);  // said twice: the screen, gone already, is not told again
    EXPECT_EQ(screens[0]->saved, 2);
    source->viewWillAppear(false);
    source->viewDidAppear(false);
    EXPECT_EQ(screens[0]->appeared, 3);
    EXPECT_EQ(screens[0]->didAppear, 3);
    EXPECT_EQ(screens[2]->appeared, 0);  // never shown, never told
    // These keys are not in kTouchedSettings, so forget() would leave them behind.
    for (const char* key : {"countingTab0", "countingTab1", "countingTab2"}) Defaults::standard().removeObjectForKey(key);
}

TEST_F(VQPellucorLibraryScreensTest, WithAThemeOnlyTheSelectedTabsRootHearsItAppearsAndOnlyWhileTheSourceIsOnScreen)
{
    useIdiom(DeviceProfile::Idiom::phone);
    // The theme makes the container dress (and so load) every tab's stack at once.
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    // Made after the theme is installed, so the container finds a theme when its view loads and
    // all three stacks are loaded right away. Loading must not count as appearing, which the zeros
    // below check.
    auto source = make<CountingSource>();
    const Ref<Window> window = show(*source, {320, 568});
    const std::vector<Ref<CountingScreen>>& screens = source->screens;
    for (const Ref<CountingScreen>& screen : screens) EXPECT_EQ(screen->appeared, 0);

    // The begin and end calls form a pair that yields viewWillAppear() and viewDidAppear(). The
    // container passes them on to the selected tab alone; the other two are loaded but stay
    // silent.
    source->beginAppearanceTransition(true, false);
    source->endAppearanceTransition();
    EXPECT_EQ(screens[0]->appeared, 1);
    EXPECT_EQ(screens[0]->didAppear, 1);
    EXPECT_EQ(screens[1]->appeared, 0);
    EXPECT_EQ(screens[2]->appeared, 0);

    const Ref<VQMediaTabBar> bar = source->tabController()->tabBar();
    bar->itemButtonSelected(*bar->itemButtons()[1]);
    EXPECT_EQ(screens[0]->didDisappear, 1);
    EXPECT_EQ(screens[1]->appeared, 1);
    EXPECT_EQ(screens[1]->didAppear, 1);

    // Off screen a tab chosen is told nothing until the source comes back.
    source->beginAppearanceTransition(false, false);
    source->endAppearanceTransition();
    EXPECT_EQ(screens[1]->didDisappear, 1);
    // Tab 1 heard that it left when the source went off screen. Choosing another tab now must not
    // tell it a second time, so its count stays at 1, and tab 2 hears nothing yet.
    bar->itemButtonSelected(*bar->itemButtons()[2]);
    EXPECT_EQ(screens[2]->appeared, 0);
    EXPECT_EQ(screens[1]->didDisappear, 1);
    // On return the tab selected in the meantime hears that it appears. The counts of tabs 0 and 1
    // stay at 1, so neither was shown for a moment on the way.
    source->beginAppearanceTransition(true, false);
    source->endAppearanceTransition();
    EXPECT_EQ(screens[2]->appeared, 1);
    EXPECT_EQ(screens[2]->didAppear, 1);
    EXPECT_EQ(screens[0]->appeared, 1);
    EXPECT_EQ(screens[1]->appeared, 1);
    for (const char* key : {"countingTab0", "countingTab1", "countingTab2"}) Defaults::standard().removeObjectForKey(key);
}

TEST_F(VQPellucorLibraryScreensTest, TabsOfStacksTellTheShownRootOnlyWhileTheTabsAreOnScreenInOrder)
{
    using Told = std::vector<std::string>;
    // One journal takes the entries of all three screens, so the order between them can be
    // compared and not just their number. It is declared before the screens that write to it and
    // so outlives them.
    Told journal;
    auto first = make<qbtest::AppearanceJournalScreen>("first", journal), second = make<qbtest::AppearanceJournalScreen>("second", journal);
    auto pushed = make<qbtest::AppearanceJournalScreen>("pushed", journal);
    auto firstStack = make<NavigationController>(first), secondStack = make<NavigationController>(second);
    firstStack->setTabBarItem(make<TabBarItem>("First", nullptr, 0));
    secondStack->setTabBarItem(make<TabBarItem>("Second", nullptr, 1));
    auto tabs = make<VQMediaTabBarController>();
    tabs->setMaxNumberOfTabs(5);
    tabs->setViewControllers({firstStack, secondStack});
    const Ref<Window> window = show(*tabs, {320, 568});
    // Both stacks are loaded on purpose, the unselected one too, to show that loading and placing
    // a view tells its root nothing.
    firstStack->view();
    secondStack->view();
    EXPECT_TRUE(journal.empty());  // loaded and placed, not on screen

    tabs->beginAppearanceTransition(true, false);
    tabs->endAppearanceTransition();
    EXPECT_EQ(journal, (Told{"first will appear", "first did appear"}));
    journal.clear();
    // The screen that leaves must be finished, will and did, before the new one hears anything. A
    // push inside the shown stack keeps the same order.
    tabs->setSelectedViewController(secondStack);
    EXPECT_EQ(journal, (Told{"first will disappear", "first did disappear", "second will appear", "second did appear"}));
    journal.clear();
    secondStack->pushViewController(pushed, false);
    EXPECT_EQ(journal, (Told{"second will disappear", "second did disappear", "pushed will appear", "pushed did appear"}));
    journal.clear();

    // Off screen, tab switches and pops pass nothing on; the tab shown hears of it on return.
    tabs->beginAppearanceTransition(false, false);
    tabs->endAppearanceTransition();
    EXPECT_EQ(journal, (Told{"pushed will disappear", "pushed did disappear"}));
    journal.clear();
    // While the tabs are off screen the first stack is selected, the second pops its pushed
    // screen, and the second is selected again. None of this is told at the time. On return the
    // second stack has its root on top, so "second" appears and "pushed" is not mentioned again.
    tabs->setSelectedViewController(firstStack);
    secondStack->popViewController(false);
    tabs->setSelectedViewController(secondStack);
    EXPECT_TRUE(journal.empty());
    tabs->beginAppearanceTransition(true, false);
    tabs->endAppearanceTransition();
    EXPECT_EQ(journal, (Told{"second will appear", "second did appear"}));
}

/// A list with a source button: counts the chooser requests it is sent.
class SwitchingScreen : public VQMediaSectionViewController {
public:
    // Accepting the action makes this screen the one that receives the container's request for the
    // chooser.
    bool canPerformAction(std::string_view action, Object* sender) const override
    {
        return action == VQMediaSourceViewController::kSwitchSourceAction || VQMediaSectionViewController::canPerformAction(action, sender);
    }
    // The request is counted and not passed to the base class, so nothing is presented. Other
    // actions take their usual way.
    void performAction(std::string_view action, Object* sender) override
    {
        if (action == VQMediaSourceViewController::kSwitchSourceAction) ++asked;
        else VQMediaSectionViewController::performAction(action, sender);
    }
    int asked = 0;
};

/// A source whose first tab is a list with a source button and whose second is a plain screen.
class SwitchingSource : public VQMediaSourceViewController {
public:
    // Kept as a member so that the case can read the count of the same screen the first tab shows.
    Ref<SwitchingScreen> list = make<SwitchingScreen>();

protected:
    std::vector<Tab> makeTabs() override
    {
        // The second tab's root is a plain VQMediaViewController and not a section list, which is
        // the case in which no chooser may be asked for.
        return {{0, "List", list, "songs", "songs-active"}, {1, "Plain", make<VQMediaViewController>(), "files", "files-active"}};
    }
};

TEST_F(VQPellucorLibraryScreensTest, TheChooserIsAskedOfTheShownListAtTheNextTurnAndOpensByItselfOnce)
{
    useIdiom(DeviceProfile::Idiom::phone);
    // The clock is manual, so queued work waits until the driver is run. That makes "not yet" a
    // fixed result below and not a matter of timing.
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    auto source = make<SwitchingSource>();
    const Ref<Window> window = show(*source, {320, 568});
    // The request is put off to the next turn of the run loop, so a caller must not expect the
    // chooser to be asked for by the time this returns.
    source->showSourceSwitcher();
    EXPECT_EQ(source->list->asked, 0);  // not yet: at the next turn
    driver.runFor(std::chrono::milliseconds(10));
    EXPECT_EQ(source->list->asked, 1);
    // A screen that is no list of the library has no source button: nothing is asked.
    source->tabController()->setSelectedIndex(1);
    source->showSourceSwitcher();
    driver.runFor(std::chrono::milliseconds(10));
    EXPECT_EQ(source->list->asked, 1);

    // The library's first appearance with several sources opens it once, and remembers that.
    Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);
    // The setting is not cleared between the passes: the first pass finds it unset and must set
    // it, the second starts with it set and must leave it so.
    for (int run = 0; run < 2; ++run) {
        auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 4});
        library->initiateRestoreState();
        const Ref<Window> shown = show(*library, {320, 568});
        library->viewWillAppear(false);
        library->viewDidAppear(false);
        EXPECT_TRUE(Defaults::standard().boolForKey(VQPellucorViewController::kHasUserSeenSourceSwitcherSetting)) << run;
    }
    // Not with one source only.
    Defaults::standard().removeObjectForKey(VQPellucorViewController::kHasUserSeenSourceSwitcherSetting);
    Defaults::standard().setBoolForKey(false, VQPellucorViewController::kMultipleSourcesEnabledKey);
    auto single = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    single->initiateRestoreState();
    const Ref<Window> alone = show(*single, {320, 568});
    // With one source and the key for several switched off, an appearance must leave the setting
    // unset, so the chooser still counts as unseen.
    single->viewDidAppear(false);
    EXPECT_FALSE(Defaults::standard().boolForKey(VQPellucorViewController::kHasUserSeenSourceSwitcherSetting));
    // Not one of kTouchedSettings, so the case removes it itself.
    Defaults::standard().removeObjectForKey(VQPellucorViewController::kMultipleSourcesEnabledKey);
}

TEST_F(VQPellucorLibraryScreensTest, TheSelectedTabSurvivesARestartAndADamagedStateIsIgnored)
{
    useIdiom(DeviceProfile::Idiom::phone);
    {
        auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 4});
        library->initiateRestoreState();
        const Ref<Window> window = show(*library, {320, 568});
        // A first start selects index 1, so finding 2 after the restart can come from nothing but
        // the saved state.
        library->currentSourceViewController()->tabController()->setSelectedIndex(2);
        // The state is saved while the library still lives. The block then ends and destroys it,
        // which leaves the defaults as the one link to the library built next.
        library->currentSourceViewController()->initiateSaveState();
    }
    {
        auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 4});
        library->initiateRestoreState();
        const Ref<Window> window = show(*library, {320, 568});
        EXPECT_EQ(library->currentSourceViewController()->tabController()->selectedIndex(), 2u);
    }
    // Put under the key of the container's saved state, in place of a valid one. The bytes are
    // data of the expected kind but no archive, so it is the decoding that fails.
    Defaults::standard().setObjectForKey(Value(Data::fromString("not an archive")), "VQiTunesSourceViewController - iTunes");
    // Started before the library is built, so that the message written during the restore is
    // caught. Exactly one is expected: the damage is reported once and not at each later step.
    LogCapture log;
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 4});
    library->initiateRestoreState();
    const Ref<Window> window = show(*library, {320, 568});
    // As on a first start: Songs, the second tab.
    EXPECT_EQ(library->currentSourceViewController()->tabController()->selectedIndex(), 1u);
    EXPECT_EQ(log.count("does not read and is ignored"), 1u);
}

TEST_F(VQPellucorLibraryScreensTest, ResponderChainActionsReachTheLibraryAndASnapshotShowsTheTree)
{
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    library->initiateRestoreState();
    const Ref<Window> window = show(*library, {320, 568});
    // The screen deepest in the tree: library, container, tabs, then this one. An action sent from
    // its view has the longest way up.
    const Ref<ViewController> screen = library->currentSourceViewController()->tabController()->visibleViewController();
    ASSERT_TRUE(screen);
    // The button has no target of its own, so the action climbs from the screen's view through the
    // responder chain until something accepts it, here the library.
    auto toggle = make<BarButtonItem>("Theme", BarButtonItem::Style::plain, nullptr, "toggleTheme:");
    EXPECT_TRUE(toggle->send(*screen->view()));
    EXPECT_EQ(library->themeStyle(), 1);
    EXPECT_TRUE(toggle->send(*screen->view()));
    EXPECT_EQ(library->themeStyle(), 0);
    library->setThemeStyle(5);  // kept, but no theme is made of it
    EXPECT_EQ(library->themeStyle(), 5);
    // From 5 the toggle goes to 0, as it does from 1, so a style without a theme is left with one
    // press.
    library->toggleTheme();
    EXPECT_EQ(library->themeStyle(), 0);

    auto square = make<View>(Rect{0, 0, 20, 10});
    square->setBackgroundColor(Color::rgb(1, 0, 0));
    auto inner = make<View>(Rect{10, 0, 10, 10});
    inner->setBackgroundColor(Color::rgb(0, 0, 1));
    square->addSubview(inner);
    // At scale 2 the 20 by 10 points become 40 by 20 pixels. The inner view starts at point 10,
    // which is pixel 20, so pixel 5 lies in the red part and pixel 30 in the blue.
    const Ref<Image> picture = snapshotOfView(*square, true, 2.0);
    EXPECT_EQ(picture->pixelWidth(), 40);
    EXPECT_EQ(picture->pixelAt(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture->pixelAt(30, 5) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(VQPellucorLibraryScreensTest, TogglingFullScreenFadesTheOldPictureOutAndTheNewInOnTheClock)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    // The fades are timed by this clock, which moves as the driver is run, so the state in the
    // middle of a fade can be checked exactly.
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    library->initiateRestoreState();
    const Ref<Window> window = show(*library, {320, 568});
    library->setDisplayMode(0, false);  // no pictures without animation
    EXPECT_FALSE(library->animationView1());

    library->toggleDisplayMode();
    EXPECT_EQ(library->displayMode(), 1);
    // Held in locals so that the pictures can still be asked about after the library has let go of
    // them. The old picture already lies over the library; the new one waits at alpha 0.
    const Ref<View> old = library->animationView1();
    const Ref<View> cover = library->animationView2();
    ASSERT_TRUE(old && cover);
    EXPECT_EQ(old->superview(), library->view());
    EXPECT_EQ(cover->alpha(), 0.0);
    library->willBeginDisplayModeTransition();
    // 50 ms is inside the fade of 100 ms and the picture is still there. A further 80 ms makes
    // 130, past the end, and by then it is gone from the library and from the view tree.
    driver.runFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(library->animationView1());
    driver.runFor(std::chrono::milliseconds(80));
    EXPECT_FALSE(library->animationView1());  // gone after 0.1 s
    EXPECT_FALSE(old->superview());

    // The host resizes the library between the begin and the animate calls, so the calls here
    // follow the order of a real mode change: begin, resize, animate, finish.
    library->view()->setFrame({0, 0, 1024, 768});
    library->willAnimateDisplayModeTransition();
    // The tabs stay hidden while their picture fades in over them, and are shown again by
    // didFinishDisplayModeTransition().
    EXPECT_TRUE(library->currentSourceViewController()->tabController()->view()->isHidden());
    driver.runFor(std::chrono::milliseconds(200));
    // The presentation layer is asked because it gives the value at this moment of the animation.
    // After 200 of 300 ms it is still below 1; after 320 ms it has arrived.
    EXPECT_LT(cover->layer()->presentation(driver.now()).opacity, 1.0);
    driver.runFor(std::chrono::milliseconds(120));
    EXPECT_EQ(cover->layer()->presentation(driver.now()).opacity, 1.0);  // in over 0.3 s
    library->didFinishDisplayModeTransition();
    EXPECT_FALSE(library->currentSourceViewController()->tabController()->view()->isHidden());
    EXPECT_TRUE(library->animationView2());  // the host clears it

    // Back to the popover: the old picture goes in 0.3 s.
    library->setAnimationView2(nullptr);
    // Going back, the old picture fades for 300 ms and not 100: it is still there after 250 ms and
    // gone after 350.
    library->toggleDisplayMode();
    EXPECT_EQ(library->displayMode(), 0);
    library->willBeginDisplayModeTransition();
    driver.runFor(std::chrono::milliseconds(250));
    EXPECT_TRUE(library->animationView1());
    driver.runFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(library->animationView1());
    library->didFinishDisplayModeTransition();
}

TEST_F(VQPellucorLibraryScreensTest, StackedLevelsLeaveStripsAndADragPastSixtyPercentPops)
{
    struct Case {
        DeviceProfile::Idiom idiom;
        std::vector<double> widths;
    };
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    for (const Case& c : {Case{DeviceProfile::Idiom::phone, {250, 220, 190}}, Case{DeviceProfile::Idiom::tablet, {300, 270, 240}}}) {
        useIdiom(c.idiom);
        auto stack = make<VQTStackNavigationController>(make<ViewController>());
        const Ref<Window> window = show(*stack, {1024, 700});
        stack->pushViewController(make<ViewController>(), false);
        stack->pushViewController(make<ViewController>(), false);
        window->layoutIfNeeded();
        // Each level starts 30 points further right and is 30 narrower, so the right edges meet:
        // on a phone 0 + 250, 30 + 220 and 60 + 190 all end at 250, on a tablet the three levels
        // end at 300.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(stack->viewControllers()[i]->view()->frame(), (Rect{30.0 * double(i), 0, c.widths[i], 700}));
        EXPECT_NEAR(stack->stackNavigationItem(*stack->viewControllers()[0])->overlayView()->alpha(), 0.3, 1e-6);
        EXPECT_EQ(stack->viewControllers()[2]->horizontalSizeClass(), UserInterfaceSizeClass::compact);
        // With the second level starting at 30, a tap at x = 10 hits the visible strip of the
        // root. It pops everything above the root in one step, from three levels to one.
        stack->handleTap({10, 100});  // the root's strip
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        // The list of controllers shrinks at once, but the views leave in an animation, so the
        // clock runs on before the subviews are checked.
        driver.runFor(std::chrono::milliseconds(400));
        for (const Ref<View>& left : stack->view()->subviews())  // the popped levels are gone, their overlays clear
            if (left != stack->viewControllers()[0]->view()) { EXPECT_EQ(left->alpha(), 0.0); }
        // The root cannot be popped: the call leaves the one level in place.
        stack->popViewController(false);
        EXPECT_EQ(stack->viewControllers().size(), 1u);
    }

    // Two levels on a phone: a 130-point drag springs back, a 140-point one pops.
    useIdiom(DeviceProfile::Idiom::phone);
    auto stack = make<VQTStackNavigationController>(make<ViewController>());
    const Ref<Window> window = show(*stack, {1024, 700});
    const Ref<ViewController> top = make<ViewController>();
    stack->pushViewController(top, false);
    window->layoutIfNeeded();
    // The second level is 220 points wide on a phone and 60 percent of that is 132. A drag of 130
    // stays below and springs back, one of 140 goes past and pops. The order matters, because the
    // first pass leaves the level in place for the second to drag.
    for (const double distance : {130.0, 140.0}) {
        stack->handlePan(VQTStackNavigationController::PanPhase::began, 0, {100, 100});
        // A drag to the left is clamped at the level's resting place, x = 30. It does not use up
        // any distance: the next change counts from the start of the drag again.
        stack->handlePan(VQTStackNavigationController::PanPhase::changed, -40, {60, 100});
        EXPECT_EQ(top->view()->frame().x, 30.0);  // never left of its place
        stack->handlePan(VQTStackNavigationController::PanPhase::changed, distance, {100 + distance, 100});
        EXPECT_EQ(top->view()->frame().x, 30.0 + distance);
        stack->handlePan(VQTStackNavigationController::PanPhase::ended, distance, {100 + distance, 100});
        driver.runFor(std::chrono::milliseconds(400));
        // 135 merely tells the two distances of the loop apart; it is not the threshold.
        EXPECT_EQ(stack->viewControllers().size(), distance < 135 ? 2u : 1u) << distance;
    }
    EXPECT_FALSE(top->view()->superview());
}

TEST_F(VQPellucorLibraryScreensTest, TheSplitPutsTheMasterColumnTheDividerAndTheDetailSideBySide)
{
    // The master column is 300 points wide on a tablet and 250 on a phone, followed by a 1-point
    // divider. In the 1024-point window the detail gets what is left: 723 points from x = 301, or
    // 773 from x = 251.
    for (const auto& [idiom, width] : {std::pair{DeviceProfile::Idiom::tablet, 300.0}, std::pair{DeviceProfile::Idiom::phone, 250.0}}) {
        useIdiom(idiom);
        auto split = make<VQTSplitNavigationController>();
        auto groups = make<ViewController>();
        split->setMasterViewController(groups);
        split->setDetailViewController(make<ViewController>());
        const Ref<Window> window = show(*split, {1024, 700});
        EXPECT_EQ(split->masterNavigationController()->view()->frame(), (Rect{0, 0, width, 700}));
        EXPECT_EQ(split->dividerView()->frame(), (Rect{width, 0, 1, 700}));
        EXPECT_EQ(split->detailViewController()->view()->frame(), (Rect{width + 1, 0, 1024 - width - 1, 700}));
        // With its root alone the master column shows no navigation bar. A push brings the bar in
        // and the pop hides it again, so the state follows the depth of the stack.
        EXPECT_TRUE(split->masterNavigationController()->isNavigationBarHidden());
        split->masterNavigationController()->pushViewController(make<ViewController>(), false);
        EXPECT_FALSE(split->masterNavigationController()->isNavigationBarHidden());
        split->masterNavigationController()->popViewController(false);
        EXPECT_TRUE(split->masterNavigationController()->isNavigationBarHidden());
        // Counted first to show that layoutViews() may be repeated: a second call must neither add
        // the children again nor stack a second set of constraints on the first.
        const std::size_t children = split->childViewControllers().size(), constraints = split->view()->constraints().size();
        split->layoutViews();
        EXPECT_EQ(split->childViewControllers().size(), children);
        EXPECT_EQ(split->view()->constraints().size(), constraints);
        // Held here so that the replaced detail can still be asked. It must be gone from both the
        // view tree and the list of children, and its successor must take the same place beside
        // the divider.
        const Ref<ViewController> old = split->detailViewController();
        split->setDetailViewController(make<ViewController>());
        EXPECT_FALSE(old->view()->superview());
        EXPECT_FALSE(old->parentViewController());
        window->layoutIfNeeded();
        EXPECT_EQ(split->detailViewController()->view()->frame().x, width + 1);
    }
}

TEST_F(VQPellucorLibraryScreensTest, TheChooserListsTheActiveSourcesInTagOrderWithTheCurrentOneMarked)
{
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{4, 1, 2});
    library->initiateRestoreState();
    // Makes the middle item the current one. The items come in tag order 1, 2, 4 although the
    // sources were given as 4, 1, 2, so the mark is expected at index 1.
    library->setCurrentSource(2, false, false);
    const auto items = library->sourceSwitcherItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->tag(), 1);
    EXPECT_EQ(items[2]->tag(), 4);
    EXPECT_TRUE(items[1]->isCurrentSource());
    EXPECT_FALSE(items[0]->isCurrentSource() || items[2]->isCurrentSource());
    auto chooser = make<VQPellucorSourceSwitchViewController>();
    chooser->setItems(items);
    // Loads the view, so that the preferred size for three items is set before it is read.
    chooser->view();
    EXPECT_EQ(chooser->preferredContentSize(), (Size{250, 179}));
    // Each row shows its source's picture; the current one carries the checkmark, a pressed
    // row turns the theme's blue with white text.
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    ASSERT_TRUE(theme);
    for (std::int64_t row = 0; row < 3; ++row) {
        const Ref<TableViewCell> cell = chooser->cellForRowAtIndexPath(*chooser->tableView(), IndexPath{0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->accessoryType(), row == 1 ? CellAccessory::checkmark : CellAccessory::none) << row;
        EXPECT_EQ(cell->textLabel()->text(), items[static_cast<std::size_t>(row)]->name());
        ASSERT_TRUE(items[static_cast<std::size_t>(row)]->image()) << row;
        EXPECT_EQ(cell->imageView()->image(), items[static_cast<std::size_t>(row)]->image());
        EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor()->argb(), theme->blueTintColor()->argb());
        // The blue background is part of the cell all along and is just shown while the row is
        // highlighted, so both directions are checked on the same cell.
        cell->setHighlighted(true);
        EXPECT_FALSE(cell->selectedBackgroundView()->isHidden());
        EXPECT_EQ(cell->textLabel()->highlightedTextColor()->argb(), Color::whiteColor()->argb());
        EXPECT_TRUE(cell->textLabel()->isHighlighted());
        cell->setHighlighted(false);
        EXPECT_TRUE(cell->selectedBackgroundView()->isHidden());
    }
    // Drawn in the source's own tint.
    EXPECT_EQ(inkOf(*items[0]->image()) & 0xFFFFFFu, theme->tintColorForPrefix("itunes")->argb() & 0xFFFFFFu);
    // Keeps the tags handed to the delegate in order, so a selection reported twice would show.
    struct Recorder : VQPellucorSourceSwitchViewControllerDelegate {
        std::vector<std::int64_t> picked;
        void librarySourceSwitchViewControllerItemWasSelected(VQPellucorSourceSwitchViewController&,
                                                              const Ref<VQPellucorSourceSwitchItem>& item) override
        {
            picked.push_back(item->tag());
        }
    } recorder;
    chooser->setDelegate(&recorder);
    // Row 2 is the third item in tag order, source 4, and not the third in the order the sources
    // were given, which is 2.
    chooser->didSelectRowAtIndexPath(*chooser->tableView(), IndexPath{0, 2});
    EXPECT_EQ(recorder.picked, (std::vector<std::int64_t>{4}));
}

TEST_F(VQPellucorLibraryScreensTest, TheChoosersRowsWearTheLookAndANewLookRecoloursThemWhileShown)
{
    // What is expected of one look: its name for the trace, a function that makes its theme, and
    // the colours of the ground, the text and the separator line. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointer.
    struct Look {
        const char* name;
        Ref<VQTTheme> (*create)();
        std::uint32_t ground, text, line;
    };
    const Look light{"light", [] { return Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>()); }, Color::white(1.0)->argb(),
                     Color::rgb(0.184, 0.196, 0.224)->argb(), Color::rgb(0.859, 0.863, 0.875)->argb()};
    const Look dark{"dark", [] { return Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()); }, Color::rgb(0.043, 0.047, 0.051)->argb(),
                    Color::white(1.0)->argb(), Color::rgb(0.165, 0.173, 0.18)->argb()};
    struct Case {
        Look first, then;
    };
    // Serves as the source of real items. It comes before the loop because a library installs a
    // theme of its own, which setTheme() in the loop then replaces.
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 3, 4});
    library->initiateRestoreState();
    // Run in both directions, so a colour that sticks from either look is noticed.
    for (const Case& c : {Case{light, dark}, Case{dark, light}}) {
        SCOPED_TRACE(std::string(c.first.name) + " then " + c.then.name);
        VQPellucorThemeManager::sharedManager().setTheme(c.first.create());
        auto chooser = make<VQPellucorSourceSwitchViewController>();
        chooser->setItems(library->sourceSwitcherItems());
        const Ref<Window> window = show(*chooser, {250, 179});
        // Asks the table for its rows and not the chooser to make them, so the second call checks
        // what the table itself holds after the change of look. The lambda returns nothing, as
        // ASSERT_TRUE requires, and a failure there ends the lambda but not the case.
        const auto expectLook = [&](const Look& look) {
            EXPECT_EQ(chooser->tableView()->backgroundColor()->argb(), look.ground);
            for (std::int64_t row = 0; row < 3; ++row) {
                const auto cell = dynamicRefCast<VQPellucorSourceSwitchCell>(chooser->tableView()->cellForRowAtIndexPath({0, row}));
                ASSERT_TRUE(cell) << row;
                EXPECT_EQ(cell->backgroundColor()->argb(), look.ground) << row;
                EXPECT_EQ(cell->textLabel()->textColor()->argb(), look.text) << row;
                EXPECT_EQ(cell->separatorLine()->backgroundColor()->argb(), look.line) << row;
                EXPECT_FALSE(cell->showsSeparator()) << row;   // one line a row, the theme's
                // A pressed row is the blue of both looks, its name white.
                EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor()->argb(), 0xFF007AFFu) << row;
            }
        };
        expectLook(c.first);
        // The chooser stays in its window and its items are not set again; the new theme and one
        // layout pass have to be enough.
        VQPellucorThemeManager::sharedManager().setTheme(c.then.create());
        window->layoutIfNeeded();
        expectLook(c.then);
    }
}

TEST_F(VQPellucorLibraryScreensTest, TypingFullScreenInRegularWidthOpensTheResultsPopoverAndCompactWidthDoesNot)
{
    // Records how often a search began and the text of each reload, in order.
    struct Recorder : VQMediaSearchDisplayDelegate {
        int began = 0;
        std::vector<std::string> reloads;
        void searchDisplayControllerWillBeginSearch(VQMediaSearchDisplayViewController&) override { ++began; }
        void searchDisplayControllerShouldReloadForSearchString(VQMediaSearchDisplayViewController&, const std::string& text) override
        {
            reloads.push_back(text);
        }
        void searchDisplayControllerWasCancelled(VQMediaSearchDisplayViewController&) override {}
    };
    for (const double width : {1024.0, 320.0}) {
        // Declared before the display controller in the same pass, so it outlives the controller
        // that is given a pointer to it.
        Recorder recorder;
        auto host = make<ViewController>();
        const Ref<Window> window = show(*host, {width, 700});
        auto bar = make<SearchBar>(Rect{0, 0, 240, 44});
        host->view()->addSubview(bar);
        auto display = make<VQMediaSearchDisplayViewController>();
        display->setSearchViewController(make<VQMediaViewController>());
        display->setDelegate(&recorder);
        display->setDisplayMode(1);
        display->setSearchBar(bar);
        host->view()->addSubview(bar);  // the screen places the bar again after a mode change
        // Taking the focus begins the search, once and before any text is typed.
        EXPECT_TRUE(bar->becomeFirstResponder());
        EXPECT_EQ(recorder.began, 1);
        bar->insertText("a");
        // 640 simply separates the two widths of the loop, 1024 and 320.
        const bool regular = width > 640;
        EXPECT_EQ(display->isShownInPopover(), regular) << width;
        if (regular) {
            ASSERT_TRUE(display->popoverDisplayController());
            EXPECT_EQ(display->popoverDisplayController()->contentViewController(), display);
            EXPECT_EQ(display->preferredContentSize(), (Size{320, 480}));
        }
        display->searchBarResultsListButtonClicked(*bar);  // the same text tells nothing
        // Emptying the field is reported as a reload with an empty string, and it closes the
        // popover. The button pressed before it added no entry, so the list is exactly "a" and
        // then "".
        bar->deleteBackward();
        EXPECT_EQ(recorder.reloads, (std::vector<std::string>{"a", ""}));
        EXPECT_FALSE(display->isShownInPopover());
        display->setDisplayMode(0);
        host->view()->addSubview(bar);
        // In display mode 0 typing opens no popover, in the wide window either.
        bar->insertText("b");
        EXPECT_FALSE(display->isShownInPopover());
    }
}

TEST_F(VQPellucorLibraryScreensTest, FullScreenOnATabletInLandscapeTheQueueDrawerNarrowsTheTabs)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1});
    library->initiateRestoreState();
    // Set before the view is shown, so the container is laid out full screen from the start, with
    // the queue in the drawer.
    library->setDisplayMode(1);
    const Ref<Window> window = show(*library, {1024, 768});
    const Ref<VQMediaSourceViewController> music = library->currentSourceViewController();
    music->viewWillAppear(false);
    window->layoutIfNeeded();
    const double drawer = VQMediaSourceViewController::queueDrawerWidth();
    // The width goes by the screen and not by the window. useIdiom() leaves the screen size as it
    // was, so the expected value is worked out here: 300 points on a screen wider than 1024,
    // otherwise 250.
    EXPECT_EQ(drawer, Screen::mainSize().width > 1024 ? 300.0 : 250.0);
    // The queue is no tab here: it lives in the drawer, whose button sits in the tab bar.
    EXPECT_EQ(music->tabController()->viewControllers().size(), 6u);
    ASSERT_TRUE(music->queueButton()->superview());
    EXPECT_EQ(music->queueButton()->frame().maxX(), 1024 - 10);
    // The toggle shows the queue's pictures, quiet at rest and in My Music's tint when open.
    {
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        ASSERT_TRUE(theme);
        const Ref<Image> rest = music->queueButton()->imageForState(ControlState::normal);
        const Ref<Image> open = music->queueButton()->imageForState(ControlState::selected);
        ASSERT_TRUE(rest && open);
        EXPECT_EQ(inkOf(*rest) & 0xFFFFFFu, theme->inactiveTintColor()->argb() & 0xFFFFFFu);
        EXPECT_EQ(inkOf(*open) & 0xFFFFFFu, theme->tintColorForPrefix("itunes")->argb() & 0xFFFFFFu);
    }
    music->toggleQueue();
    // After the slide the two parts fill the window without overlap. With a 250-point drawer the
    // tabs take 0 to 774 and the drawer 774 to 1024. The queue's stack is a child of the container
    // while the drawer is open.
    driver.runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(music->isQueueDrawOpen());
    EXPECT_EQ(music->tabController()->view()->frame(), (Rect{0, 0, 1024 - drawer, 768}));
    EXPECT_EQ(music->queueContainerView()->frame(), (Rect{1024 - drawer, 0, drawer, 768}));
    EXPECT_EQ(music->queueNavController()->parentViewController(), music);
    music->toggleQueue();
    // The queue's stack is released at the end of closing, so the clock runs well past the slide
    // and the loop is drained before the parent is checked.
    driver.runFor(std::chrono::milliseconds(1500));
    driver.runUntilIdle();
    EXPECT_FALSE(music->isQueueDrawOpen());
    EXPECT_EQ(music->tabController()->view()->frame().width, 1024);
    EXPECT_FALSE(music->queueNavController()->parentViewController());
    EXPECT_TRUE(music->queueButton()->superview());  // the button stays in the bar

    // In the panel there is no drawer and no button, and the queue is a tab again.
    library->setDisplayMode(0);
    // Changing the mode on a shown library rebuilds the tabs: the queue returns to the list, which
    // grows from six to seven, and the button leaves the bar.
    EXPECT_FALSE(music->queueButton()->superview());
    EXPECT_EQ(music->tabController()->viewControllers().size(), 7u);
}

/// Pictures of the library as a panel and full screen in both themes, for the eye, when
/// QUIB_SHOTS names a folder.
TEST_F(VQPellucorLibraryScreensTest, PicturesOfThePanelAndTheFullScreenLibrary)
{
    const char* folder = std::getenv("QUIB_SHOTS");
    if (!folder) GTEST_SKIP() << "QUIB_SHOTS names no folder";
    useIdiom(DeviceProfile::Idiom::tablet);
    std::filesystem::create_directories(folder);
    // Two themes and two sizes give four pictures, from library-panel-light.png to
    // library-full-dark.png. A picture that exists already in the folder is overwritten.
    for (const std::int64_t theme : {0, 1}) {
        for (const Size size : {Size{320, 568}, Size{1024, 768}}) {
            // Stored before the library is made, which takes its style from the setting when it
            // restores its state.
            Defaults::standard().setIntegerForKey(theme, VQPellucorViewController::kThemeStyleSetting);
            auto library = make<VQPellucorViewController>(std::vector<std::int32_t>{1, 2, 4});
            library->initiateRestoreState();
            // 500 tells the two sizes apart: the 320-point one is drawn as the panel, the
            // 1024-point one full screen. The file name below uses the same test, so name and mode
            // agree.
            library->setDisplayMode(size.width > 500 ? 1 : 0);
            const Ref<Window> window = show(*library, size);
            window->drawFrame();
            const Data png = window->snapshot()->pngData();
            const std::string name = std::string(folder) + "/library-" + (size.width > 500 ? "full" : "panel") + (theme ? "-dark" : "-light") + ".png";
            // Opened in binary mode, since PNG data must be written byte for byte. A file that
            // cannot be opened ends the case at that picture.
            FILE* file = std::fopen(name.c_str(), "wb");
            ASSERT_TRUE(file);
            std::fwrite(png.bytes(), 1, png.length(), file);
            std::fclose(file);
        }
    }
}

}  // namespace
