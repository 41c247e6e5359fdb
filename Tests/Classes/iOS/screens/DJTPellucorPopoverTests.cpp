/*
 * Tests how the shared media library moves between its two display modes, 0 in a popover and 1
 * full screen. The fixture puts its own popover presenter and a modal recorder in the
 * application's slots, so each presentation can be read back from them. A test opens the library
 * with present(), switches with toggleDisplayMode(), and calls settle() before it checks the end
 * state, because a switch finishes on the main loop. The bridge, the settings and the theme
 * manager are shared objects that outlive a test, so the destructor puts them back.
 */
#include "Classes/iOS/screens/DJTPellucor.h"

#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/model/DJModel.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/ModalPresenterRecorder.h"

#include <gtest/gtest.h>

namespace {

using platform::Ref;

/// Shows popovers in the test's window, as the application delegate does.
class WindowPopoverPresenter final : public platform::Object, public QBTPopoverPresenter {
public:
    // The old popover goes first, so two are not up together. When the factory is empty or yields
    // null, the method returns with the old, dismissed popover still stored and the count
    // unchanged. The last argument is ignored and nothing is animated, which lets tests check
    // visibility straight after the call.
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, platform::Rect rect, platform::View& view,
                                                                           std::uint64_t arrows, bool) override
    {
        dismissPopover(false);
        const Ref<platform::ViewController> controller = content ? content() : nullptr;
        if (!controller) return;
        _popover = platform::make<platform::PopoverController>(controller);
        _popover->presentFromRect(rect, view, arrows, false);
        ++presentations;
    }
    // Dismissing does not clear the stored popover, so after a dismissal this still returns the
    // old one. Tests therefore ask isPopoverVisible() and do not take a non-null result to mean
    // that a popover is up.
    Ref<platform::PopoverController> currentPopoverController() const override { return _popover; }
    void dismissPopover(bool animated) override
    {
        if (_popover) _popover->dismiss(animated);
    }
    int presentations = 0;

private:
    Ref<platform::PopoverController> _popover;
};

class DJTPellucorPopoverTest : public qbtest::GuiApplicationSuite {
protected:
    // The source's view must be in the window before present() uses it as the anchor of a popover.
    // The presenter slots outlive the fixture, which is why the destructor has to empty them
    // again.
    DJTPellucorPopoverTest()
    {
        window->addSubview(source->view());
        source->view()->setFrame({0, 0, 800, 600});
        QBTPopoverPresenter::applicationPresenter() = presenter.get();
        QBTModalPresenter::applicationPresenter() = modal.get();
    }
    ~DJTPellucorPopoverTest() override
    {
        // Order matters here. A switch still under way runs to its end first, and the library is
        // dismissed while both presenters are in place. Only then are the slots emptied, before
        // the members they point to are released.
        settle();
        bridge().dismissLibrary();
        QBTModalPresenter::applicationPresenter() = nullptr;
        bridge().applicationDidEnterBackground();
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        // Without this the next test would start in the mode and theme this one chose, while the
        // tests expect to begin with a light popover.
        for (const std::string& key : {DJTPellucor::kDisplayModeSetting, DJTPellucor::kThemeStyleSetting})
            platform::Defaults::standard().removeObjectForKey(key);
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }
    static DJTPellucor& bridge() { return DJTPellucor::defaultLibrary(); }
    /// Lets a display-mode switch run to its end.
    static bool settle()
    {
        // Returns what the waiter reports, so a test can assert that the switch ended; the
        // destructor ignores the result.
        return qbtest::MainLoopWaiter::runUntil([] { return !bridge().isInDisplayModeTransition(); });
    }
    void present()
    {
        // The anchor sits at the bottom centre of the 800 by 600 view: its middle is at x 380 + 20
        // = 400 and its lower edge at y 560 + 30 = 590.
        bridge().chooseTrack(*source, {380, 560, 40, 30}, platform::PopoverArrow::any, *DJModel::sharedDJModel().turntable1(),
                             DJTPellucor::kMediaTypeAny);
    }
    Ref<platform::PopoverController> popover() const { return presenter->currentPopoverController(); }
    // A missing colour becomes 0, so the comparison with a real colour fails as an ordinary
    // expectation and no null is dereferenced.
    static std::uint32_t colourOf(const Ref<platform::Color>& color) { return color ? color->argb() : 0; }

    Ref<platform::Window> window = platform::make<platform::Window>(platform::Rect{0, 0, 800, 600});
    Ref<platform::ViewController> source = platform::make<platform::ViewController>();
    Ref<WindowPopoverPresenter> presenter = platform::make<WindowPopoverPresenter>();
    Ref<qbtest::ModalPresenterRecorder> modal = platform::make<qbtest::ModalPresenterRecorder>();
};

TEST_F(DJTPellucorPopoverTest, ThePopoverWearsTheThemesColourAndADisplayModeSwitchIsKept)
{
    present();
    ASSERT_TRUE(popover() && popover()->isPopoverVisible());
    const std::uint32_t light = colourOf(platform::Color::white(1.0));
    // The components are about 11, 12 and 13 out of 255. Both sides are compared as packed ARGB,
    // so only the packed values have to agree.
    const std::uint32_t dark = colourOf(platform::Color::rgb(0.043, 0.047, 0.051));
    EXPECT_EQ(colourOf(popover()->backgroundColor()), light);

    VQPellucorViewController& library = *bridge().libraryViewController();
    library.setThemeStyle(1);
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kThemeStyleSetting), 1);
    EXPECT_EQ(colourOf(popover()->backgroundColor()), dark);

    // The setting, the bridge's mode and the popover's dismissal are all checked before settle(),
    // so they must change at once and not when the animation ends.
    library.toggleDisplayMode();
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kDisplayModeSetting), 1);
    EXPECT_EQ(bridge().pellucorDisplayMode(), 1);
    EXPECT_FALSE(popover()->isPopoverVisible());
    EXPECT_TRUE(bridge().isShowingLibrary());
    ASSERT_TRUE(settle());

    library.toggleDisplayMode();
    ASSERT_TRUE(settle());
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kDisplayModeSetting), 0);
    // One presentation comes from present() and one from the return to mode 0; going full screen
    // adds none. The second popover is a new object, so its dark colour below shows that the theme
    // is applied again.
    EXPECT_EQ(presenter->presentations, 2);
    ASSERT_TRUE(popover()->isPopoverVisible());
    EXPECT_EQ(colourOf(popover()->backgroundColor()), dark);
}

TEST_F(DJTPellucorPopoverTest, TheLibraryGrowsFromItsPopoverToTheWholeWindowAndShrinksIntoANewOne)
{
    present();
    VQPellucorViewController& library = *bridge().libraryViewController();
    const Ref<platform::View> libraryView = library.view();
    // The frame is copied now because the switch back builds another popover, and that one must
    // land in exactly the same place.
    const platform::Rect popoverFrame = popover()->popoverFrame();

    library.toggleDisplayMode();
    // The popover is gone; the library moves in a layer above everything in the window.
    ASSERT_TRUE(bridge().isInDisplayModeTransition());
    EXPECT_FALSE(popover()->isPopoverVisible());
    EXPECT_TRUE(library.isInDisplayModeTransition());
    EXPECT_TRUE(libraryView->isDescendantOf(*window));
    EXPECT_EQ(libraryView->frame(), window->bounds());   // where it is going
    EXPECT_TRUE(modal->presented.empty());                // shown full screen only once it got there
    ASSERT_TRUE(settle());
    ASSERT_EQ(modal->presented.size(), 1u);
    EXPECT_EQ(modal->presented[0].get(), &library);
    EXPECT_FALSE(library.isInDisplayModeTransition());
    EXPECT_FALSE(library.animationView1());
    EXPECT_FALSE(library.animationView2());                // faded and cleared
    EXPECT_EQ(window->subviews().size(), 1u);              // the transition layer went: only the source's view is left

    library.toggleDisplayMode();
    // The full-screen presentation is dismissed and the new popover is already visible before the
    // switch has settled.
    ASSERT_EQ(modal->dismissed.size(), 1u);
    EXPECT_EQ(modal->dismissed[0], &library);
    ASSERT_TRUE(bridge().isInDisplayModeTransition());
    ASSERT_TRUE(popover() && popover()->isPopoverVisible());
    EXPECT_NE(popover()->contentViewController().get(), &library);   // an empty stand-in until the library arrives
    ASSERT_TRUE(settle());
    EXPECT_EQ(popover()->contentViewController().get(), &library);
    EXPECT_EQ(library.presentingPopoverController(), popover());
    EXPECT_EQ(popover()->popoverFrame(), popoverFrame);
    EXPECT_TRUE(libraryView->isDescendantOf(*window));
    EXPECT_EQ(libraryView->bounds().size(), popoverFrame.size());
    EXPECT_FALSE(library.animationView2());
    EXPECT_EQ(presenter->presentations, 2);
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kDisplayModeSetting), 0);

    bridge().dismissLibrary();
    EXPECT_FALSE(popover()->isPopoverVisible());
    EXPECT_FALSE(bridge().isShowingLibrary());
}

TEST_F(DJTPellucorPopoverTest, ANarrowWindowShowsTheLibraryFullScreenAndMakesANewOneForIt)
{
    present();
    // Holding a reference keeps the first controller alive, so the later inequality cannot be
    // fooled by a new object at the same address.
    const Ref<VQPellucorViewController> inPopover = bridge().libraryViewController();
    ASSERT_TRUE(inPopover->presentingPopoverController());
    bridge().dismissLibrary();

    // A window as narrow as one shared with another program.
    const Ref<platform::Window> narrow = platform::make<platform::Window>(platform::Rect{0, 0, 500, 700});
    const Ref<platform::ViewController> side = platform::make<platform::ViewController>();
    narrow->addSubview(side->view());
    bridge().chooseTrack(*side, {20, 20, 40, 30}, platform::PopoverArrow::any, *DJModel::sharedDJModel().turntable1(),
                         DJTPellucor::kMediaTypeAny);
    const Ref<VQPellucorViewController> library = bridge().libraryViewController();
    EXPECT_NE(library, inPopover);
    // The window is only 500 wide, so the library runs in mode 1 although the stored setting
    // remains 0. The mode of a controller and the user's saved choice are separate things.
    EXPECT_EQ(library->displayMode(), 1);
    ASSERT_EQ(modal->presented.size(), 1u);
    EXPECT_EQ(modal->presented[0], library);
    EXPECT_EQ(presenter->presentations, 1);   // no popover for it
    EXPECT_EQ(platform::Defaults::standard().integerForKey(DJTPellucor::kDisplayModeSetting), 0);   // the choice stays

    bridge().dismissLibrary();
    ASSERT_EQ(modal->dismissed.size(), 1u);
    EXPECT_EQ(modal->dismissed[0], library.get());
    // Back in the wide window the same library shows in a popover again.
    present();
    // The controller made for the narrow window is reused here and only its mode goes back to 0.
    // The presentation count of 2 covers the two calls of present().
    EXPECT_EQ(bridge().libraryViewController(), library);
    EXPECT_EQ(library->displayMode(), 0);
    EXPECT_EQ(presenter->presentations, 2);
}

}  // namespace
