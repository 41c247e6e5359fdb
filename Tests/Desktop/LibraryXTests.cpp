// The library as a DJ opens it from the main screen in a real top-level window of an X server
// the test starts itself: the deck's library button pressed with the mouse opens the library
// as a panel over the decks, a tab chosen with the mouse is the one shown after the program
// was closed and opened again, and in the dark theme the library fills the window.
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTPellucor.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Support/LibraryScreenStates.h"
#include "Support/TemporaryFolder.h"
#include "XServerTest.h"

#include "Support/ScreenProfile.h"
#include "Support/SharedDecks.h"

#include "Pellucor/look/VQMediaNavigationTitleView.h"
#include "Pellucor/look/VQMediaTableViewCell.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQTHistorySourceViewController.h"
#include "Pellucor/screens/VQTHistoryViewController.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQPellucorSourceSwitchViewController.h"
#include "Pellucor/screens/VQTiTunesLibraryAuthorizationViewController.h"
#include "Pellucor/screens/VQiTunesSourceViewController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EditableTableView.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace librarywindowtests {

using platform::make;
using platform::Point;
using platform::Ref;

// Deriving from QBAudioController gives access to its sharedSlot(), so a test can install its own
// controller and take it out again with null.
struct SharedAudioControllerSlot : QBAudioController {
    static void set(platform::Ref<QBAudioController> controller) { sharedSlot() = std::move(controller); }
};

/// Shows popovers and full-screen screens in the test's window, as the application delegate does.
class WindowPresenter final : public platform::Object, public QBTPopoverPresenter, public QBTModalPresenter {
public:
    // The main screen is held weakly, so the presenter does not keep it alive. A modal asked for
    // after it has gone is simply not shown.
    explicit WindowPresenter(platform::ViewController& root) : _root(&root) {}
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, platform::Rect rect, platform::View& view,
                                                                           std::uint64_t arrows, bool) override
    {
        // One popover at a time: the earlier one is dismissed before the factory builds the new
        // content. If the factory gives nothing, no new popover appears and the dismissed one
        // stays in _popover.
        dismissPopover(false);
        const Ref<platform::ViewController> controller = content ? content() : nullptr;
        if (!controller) return;
        _popover = make<platform::PopoverController>(controller);
        _popover->presentFromRect(rect, view, arrows, false);
    }
    Ref<platform::PopoverController> currentPopoverController() const override { return _popover; }
    void dismissPopover(bool animated) override
    {
        // The reference is kept after dismissal, so currentPopoverController() means the last
        // popover presented, not necessarily one on screen.
        if (_popover) _popover->dismiss(animated);
    }
    void presentModalViewController(Ref<platform::ViewController> controller, bool) override
    {
        if (const Ref<platform::ViewController> root = _root.lock()) root->presentViewController(controller, false);
    }
    void dismissModalViewController(platform::ViewController& controller, bool) override { controller.dismissViewControllerAnimated(false); }

private:
    platform::Weak<platform::ViewController> _root;
    Ref<platform::PopoverController> _popover;
};

// startMainScreen builds the program's main screen in a host window, openLibrary presses the
// deck's button in it, and the tests then compare the library's objects with what the server
// shows. The window has the size of the server's screen, 1280 by 800. TearDown undoes the shared
// state that startMainScreen installs.
class LibraryPanelWindowTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(1280, 800); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    // Each case starts from a library with no stored state, whatever ran before it.
    void SetUp() override
    {
        qbtest::XServerTest::SetUp();
        forgetLibraryState();
    }
    void TearDown() override
    {
        // The library goes first, while its window and presenters are still there. The short turn
        // lets the dismissal finish before the background call drops the library's controller.
        DJTPellucor::defaultLibrary().dismissLibrary();
        turnFor(100);
        DJTPellucor::defaultLibrary().applicationDidEnterBackground();
        // The presenter slots are static and outlive the test, so they are emptied by hand.
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        QBTModalPresenter::applicationPresenter() = nullptr;
        host.reset();
        // Null if the test stopped before the audio controller was made. Otherwise the order
        // matters: the shared slot and the decks let go first, the controller then stops the
        // graph, and only after its reference is dropped is the shared graph disposed of.
        if (controller) {
            SharedAudioControllerSlot::set(nullptr);
            qbtest::emptySharedDecks();
            controller->stopGraph();
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
        forgetLibraryState();
        // Taken out as the default before it is stopped, so nothing looks up a library that is
        // shutting down.
        platform::MediaLibrary::setDefaultMediaLibrary(nullptr);
        if (musicLibrary) musicLibrary->stop();
    }
    // Needs no screen, so it can run before the main screen is built and after it is gone. A test
    // that stores other keys has to remove them itself.
    static void forgetLibraryState()
    {
        platform::Defaults& defaults = platform::Defaults::standard();
        for (const std::string& key : {VQPellucorViewController::kCurrentSourceSetting, VQPellucorViewController::kThemeStyleSetting,
                                       VQPellucorViewController::kDisplayModeSetting, std::string("VQiTunesSourceViewController - iTunes"),
                                       VQiTunesSourceViewController::kTabOrderKey})
            defaults.removeObjectForKey(key);
        qbtest::forgetLibraryScreenStates();
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }
    static void turnFor(int milliseconds)
    {
        // The condition becomes true only at the deadline, so the event loop runs for the full
        // time. The timeout lies a second later, and so the condition ends the wait: turnFor(300)
        // ends at 300 ms, with its limit at 1300.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        turnUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::milliseconds(milliseconds + 1000));
    }
    /// The main screen over a music folder that can be read, so that My Music shows its tabs; or,
    /// not `readableMusic`, over one that is not there, so that it shows its permission screen.
    void startMainScreen(bool readableMusic = true)
    {
        // makeFolder creates the folder, while pathOf only names a place in the temporary folder,
        // which leaves the second path without anything behind it.
        const std::string music = readableMusic ? musicFolder.makeFolder("Music") : musicFolder.pathOf("Missing Music");
        musicLibrary = make<platform::MediaLibrary>(
            platform::MediaLibrary::Configuration{music, musicFolder.makeFolder("Documents"), musicFolder.pathOf("index.sqlite")});
        if (readableMusic) { ASSERT_TRUE(musicLibrary->start()); }
        platform::MediaLibrary::setDefaultMediaLibrary(musicLibrary);
        // The models, the theme and the audio controller are set up before the main view
        // controller is made, so that they are there if its construction looks them up.
        DJModel& model = DJModel::sharedDJModel();
        QBMidiModel::applicationMidiModel();
        DJTThemeManager::sharedManager().restoreTheme();
        controller = make<DJTAudioController>(model);
        // Put in the shared slot before init(), so code that init() reaches through the shared
        // controller finds this one.
        SharedAudioControllerSlot::set(controller);
        controller->init();
        window = make<QBTWindow>(platform::Rect{0, 0, 1280, 800});
        root = make<DJTMainViewController>();
        window->addSubview(root->view());
        root->view()->setFrame(window->bounds());
        presenter = make<WindowPresenter>(*root);
        // The slots hold the presenter weakly. The fixture's `presenter` member is what keeps it
        // alive, so it must not become a local.
        QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(presenter.get());
        QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(presenter.get());
        host = std::make_unique<platform::WindowHost>(window);
        // The root's view is added to the window as a plain subview, so the appearance calls are
        // sent by hand when the window first shows. The handler captures the fixture, and the host
        // is reset in TearDown before the fixture goes.
        host->setFirstShowHandler([this] {
            root->viewWillAppear(false);
            root->viewDidAppear(false);
        });
        host->show();
        // A failed ASSERT leaves only this method, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        origin = client->originOf(host->nativeId());
    }
    Point onScreen(const platform::View& view, Point point) const
    {
        // Converting to a null view gives window coordinates, to which the window's place on the
        // server is added. Point (10, 5) of a view at (100, 200), in a window at (4, 24), becomes
        // (114, 229).
        const Point inWindow = view.convertPointToView(point, nullptr);
        return {origin.x + inWindow.x, origin.y + inWindow.y};
    }
    void click(Point at)
    {
        // Takes a screen point, with the window's origin already added. The event loop turns
        // between press and release so that the program handles the press on its own, and again
        // afterwards so that the click has taken effect when this returns.
        client->pressButton(at);
        turnFor(40);
        client->releaseButton(at);
        turnFor(60);
    }
    /// Opens the library for deck 1 with its library button.
    void openLibrary()
    {
        // With a null view the rectangle is in window coordinates, so only the origin has to be
        // added.
        const platform::Rect button = root->landscapeViewController()->libraryButtonRectForTurntableNrInView(1, nullptr);
        click({origin.x + button.midX(), origin.y + button.midY()});
        ASSERT_TRUE(turnUntil([] { return DJTPellucor::defaultLibrary().isShowingLibrary(); }));
        // The library counts as showing before it has settled, so a little more time passes before
        // anything is measured or read from the screen.
        turnFor(300);
    }
    void keepShot(const platform::View& view, const std::string& name)
    {
        // Pictures are written only when this variable names a folder; an ordinary run returns
        // here.
        const char* folder = std::getenv("QUIB_SHOTS");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        const Point at = onScreen(view, {0, 0});
        // Takes the screen from the server's corner to the window's far corner, not just `view`.
        // With the window at (0, 24) that is 1280 by 824.
        const Ref<platform::Image> shot = client->grab({0, 0, origin.x + 1280, origin.y + 800});
        ASSERT_TRUE(shot);
        const platform::Data png = shot->pngData();
        FILE* file = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb");
        // The tests do not wrap this method, so a failure here marks the test as failed but lets
        // it go on.
        ASSERT_TRUE(file);
        std::fwrite(png.bytes(), 1, png.length(), file);
        std::fclose(file);
        (void)at;
    }
    // Valid only while the library has its controller. After applicationDidEnterBackground() there
    // is none, and this would dereference null until the library is opened again.
    static VQPellucorViewController& library() { return *DJTPellucor::defaultLibrary().libraryViewController(); }

    // Declared first and therefore destroyed last, after the media library whose folders and index
    // lie in it.
    qbtest::TemporaryFolder musicFolder;
    platform::Ref<platform::MediaLibrary> musicLibrary;
    platform::Ref<DJTAudioController> controller;
    platform::Ref<QBTWindow> window;
    platform::Ref<DJTMainViewController> root;
    platform::Ref<WindowPresenter> presenter;
    // Reset in TearDown, ahead of the window and the screen it shows.
    std::unique_ptr<platform::WindowHost> host;
    Point origin;
};

TEST_F(LibraryPanelWindowTest, TheLibraryButtonOpensThePanelAndTheChosenTabSurvivesARestart)
{
    // At scale 1.0 a point is one pixel, so view coordinates can be used for the pointer and for
    // grabs without conversion. The override is made before the screen and lasts to the end of the
    // test.
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    // In panel mode the library is the content of the popover that the test's own presenter put
    // up.
    ASSERT_EQ(presenter->currentPopoverController()->contentViewController().get(), &library());
    EXPECT_EQ(library().currentSource(), VQPellucorViewController::kSourceMusicLibrary);
    const Ref<VQMediaSourceViewController> music = library().currentSourceViewController();
    ASSERT_TRUE(music);
    ASSERT_TRUE(library().view()->window());
    EXPECT_EQ(library().view()->bounds().size(), (platform::Size{320, 568}));

    // My Music's fourth tab, chosen with the mouse.
    const Ref<VQMediaTabBar> bar = music->tabController()->tabBar();
    ASSERT_GE(bar->itemButtons().size(), 4u);
    // Index 3 is the fourth tab, as the buttons count from zero.
    const auto& queueTab = *bar->itemButtons()[3];
    client->pressButton(onScreen(queueTab, {queueTab.bounds().midX(), queueTab.bounds().midY()}));
    turnFor(40);
    client->releaseButton(onScreen(queueTab, {queueTab.bounds().midX(), queueTab.bounds().midY()}));
    turnFor(300);
    EXPECT_EQ(music->tabController()->selectedIndex(), 3u);
    EXPECT_EQ(music->tabController()->selectedViewController()->tabBarItem()->title(), "Queue");
    keepShot(*library().view(), "library-panel-over-decks-light");

    // The program resigns and is closed: the library's state is written, the screen dropped.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillResignActiveNotification);
    // The state was written on the notification, so the panel can go now. It gets time to close
    // before the background call drops the controller.
    DJTPellucor::defaultLibrary().dismissLibrary();
    turnFor(200);
    DJTPellucor::defaultLibrary().applicationDidEnterBackground();
    // Without this the reopened library could be the same object with its tab still selected, and
    // the test would say nothing about the stored state.
    ASSERT_FALSE(DJTPellucor::defaultLibrary().libraryViewController());
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    EXPECT_EQ(library().currentSource(), VQPellucorViewController::kSourceMusicLibrary);
    // The controller is a new one, so index 3 can only have come from the defaults.
    EXPECT_EQ(library().currentSourceViewController()->tabController()->selectedIndex(), 3u);
}

TEST_F(LibraryPanelWindowTest, InTheDarkThemeTheLibraryFillsTheWindow)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // Both settings are stored before the library is opened, since it takes them up when it is
    // built. SetUp has already cleared them, so these are the only values found.
    platform::Defaults::standard().setIntegerForKey(1, VQPellucorViewController::kThemeStyleSetting);
    platform::Defaults::standard().setIntegerForKey(1, VQPellucorViewController::kDisplayModeSetting);
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    EXPECT_EQ(library().displayMode(), 1);
    EXPECT_EQ(library().view()->bounds().size(), (platform::Size{1280, 800}));
    // The dark ground, read back from the server in the middle of the window.
    const std::uint32_t ground = client->pixelAt({origin.x + 640, origin.y + 300});
    // The three channels together must stay below 180, an average of 60 each. 0x202020 adds up to
    // 96 and passes; white adds up to 765.
    EXPECT_LT(((ground >> 16) & 0xFF) + ((ground >> 8) & 0xFF) + (ground & 0xFF), 3 * 60u);
    keepShot(*library().view(), "library-full-screen-dark");
}

TEST_F(LibraryPanelWindowTest, FullScreenTheQueueShowsItsTitleInTheMiddleOfItsBar)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // Only the display mode is stored, so the theme stays at its default.
    platform::Defaults::standard().setIntegerForKey(1, VQPellucorViewController::kDisplayModeSetting);
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_EQ(library().displayMode(), 1);
    const Ref<VQMediaSourceViewController> music = library().currentSourceViewController();
    ASSERT_TRUE(music);
    // Full screen on the wide window the queue opens in its drawer, with its button.
    ASSERT_TRUE(music->queueLivesInDrawer());
    const Ref<platform::Button> button = music->queueButton();
    ASSERT_TRUE(button && button->window());
    // The button is pressed only if the drawer is closed. The longer turn afterwards lets the
    // drawer finish moving before the title's frame is measured.
    if (!music->isQueueDrawOpen()) {
        client->pressButton(onScreen(*button, {button->bounds().midX(), button->bounds().midY()}));
        turnFor(40);
        client->releaseButton(onScreen(*button, {button->bounds().midX(), button->bounds().midY()}));
        ASSERT_TRUE(turnUntil([&] { return music->isQueueDrawOpen(); }));
        turnFor(600);
    }
    const Ref<platform::NavigationController> stack = music->queueNavController();
    ASSERT_TRUE(stack);
    const auto queue = platform::dynamicRefCast<VQMediaSectionViewController>(stack->topViewController());
    ASSERT_TRUE(queue);
    const Ref<VQMediaNavigationTitleView> title = queue->navigationTitleView();
    EXPECT_EQ(queue->navigationItem()->titleView(), title);
    EXPECT_EQ(title->title(), "Queue");
    // The navigation item naming the title view does not show that it was placed, so its superview
    // is checked against the bar too.
    ASSERT_EQ(title->superview().get(), stack->navigationBar().get());
    ASSERT_TRUE(title->window());
    // Full screen the title asks the program for the time left while the queue shows.
    EXPECT_TRUE(queue->remainingTimeUpdateTimer());
    // The bar is the title's superview, so this frame and the bar's bounds share one coordinate
    // system. In a bar 320 wide the title's middle may lie from 159 to 161. The width is checked
    // as well, because an empty title could also be centred.
    const platform::Rect inBar = title->frame();
    EXPECT_GT(inBar.width, 0.0);
    EXPECT_NEAR(inBar.midX(), stack->navigationBar()->bounds().midX(), 1.0);
    keepShot(*library().view(), "queue-title-full-screen");
}

/// Whether a pixel near `colour` (0xRRGGBB, within 40 per channel) shows on screen inside
/// `view`, read back from the server.
bool showsColour(const qbtest::XClient& client, Point origin, const platform::View& view, std::uint32_t colour)
{
    const Point corner = view.convertPointToView({0, 0}, nullptr);
    const Ref<platform::Image> shot = client.grab({origin.x + corner.x, origin.y + corner.y, view.bounds().width, view.bounds().height});
    // A failed grab counts as the colour not being there, so the caller's expectation fails
    // instead of passing unseen.
    if (!shot) return false;
    // The channels become int before they are subtracted, since an unsigned difference would wrap.
    // Against 0x007AFF, 0x1E90F0 differs by 30, 22 and 15 and is near, while 0x307AFF differs by
    // 48 in red and is not.
    const auto near = [&](std::uint32_t pixel) {
        for (const int shift : {16, 8, 0})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 40) return false;
        return true;
    };
    // One matching pixel is enough, so thin shapes and text count even if most of the view is
    // background.
    for (int y = 0; y < shot->pixelHeight(); ++y)
        for (int x = 0; x < shot->pixelWidth(); ++x)
            if (near(shot->pixelAt(x, y))) return true;
    return false;
}

TEST_F(LibraryPanelWindowTest, TheTabsShowTheirPicturesInBothThemesAndTheChooserItsCheck)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // Lets the library offer more than one source, which the chooser at the end of the test needs.
    platform::Defaults::standard().setBoolForKey(true, VQPellucorViewController::kMultipleSourcesEnabledKey);
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    struct Look {
        std::int64_t theme;
        std::int32_t mode;
        const char* shot;
    };
    // Both themes are paired with both display modes. The library is dropped at the end of each
    // pass, so the next one is built from the settings just stored.
    for (const Look& look : {Look{1, 0, "library-tabs-panel-dark"}, Look{0, 1, "library-tabs-full-screen-light"},
                             Look{0, 0, "library-tabs-panel-light"}, Look{1, 1, "library-tabs-full-screen-dark"}}) {
        platform::Defaults::standard().setIntegerForKey(look.theme, VQPellucorViewController::kThemeStyleSetting);
        platform::Defaults::standard().setIntegerForKey(look.mode, VQPellucorViewController::kDisplayModeSetting);
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        ASSERT_EQ(library().displayMode(), look.mode) << look.shot;
        const Ref<VQMediaSourceViewController> music = library().currentSourceViewController();
        ASSERT_TRUE(music);
        const Ref<VQMediaTabBar> bar = music->tabController()->tabBar();
        ASSERT_GE(bar->itemButtons().size(), 4u);
        // Asked for after the library has opened, because the theme changes from pass to pass.
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        ASSERT_TRUE(theme);
        // Each tab's picture on screen: the selected one in My Music's tint, the others quiet.
        const std::size_t selected = music->tabController()->selectedIndex();
        ASSERT_LT(selected, bar->itemButtons().size());
        for (std::size_t i = 0; i < bar->itemButtons().size(); ++i) {
            const platform::ImageView& picture = *bar->itemButtons()[i]->imageView();
            ASSERT_TRUE(picture.image()) << look.shot << " " << i;
            // The mask removes alpha, so 0xFF007AFF becomes 0x007AFF, the form showsColour
            // compares.
            const std::uint32_t ink = (i == selected ? theme->tintColorForPrefix("itunes") : theme->inactiveTintColor())->argb() & 0xFFFFFFu;
            EXPECT_TRUE(showsColour(*client, origin, picture, ink)) << look.shot << " tab " << i;
        }
        keepShot(*library().view(), look.shot);
        DJTPellucor::defaultLibrary().dismissLibrary();
        turnFor(200);
        DJTPellucor::defaultLibrary().applicationDidEnterBackground();
        ASSERT_FALSE(DJTPellucor::defaultLibrary().libraryViewController());
    }

    // The History's source button opens "Choose Library" over it; My Music, picked with the
    // mouse, is shown.
    platform::Defaults::standard().setIntegerForKey(0, VQPellucorViewController::kDisplayModeSetting);
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    // The source is set in code, and the chooser is opened by calling switchSource() below. Only
    // the choice of My Music itself is made with the mouse.
    library().setCurrentSource(VQPellucorViewController::kSourceHistory);
    turnFor(300);
    const auto history = platform::dynamicRefCast<VQTHistorySourceViewController>(library().currentSourceViewController());
    ASSERT_TRUE(history);
    history->historyViewController()->switchSource();
    const Ref<platform::PopoverController>& popover = history->historyViewController()->sourceSwitcher()->popover();
    ASSERT_TRUE(popover);
    // The popover exists before it is visible, and a click at a row needs it on screen and
    // settled.
    ASSERT_TRUE(turnUntil([&] { return popover->isPopoverVisible(); }));
    turnFor(300);
    const auto chooser = platform::dynamicRefCast<VQPellucorSourceSwitchViewController>(popover->contentViewController());
    ASSERT_TRUE(chooser);
    const auto& items = chooser->items();
    const auto current = std::find_if(items.begin(), items.end(), [](const auto& item) { return item->isCurrentSource(); });
    ASSERT_NE(current, items.end());
    EXPECT_EQ((*current)->tag(), VQPellucorViewController::kSourceHistory);
    const Ref<platform::TableView> table = chooser->tableView();
    // The items are in the order of the table's rows, so the distance from the first one is the
    // row number: the second item gives row 1.
    const auto row = static_cast<std::int64_t>(current - items.begin());
    const Ref<platform::TableViewCell> cell = table->cellForRowAtIndexPath({0, row});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryType(), platform::CellAccessory::checkmark);
    keepShot(*chooser->view(), "library-source-chooser");
    // Row 0 is clicked because My Music is the first item, which the next line confirms. No scroll
    // offset is taken off, so this counts on the table being at its top.
    const platform::Rect music = table->rectForRowAtIndexPath({0, 0});
    ASSERT_EQ(items.front()->tag(), VQPellucorViewController::kSourceMusicLibrary);
    click(onScreen(*table, {music.midX(), music.midY()}));
    ASSERT_TRUE(turnUntil([&] { return library().currentSource() == VQPellucorViewController::kSourceMusicLibrary; }));
    // forgetLibraryState() does not cover these two keys, so they are removed here to keep them
    // from later tests.
    platform::Defaults::standard().removeObjectForKey(VQPellucorViewController::kMultipleSourcesEnabledKey);
    platform::Defaults::standard().removeObjectForKey(VQPellucorViewController::kHasUserSeenSourceSwitcherSetting);
}

/// The pixel of the screen at `point` of `view`, read back from the server (0xRRGGBB).
std::uint32_t pixelOf(const qbtest::XClient& client, Point origin, const platform::View& view, Point point)
{
    // A null target gives window coordinates. The mask drops the top byte so that the result
    // compares directly with a colour whose alpha has been cut off.
    const Point inWindow = view.convertPointToView(point, nullptr);
    return client.pixelAt({origin.x + inWindow.x, origin.y + inWindow.y}) & 0xFFFFFFu;
}

/// Whether two colours (0xRRGGBB) are within 12 of each other in every channel.
bool nearColour(std::uint32_t a, std::uint32_t b)
{
    // Tighter than showsColour, as it is meant for flat areas: 0xF8F8F8 is 7 away from white and
    // passes, 0xF0F0F0 is 15 away and does not.
    for (const int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12) return false;
    return true;
}

TEST_F(LibraryPanelWindowTest, ThePermissionScreenOverMyMusicWearsTheLibrarysLookOnScreenInBothLooks)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // The music folder is missing here, and the media library is made but not started. This is
    // what brings up the permission screen.
    ASSERT_NO_FATAL_FAILURE(startMainScreen(false));
    struct Look {
        std::int64_t theme;
        const char* shot;
    };
    for (const Look& look : {Look{0, "dark44-permission-light"}, Look{1, "dark44-permission-dark"}}) {
        // Adds the look's name to failures in this pass, including those raised inside
        // openLibrary().
        SCOPED_TRACE(look.shot);
        platform::Defaults::standard().setIntegerForKey(look.theme, VQPellucorViewController::kThemeStyleSetting);
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        const auto music = platform::dynamicRefCast<VQiTunesSourceViewController>(library().currentSourceViewController());
        ASSERT_TRUE(music);
        // The permission view can appear after the library has opened, so it is awaited before its
        // colours are read.
        ASSERT_TRUE(turnUntil([&] { return music->isAuthorizationViewShown(); }));
        turnFor(300);
        const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
        ASSERT_TRUE(theme);
        const Ref<platform::NavigationController> stack = music->authorizationNavController();
        const Ref<platform::View> bar = stack->navigationBar();
        ASSERT_TRUE(bar->window());
        // The bar a little in from its right end (nothing stands there), the ground under it and
        // the message's text, as the server shows them.
        EXPECT_TRUE(nearColour(pixelOf(*client, origin, *bar, {bar->bounds().width - 6, bar->bounds().midY()}),
                               theme->barBackgroundColor()->argb() & 0xFFFFFFu));
        // Four points in from the lower left corner, away from the message, so the pixel is plain
        // background.
        const Ref<platform::View> ground = music->authorizationViewController()->view();
        EXPECT_TRUE(nearColour(pixelOf(*client, origin, *ground, {4, ground->bounds().height - 4}), theme->viewBackgroundColor()->argb() & 0xFFFFFFu));
        const Ref<platform::Label> message = music->authorizationViewController()->authorizationMessageLabel();
        ASSERT_TRUE(message && message->window());
        // Text covers only part of the label and its edges are blended, so a search for the colour
        // is used instead of a reading at one point.
        EXPECT_TRUE(showsColour(*client, origin, *message, theme->primaryTextColor()->argb() & 0xFFFFFFu));
        keepShot(*library().view(), look.shot);
        DJTPellucor::defaultLibrary().dismissLibrary();
        turnFor(200);
        DJTPellucor::defaultLibrary().applicationDidEnterBackground();
        ASSERT_FALSE(DJTPellucor::defaultLibrary().libraryViewController());
    }
}

/// The button titled `title` in `view`'s tree, or null.
Ref<platform::Button> buttonTitled(const platform::View& view, const std::string& title)
{
    // Searches depth first: a child, then what lies beneath it, then the next child. `view` itself
    // is not tested. Only the button's own hidden flag counts, so a button inside a hidden parent
    // is still found.
    for (const Ref<platform::View>& child : view.subviews()) {
        if (const auto button = platform::dynamicRefCast<platform::Button>(child); button && !button->isHidden() && button->currentTitle() == title)
            return button;
        if (const Ref<platform::Button> found = buttonTitled(*child, title)) return found;
    }
    return nullptr;
}

TEST_F(LibraryPanelWindowTest, InTheMoreListsEditModeATabDraggedByItsGripMovesIntoTheBar)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    const Ref<VQMediaSourceViewController> music = library().currentSourceViewController();
    ASSERT_TRUE(music);
    const Ref<VQMediaTabBarController> tabs = music->tabController();
    const Ref<VQMediaTabBar> bar = tabs->tabBar();
    // Reads the bar anew on each call, so the same lambda serves before and after the drag.
    const auto titles = [&] {
        std::vector<std::string> shown;
        for (const Ref<platform::TabBarItem>& item : bar->items()) shown.push_back(item->title());
        return shown;
    };
    // The bar has four places for tabs and a fifth for More. The drag below is checked against
    // this starting order.
    ASSERT_EQ(titles(), (std::vector<std::string>{"Playlists", "Songs", "Artists", "Queue", "More"}));
    const auto clickOn = [&](const platform::View& view) { click(onScreen(view, {view.bounds().midX(), view.bounds().midY()})); };

    // More, then Edit, with the mouse: all seven tabs listed, each with its grip.
    clickOn(*bar->itemButtons()[4]);
    ASSERT_TRUE(tabs->isMoreViewControllerVisible());
    const Ref<VQMediaTabBarMoreViewController> more = tabs->moreViewController();
    // Searched from the navigation controller's view, which also contains the bar above the list.
    const Ref<platform::Button> edit = buttonTitled(*tabs->moreNavController()->view(), "Edit");
    ASSERT_TRUE(edit);
    clickOn(*edit);
    ASSERT_TRUE(more->isEditing());
    const auto table = platform::dynamicRefCast<platform::EditableTableView>(more->tableView());
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isEditing());
    // While editing, the list holds the bar's four tabs as well as the three others, so a tab can
    // be dragged from one group to the other.
    ASSERT_EQ(table->numberOfRowsInSection(0), 7);
    turnFor(200);
    // The last of the seven rows, My Files. The grip is asked for after a short turn, once the
    // list has laid itself out for editing.
    const Ref<platform::View> grip = table->reorderControlForRow({0, 6});
    ASSERT_TRUE(grip);

    // My Files dragged by its grip to the second place: the bar shows it at once.
    const Point from = onScreen(*grip, {grip->bounds().midX(), grip->bounds().midY()});
    const double rowHeight = table->rowHeight();
    client->pressButton(from);
    turnFor(40);
    // Ten steps of half a row make five rows, from row 6 up to row 1. The loop turns after each
    // step so that the table follows the pointer, and the release below is at the same height as
    // the last step.
    for (int step = 1; step <= 10; ++step) {
        client->movePointer({from.x, from.y - 0.5 * rowHeight * step});
        turnFor(15);
    }
    client->releaseButton({from.x, from.y - 5.0 * rowHeight});
    turnFor(400);
    // My Files is inserted, not swapped: Songs and Artists each move one place on, and Queue, the
    // fourth tab until now, drops out of the bar.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Playlists", "My Files", "Songs", "Artists", "More"}));
    const platform::ValueArray order = platform::Defaults::standard().arrayForKey(VQiTunesSourceViewController::kTabOrderKey);
    // The stored order covers the seven tabs, not only those in the bar. Its second entry is the
    // number of the tab that was just moved there.
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[1].toInt64(), 9);
    keepShot(*library().view(), "library-more-list-editing");

    // Done: the list holds the tabs the bar does not show.
    const Ref<platform::Button> done = buttonTitled(*tabs->moreNavController()->view(), "Done");
    ASSERT_TRUE(done);
    clickOn(*done);
    EXPECT_FALSE(more->isEditing());
    EXPECT_FALSE(table->isEditing());
    // Seven tabs less the four in the bar leave three. Queue is now fifth in the order and so
    // comes first here.
    ASSERT_EQ(more->viewControllers().size(), 3u);
    EXPECT_EQ(more->viewControllers()[0]->tabBarItem()->title(), "Queue");

    // The dark theme chosen meanwhile: the list draws its rows again in the new look.
    library().setThemeStyle(1);
    turnFor(300);
    const Ref<VQTTheme>& dark = VQPellucorThemeManager::sharedManager().theme();
    ASSERT_TRUE(dark);
    // The cell is fetched after the change, so it is the one the table shows now. Its label's
    // colour is compared directly, without reading the screen.
    const auto row = platform::dynamicRefCast<VQMediaTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->detailsView()->titleColor()->argb(), dark->primaryTextColor()->argb());
    keepShot(*library().view(), "library-more-list-dark");
}

}  // namespace librarywindowtests
