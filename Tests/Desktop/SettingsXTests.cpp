// The settings as a DJ meets them, in a real top-level window of an X server the test starts
// itself: the settings button of the main screen opens the settings panel; on its pages a
// switch, a slider and a list of choices are worked with the mouse and take effect; with a
// four-channel interface the audio device setup chooses the master and monitor pairs.
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/decks/DJTempoRangeController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/core/Effect.h"
#include "Classes/iOS/app/QBTAppSettingsViewController.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTAudioDevicesPanelViewController.h"
#include "Classes/iOS/screens/DJTInfoPanelViewController.h"
#include "Classes/iOS/screens/QBTWebViewController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTSettingsPanelController.h"
#include "Classes/iOS/screens/QBTMidiConfigurationController.h"
#include "Classes/iOS/screens/QBTMidiDevicesViewController.h"
#include "Classes/iOS/screens/QBTMidiMappingActionViewController.h"
#include "Classes/iOS/screens/QBTMidiMappingViewController.h"
#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiControlMapping.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTAudioController.h"
#include "XServerTest.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FactorySettingsScope.h"
#include "Support/FakeAudioBackend.h"
#include "Support/ScreenProfile.h"
#include "Support/SharedDecks.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/MIDI/LoopbackMidiBackend.h"
#include "Platform/MIDI/MidiDevicePropertyStore.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/MIDI/MidiHostTime.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SpecifierValuesViewController.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>

namespace settingswindowtests {

using platform::make;
using platform::Point;
using platform::Ref;

// Deriving from QBAudioController gives set() access to the inherited sharedSlot(). The fixture
// uses it to install its own controller as the shared one and to empty the slot again in TearDown.
struct SettingsAudioSlot : QBAudioController {
    static void set(Ref<QBAudioController> controller) { sharedSlot() = std::move(controller); }
};

/// Shows the panels in the test's window as the application delegate does.
class SettingsWindowPresenter final : public platform::Object, public QBTPopoverPresenter {
public:
    // The old popover is dismissed before the factory runs, so the new content is built with no
    // popover up. An empty factory, or one that returns null, ends here: nothing new is shown and
    // _popover still holds the dismissed one. The last flag is ignored, and neither the dismissal
    // nor the presentation is animated.
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, platform::Rect rect, platform::View& view,
                                                                           std::uint64_t arrows, bool) override
    {
        dismissPopover(false);
        const Ref<platform::ViewController> controller = content ? content() : nullptr;
        if (!controller) return;
        _popover = make<platform::PopoverController>(controller);
        _popover->presentFromRect(rect, view, arrows, false);
    }
    // The popover is still returned after it was dismissed, so callers have to ask
    // isPopoverVisible() as well, as navigation() does.
    Ref<platform::PopoverController> currentPopoverController() const override { return _popover; }
    void dismissPopover(bool animated) override
    {
        // _popover is not cleared here. A later dismissal, such as the one in TearDown after a
        // test has already closed its panel, reaches the same object again.
        if (_popover) _popover->dismiss(animated);
    }

private:
    Ref<platform::PopoverController> _popover;
};

// The X server is shared by the whole suite, while the controller, window and host are made per
// test. SetUp does not start the main screen: a test first puts its device profile, and mostly its
// fake audio ports, in place, then calls startMainScreen() itself. The other helpers need that
// call to have succeeded, since they use root, presenter, client positions and origin without
// checking them.
class SettingsWindowTest : public qbtest::XServerTest {
public:
    // The screen has the size of the window that startMainScreen() makes, 1280 by 800.
    static void SetUpTestSuite() { startServer(1280, 800); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void SetUp() override
    {
        qbtest::XServerTest::SetUp();
        // Both scopes are taken before a test can start the main screen and are dropped at the
        // very end of TearDown, so they span the whole life of the controller and the window host.
        settings = std::make_unique<qbtest::FactorySettingsScope>(qbtest::FactorySettingsScope::keysOfSettingsPages());
        splitOutput = std::make_unique<qbtest::FactorySettingsScope>(std::vector<std::string>{"DJTSplitOutput"});
    }
    // Undoes startMainScreen() from the outside in: popover, presenter slot, window host, audio,
    // and the settings scopes last. It also runs after a test that failed early, so what may not
    // have been made yet is checked for null.
    void TearDown() override
    {
        if (presenter) presenter->dismissPopover(false);
        // Gives the event loop time to finish what the dismissal set off while the window host
        // still exists.
        turnFor(100);
        // The slot is process-wide and refers to the presenter weakly, so it is emptied here and
        // not left pointing at an object of a finished test.
        QBTPopoverPresenter::applicationPresenter() = nullptr;
        host.reset();
        // A null controller means that startMainScreen() did not get as far as the audio, so there
        // are no decks or graph to take down.
        if (controller) {
            SettingsAudioSlot::set(nullptr);
            qbtest::emptySharedDecks();
            controller->stopGraph();
            // The shared slot was emptied above and this gives up the fixture's own reference,
            // both before the shared graph is disposed of.
            controller = nullptr;
            DJGraph::disposeSharedDJGraph();
        }
        splitOutput.reset();
        settings.reset();
    }
    // Keeps events running for a fixed time instead of sleeping. The condition turns true when the
    // time is up, and the limit lies a second later so that it is not what ends the wait:
    // turnFor(40) waits 40 ms with a limit of 1040 ms.
    static void turnFor(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        turnUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::milliseconds(milliseconds + 1000));
    }
    // Builds the program in dependency order: models and theme, audio controller, views,
    // presenter, and the host that shows them. The assertion near the end leaves only this
    // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test too.
    void startMainScreen()
    {
        DJModel& model = DJModel::sharedDJModel();
        QBMidiModel::applicationMidiModel();
        DJTThemeManager::sharedManager().restoreTheme();
        controller = make<DJTAudioController>(model);
        // Installed before init(), so that code running during init() which asks for the shared
        // controller gets this one.
        SettingsAudioSlot::set(controller);
        controller->init();
        window = make<QBTWindow>(platform::Rect{0, 0, 1280, 800});
        root = make<DJTMainViewController>();
        window->addSubview(root->view());
        root->view()->setFrame(window->bounds());
        presenter = make<SettingsWindowPresenter>();
        // The slot holds a weak reference; the fixture's presenter member is what keeps the object
        // alive.
        QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(presenter.get());
        host = std::make_unique<platform::WindowHost>(window);
        // The main view was added to the window directly, with no parent controller to announce
        // it, so the appearance calls are made by hand on first show. The handler has to be set
        // before show().
        host->setFirstShowHandler([this] {
            root->viewWillAppear(false);
            root->viewDidAppear(false);
        });
        host->show();
        // Until the window is exposed and a frame has been presented, a click could miss it and a
        // screenshot could be blank.
        ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        // Read once the window is up and not updated later; onScreen() relies on the window
        // staying where it is.
        origin = client->originOf(host->nativeId());
    }
    // Converts in two steps, from the view to the window (the null target) and from there to the
    // screen. With the window at 10, 20 a point that lies at 300, 40 in the window becomes 310,
    // 60.
    Point onScreen(const platform::View& view, Point point) const
    {
        const Point inWindow = view.convertPointToView(point, nullptr);
        return {origin.x + inWindow.x, origin.y + inWindow.y};
    }
    void click(Point at)
    {
        client->pressButton(at);
        // Lets the press be handled by itself before the release arrives, as with a real mouse
        // click.
        turnFor(40);
        client->releaseButton(at);
        turnFor(350);   // pushes slide in for 0.35 s at most
    }
    // The point is in the view's own coordinates, so callers need not know where the view lies in
    // the window.
    void clickView(const platform::View& view, Point inView) { click(onScreen(view, inView)); }
    /// Opens the settings panel with the main screen's settings button.
    void openSettings()
    {
        // The button is clicked in its middle, so the panel comes up through the program's own
        // path and the presenter above.
        const Ref<platform::View> button = root->landscapeViewController()->settingsButton();
        ASSERT_TRUE(button);
        clickView(*button, {button->bounds().midX(), button->bounds().midY()});
        // Waits for a visible popover whose bottom controller is the settings panel; another panel
        // in the popover does not satisfy it.
        ASSERT_TRUE(turnUntil([&] { return navigation() && panel(); }));
        turnFor(200);
    }
    // Null when no popover was presented, when the last one was dismissed, or when its content is
    // not a navigation controller. Waits can therefore poll it while a panel is still coming up.
    Ref<platform::NavigationController> navigation() const
    {
        const Ref<platform::PopoverController> popover = presenter->currentPopoverController();
        return popover && popover->isPopoverVisible() ? platform::dynamicRefCast<platform::NavigationController>(popover->contentViewController())
                                                      : nullptr;
    }
    // The bottom of the navigation stack, whatever its type and whatever page has been pushed over
    // it.
    Ref<platform::ViewController> rootPanel() const
    {
        const auto shown = navigation();
        return shown ? shown->viewControllers().front() : nullptr;
    }
    // Null when the popover shows some other panel, such as the info panel. It keeps returning the
    // settings panel while a page lies over it, which lets openPage() compare it with the top
    // controller.
    Ref<DJTSettingsPanelController> panel() const
    {
        const auto shown = navigation();
        return shown ? platform::dynamicRefCast<DJTSettingsPanelController>(shown->viewControllers().front()) : nullptr;
    }
    // Unlike the helpers above, this one needs a visible popover, as it uses navigation()
    // unchecked. The result is null when the top page is not a table, for example a web page.
    Ref<platform::TableViewController> top() const
    {
        return platform::dynamicRefCast<platform::TableViewController>(navigation()->topViewController());
    }
    /// The shown cell of `row`, scrolled into the popover first.
    Ref<platform::TableViewCell> cell(std::int64_t section, std::int64_t row) const
    {
        // Section and row refer to the page on top, so the same indices mean different cells
        // before and after a push.
        const auto table = top()->tableView();
        // Row positions are read next, so a pending layout has to be done first.
        table->layoutIfNeeded();
        const platform::Rect rect = table->rectForRowAtIndexPath({section, row});
        // Scrolls only if the row sticks out of the visible band. In a table 480 high at offset 0,
        // a row from 600 to 644 ends below 480, so the offset becomes 580 and the row lies 20
        // below the top edge.
        if (rect.maxY() > table->contentOffset() + table->bounds().height || rect.y < table->contentOffset())
            table->setContentOffset(rect.y - 20);
        // After scrolling, the table needs another layout to have a cell for the row that came
        // into view.
        table->layoutIfNeeded();
        return table->cellForRowAtIndexPath({section, row});
    }
    void clickRow(std::int64_t section, std::int64_t row)
    {
        const Ref<platform::TableViewCell> shown = cell(section, row);
        ASSERT_TRUE(shown);
        // Lets a scroll made by cell() reach the screen before the click is aimed.
        turnFor(50);
        // 80 from the left edge puts the click on the row itself, away from an accessory at its
        // right end.
        clickView(*shown, {80, shown->bounds().midY()});
    }
    /// Opens the root entry titled `title`.
    void openPage(const std::string& title)
    {
        // The titles are read through cell(), which works on the top page. The settings panel must
        // therefore be on top here, and tests pop back to it before opening the next page.
        const auto table = panel()->tableView();
        // Section 2 holds the entries that lead to pages. They are found by title, so their order
        // may change without breaking the tests.
        for (std::int64_t row = 0; row < table->numberOfRowsInSection(2); ++row) {
            if (cell(2, row)->textLabel()->text() != title) continue;
            ASSERT_NO_FATAL_FAILURE(clickRow(2, row));
            // The push has happened once something other than the panel is on top.
            ASSERT_TRUE(turnUntil([&] { return navigation()->topViewController() != panel(); }));
            return;
        }
        FAIL() << "no entry " << title;
    }
    // Asks the shown settings page where the setting with this key is, which spares the tests
    // fixed row numbers. Empty when the top page is not such a settings page or the reader does
    // not find the key.
    std::optional<platform::IndexPath> where(const std::string& key) const
    {
        const auto page = platform::dynamicRefCast<QBTAppSettingsViewController>(navigation()->topViewController());
        return page ? page->settingsReader()->indexPathForKey(key) : std::nullopt;
    }
    // Saves a picture only when QUIB_SHOTS names a folder, and returns at once otherwise, so no
    // check may depend on it. A failed assertion in here marks the test as failed but leaves only
    // this function; the test goes on.
    void keepShot(const std::string& name)
    {
        const char* folder = std::getenv("QUIB_SHOTS");
        if (!folder) return;
        turnFor(200);
        std::filesystem::create_directories(folder);
        // The picture runs from the screen's corner to the window's lower right corner, so it
        // includes any margin left of or above the window.
        const Ref<platform::Image> shot = client->grab({0, 0, origin.x + 1280, origin.y + 800});
        ASSERT_TRUE(shot);
        const platform::Data png = shot->pngData();
        FILE* file = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(png.bytes(), 1, png.length(), file);
        std::fclose(file);
    }

    std::unique_ptr<qbtest::FactorySettingsScope> settings;
    std::unique_ptr<qbtest::FactorySettingsScope> splitOutput;
    // Null until startMainScreen() makes it; TearDown takes a non-null value as the sign that
    // there is audio to shut down.
    Ref<DJTAudioController> controller;
    Ref<QBTWindow> window;
    Ref<DJTMainViewController> root;
    Ref<SettingsWindowPresenter> presenter;
    std::unique_ptr<platform::WindowHost> host;
    // Screen position of the window's upper left corner, valid once startMainScreen() has returned
    // without failure.
    Point origin;
};

// Goes through one popover in order: the panel itself, then Decks, Advanced and Transition. A
// changed setting is looked up in the stored defaults, and in several places also in the control
// or in the model it acts on.
TEST_F(SettingsWindowTest, TheSettingsButtonOpensThePanelWhoseSwitchSliderAndChoicesTakeEffect)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    qbtest::FakeAudioSessionScope cards({qbtest::port(platform::AudioPortType::builtInSpeaker, "speaker")});
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    // The tempo range follows its setting, as the object factory's controller makes it.
    const auto tempoRange = make<DJTempoRangeController>();
    // tempoRange is a local that lasts to the end of the test, so it is there to act when the
    // range is changed further down.
    tempoRange->setModel(&DJModel::sharedDJModel());
    tempoRange->awakeFromNib();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    // The number of entries openPage() can choose from; adding or removing a page changes it.
    EXPECT_EQ(panel()->tableView()->numberOfRowsInSection(2), 9);
    keepShot("settings-root");

    // The panel's own switch: split output on brings the headphone sliders.
    const auto split = platform::dynamicRefCast<platform::Switch>(cell(1, 0)->accessoryView());
    ASSERT_TRUE(split);
    // The point is in the switch's own coordinates and lies on the control, not on the row around
    // it.
    clickView(*split, {25, 15});
    EXPECT_TRUE(platform::Defaults::standard().boolForKey("DJTSplitOutput"));
    // Waited for rather than checked at once, since the table may take up its new rows only after
    // further events.
    ASSERT_TRUE(turnUntil([&] { return panel()->tableView()->numberOfRowsInSection(1) == 3; }));
    // The setting has to reach the mixer too, not just the defaults and the panel.
    EXPECT_TRUE(DJModel::sharedDJModel().mixer()->preCueingPossible());

    // Decks: a switch and a list of choices.
    ASSERT_NO_FATAL_FAILURE(openPage("Decks"));
    const auto autoPlay = where("DJAutoPlay");
    ASSERT_TRUE(autoPlay);
    const auto playSwitch = platform::dynamicRefCast<platform::Switch>(cell(autoPlay->section, autoPlay->row)->accessoryView());
    // The click below toggles, so the switch must start on; from off it would end on and the
    // checks after it would be reversed.
    ASSERT_TRUE(playSwitch && playSwitch->isOn());
    clickView(*playSwitch, {25, 15});
    EXPECT_FALSE(platform::Defaults::standard().boolForKey("DJAutoPlay"));
    EXPECT_FALSE(playSwitch->isOn());

    const auto range = where("DJTempoSliderRange");
    ASSERT_TRUE(range);
    EXPECT_EQ(cell(range->section, range->row)->detailTextLabel()->text(), "±10 %");
    ASSERT_NO_FATAL_FAILURE(clickRow(range->section, range->row));
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<platform::SpecifierValuesViewController>(navigation()->topViewController())); }));
    keepShot("settings-tempo-range-choices");
    ASSERT_NO_FATAL_FAILURE(clickRow(0, 2));   // ±25 %
    // Picking a value leaves the list by itself; the Decks page being on top again shows that the
    // choice was taken.
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<QBTAppSettingsViewController>(navigation()->topViewController())); }));
    EXPECT_DOUBLE_EQ(platform::Defaults::standard().doubleForKey("DJTempoSliderRange"), 0.25);
    // The tempo is a factor around 1, so a range of 0.25 gives a maximum of 1 + 0.25 = 1.25. The
    // former 10 % would give 1.10.
    EXPECT_FLOAT_EQ(DJModel::sharedDJModel().turntable1()->effect("tempo")->maxValue(), 1.25f);
    // The cell is fetched again, as the row has to show the new value after the return from the
    // list.
    EXPECT_EQ(cell(range->section, range->row)->detailTextLabel()->text(), "±25 %");
    keepShot("settings-decks-page");

    // Advanced: the news panels' switch, off until the user turns it on.
    navigation()->popViewController(false);
    turnFor(100);
    ASSERT_NO_FATAL_FAILURE(openPage("Advanced"));
    const auto facts = where("QBTWebPanelSendsDeviceFacts");
    ASSERT_TRUE(facts);
    const auto factsSwitch = platform::dynamicRefCast<platform::Switch>(cell(facts->section, facts->row)->accessoryView());
    ASSERT_TRUE(factsSwitch);
    EXPECT_FALSE(factsSwitch->isOn());
    clickView(*factsSwitch, {25, 15});
    EXPECT_TRUE(platform::Defaults::standard().boolForKey("QBTWebPanelSendsDeviceFacts"));
    keepShot("settings-advanced-page");

    // Transition: the duration slider dragged to its right end.
    navigation()->popViewController(false);
    turnFor(100);
    ASSERT_NO_FATAL_FAILURE(openPage("Transition"));
    const auto duration = where("DJAutomaticCrossfadeDuration");
    ASSERT_TRUE(duration);
    const auto slider = platform::dynamicRefCast<platform::Slider>(cell(duration->section, duration->row)->accessoryView());
    ASSERT_TRUE(slider);
    // The thumb's place is worked out from the slider's present value, so the press takes hold of
    // the thumb wherever the setting starts.
    const platform::Rect thumb = slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), slider->value());
    client->pressButton(onScreen(*slider, {thumb.midX(), thumb.midY()}));
    turnFor(40);
    // Moves in steps of 20 with events handled in between, so the slider sees a drag and not one
    // jump. With the thumb at 50 in a slider 200 wide, x runs 50, 70 and so on to 230, and the
    // release follows at 240.
    for (double x = thumb.midX(); x <= slider->bounds().width + 40; x += 20) {
        client->movePointer(onScreen(*slider, {x, thumb.midY()}));
        turnFor(15);
    }
    // Released 40 beyond the right edge: the drag goes on outside the slider and the value stops
    // at its maximum.
    client->releaseButton(onScreen(*slider, {slider->bounds().width + 40, thumb.midY()}));
    turnFor(100);
    // 10 is the slider's upper end, so overshooting must not store more than that.
    EXPECT_FLOAT_EQ(platform::Defaults::standard().floatForKey("DJAutomaticCrossfadeDuration"), 10.0f);
    keepShot("settings-transition-page");
}

TEST_F(SettingsWindowTest, AFourChannelInterfaceGetsItsOutputsChosenInTheAudioDeviceSetup)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    // One port with four channels makes two stereo pairs, so master and monitor can each have one.
    qbtest::FakeAudioSessionScope cards({qbtest::port(platform::AudioPortType::usbAudio, "usb4", 4)});
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    // The panel is opened only after the controller has noticed the four channels, because the
    // setup entry checked below depends on them.
    ASSERT_TRUE(turnUntil([&] { return controller->hasMultiChannelOutput(); }));
    ASSERT_NO_FATAL_FAILURE(openSettings());
    // Section 1 has three rows here without the split output switch being clicked; the last is the
    // entry that opens the setup.
    ASSERT_EQ(panel()->tableView()->numberOfRowsInSection(1), 3);
    EXPECT_EQ(cell(1, 2)->textLabel()->text(), "Audio Device Setup");
    ASSERT_NO_FATAL_FAILURE(clickRow(1, 2));
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<DJTAudioDevicesPanelViewController>(navigation()->topViewController())); }));
    // Section 0 chooses the master's pair and section 1 the monitor's. Row 0 is channels 1-2 and
    // row 1 channels 3-4, and the master starts on row 0.
    EXPECT_EQ(cell(0, 1)->detailTextLabel()->text(), "ch 3-4");
    EXPECT_EQ(cell(0, 0)->accessoryType(), platform::CellAccessory::checkmark);

    // The mix to channels 3-4 with the mouse: the cue moves to 1-2.
    ASSERT_NO_FATAL_FAILURE(clickRow(0, 1));
    // Channels count from zero, so the pair shown as "ch 3-4" starts at 2 and the pair 1-2 at 0.
    EXPECT_EQ(controller->channelMapMasterPortChannel(), 2u);
    EXPECT_EQ(controller->channelMapMonitorPortChannel(), 0u);
    // The two pairs have changed places: entries 0 and 1 hold 2 and 3, entries 2 and 3 hold 0 and
    // 1.
    EXPECT_EQ(controller->outputAudioUnit()->channelMap(), (std::vector<std::int32_t>{2, 3, 0, 1}));
    // A click on the master's pair in the monitor section changes nothing.
    ASSERT_NO_FATAL_FAILURE(clickRow(1, 1));
    // Channels 3-4 belong to the master now. The monitor stays on 0, and its checkmark stays on
    // row 0, because both cannot have the same pair.
    EXPECT_EQ(controller->channelMapMonitorPortChannel(), 0u);
    EXPECT_EQ(cell(1, 0)->accessoryType(), platform::CellAccessory::checkmark);
    keepShot("audio-devices-four-channels");
}

// Headphones meeting an interface play both at once: the audio device setup comes up over the
// screen by itself and its Done button closes it; the outputs going back to one change nothing
// then, but close the setup while it shows.
TEST_F(SettingsWindowTest, HeadphonesMeetingAnInterfaceBringTheAudioDeviceSetupOverTheScreen)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    const auto speaker = qbtest::port(platform::AudioPortType::builtInSpeaker, "speaker");
    const auto phones = qbtest::port(platform::AudioPortType::headphones, "phones");
    const auto interface = qbtest::port(platform::AudioPortType::usbAudio, "usb");
    // Speaker and headphones alone do not count as two outputs to play at once, so the test starts
    // with no setup showing.
    qbtest::FakeAudioSessionScope cards({speaker, phones});
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    // Only after the audio setup is complete does the missing panel mean anything; checked
    // earlier, it might just not have come yet.
    ASSERT_TRUE(turnUntil([&] { return DJModel::sharedDJModel().audioSetupInitialized(); }));
    EXPECT_FALSE(root->presentedViewController());

    // replug() is given the full list of ports present from now on, not just the one that was
    // added.
    cards.replug({speaker, phones, interface});
    // Both are waited for together, and the message tells which of them was missing if the time
    // runs out.
    ASSERT_TRUE(turnUntil([&] { return controller->isMultiRouteAudioEnabled() && root->shownAudioDevicesPanel(); }))
        << "multi-route " << controller->isMultiRouteAudioEnabled() << ", shown "
        << (root->presentedViewController() ? root->presentedViewController()->className() : std::string("nothing"));
    // The root controller presents this sheet modally, outside the popover, so navigation(), top()
    // and cell() do not apply to it; the test reads its table directly.
    const auto sheet = platform::dynamicRefCast<platform::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), platform::ModalPresentationStyle::formSheet);
    const auto devices = root->shownAudioDevicesPanel();
    EXPECT_EQ(devices->title(), "Audio Device Setup");
    // The sheet can be up before its table lists the pairs, so the row count is waited for until
    // it matches the controller's.
    ASSERT_TRUE(turnUntil([&] { return devices->tableView()->numberOfRowsInSection(0) == static_cast<std::int64_t>(controller->outputChannelPairCount()); }));
    EXPECT_GE(devices->tableView()->numberOfRowsInSection(0), 2);
    keepShot("audio-devices-by-itself-for-two-outputs");

    // Done, clicked in the sheet's bar, closes it; multi-route audio plays on.
    std::vector<Ref<platform::Button>> done;
    // Searches the bar's view tree to any depth for buttons titled "Done". It is a std::function
    // because the lambda has to call itself by name.
    const std::function<void(const Ref<platform::View>&)> collect = [&](const Ref<platform::View>& view) {
        if (const auto button = platform::dynamicRefCast<platform::Button>(view); button && button->normalTitle() == "Done") done.push_back(button);
        for (const auto& subview : view->subviews()) collect(subview);
    };
    collect(sheet->navigationBar());
    // Exactly one match is required, so that the click cannot go to the wrong button.
    ASSERT_EQ(done.size(), 1u);
    // The sheet slides in over the screen: Done is clicked once a click at its middle reaches it.
    const Ref<platform::Button>& doneButton = done.front();
    const Point doneMiddle{doneButton->bounds().midX(), doneButton->bounds().midY()};
    ASSERT_TRUE(turnUntil([&] {
        // The button's middle is converted anew on each try because the sheet is moving. The hit
        // may be a view inside the button, so the search climbs through the superviews until it
        // meets the button or runs out.
        for (Ref<platform::View> hit = window->hitTest(doneButton->convertPointToView(doneMiddle, nullptr), nullptr); hit; hit = hit->superview())
            if (hit == doneButton) return true;
        return false;
    }));
    clickView(*doneButton, doneMiddle);
    ASSERT_TRUE(turnUntil([&] { return !root->presentedViewController(); }));
    // Closing the setup must not switch either output off.
    EXPECT_TRUE(controller->isMultiRouteAudioEnabled());

    // Back to one output while no setup shows: nothing comes up or goes.
    cards.replug({speaker, phones});
    ASSERT_TRUE(turnUntil([&] { return !controller->isMultiRouteAudioEnabled(); }));
    // Time for a wrongly presented setup to appear; without it the next check could pass too
    // early.
    turnFor(200);
    EXPECT_FALSE(root->presentedViewController());

    // Two outputs again, then one while the setup shows: it goes by itself.
    cards.replug({speaker, phones, interface});
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(root->shownAudioDevicesPanel()); }));
    cards.replug({speaker, phones});
    // No click is made here: the loss of the second output alone has to end multi-route audio and
    // take the sheet away.
    ASSERT_TRUE(turnUntil([&] { return !controller->isMultiRouteAudioEnabled() && !root->presentedViewController(); }));
}

TEST_F(SettingsWindowTest, TheInfoButtonOpensTheInfoPanelWhosePagesShowInItAndOpenTheirLinks)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    std::vector<std::string> opened;
    // URLs are recorded in place of starting a browser. The recorder refers to the local vector,
    // so the previous launcher is put back at the end of the test.
    const platform::URLOpener::Launcher previous =
        platform::URLOpener::setLauncher([&](const platform::URL& url) { opened.push_back(url.absoluteString()); return true; });
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    const Ref<platform::View> info = root->landscapeViewController()->view()->viewWithTag(DJTLandscapeViewController::kInfoButtonTag);
    ASSERT_TRUE(info);
    clickView(*info, {info->bounds().midX(), info->bounds().midY()});
    // rootPanel() is used because panel() returns null for anything but the settings panel.
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<DJTInfoPanelViewController>(rootPanel())); }));
    EXPECT_EQ(rootPanel()->title(), "Info");
    keepShot("info-panel");

    // Tips & Tricks: the program's own page inside the panel; a click on its link opens the browser.
    ASSERT_NO_FATAL_FAILURE(clickRow(1, 0));
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<QBTWebViewController>(navigation()->topViewController())); }));
    const auto page = platform::dynamicRefCast<QBTWebViewController>(navigation()->topViewController())->webView();
    EXPECT_NE(page->plainText().find("Split Output"), std::string::npos);
    // The search below covers just the visible part of the page, so the page is scrolled to its
    // end first, where the link is.
    page->setContentOffset(page->contentHeight());
    turnFor(100);
    keepShot("info-tips-page");
    std::optional<Point> link;
    // Probes the visible area in a grid, 4 down and 8 across, and stops at the first point that
    // lies on a link. The click goes 2 further right and down, off the link's very edge.
    for (double y = 0; y < page->bounds().height && !link; y += 4)
        for (double x = 0; x < page->bounds().width && !link; x += 8)
            if (!page->linkAtPoint({x, y}).empty()) link = Point{x + 2, y + 2};
    ASSERT_TRUE(link);
    clickView(*page, *link);
    // Comparing the whole list also shows that one click opens one address, once.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.corvandine.com/help"}));
    platform::URLOpener::setLauncher(previous);
}

// Follows a controller from its discovery to a working assignment: the offer to configure it, the
// devices list, learning a pad, choosing deck and action, then the saved file and the live
// mapping. The MIDI services are replaced before the main screen starts and taken out again at the
// end.
TEST_F(SettingsWindowTest, ANewControllerIsConfiguredAndTaughtAControlThroughTheMidiScreens)
{
    const platform::DeviceProfileOverride profile(qbtest::profileOfScale(1.0));
    qbtest::FakeAudioSessionScope cards({qbtest::port(platform::AudioPortType::builtInSpeaker, "speaker")});
    // Two controllers on an in-process MIDI service, their settings in a folder of the test's.
    qbtest::TemporaryFolder folder;
    const auto defaults = make<platform::Defaults>(folder.pathOf("defaults.plist"));
    platform::MidiDevicePropertyStore::setSharedStore(
        make<platform::MidiDevicePropertyStore>(folder.pathOf("MIDI Devices.plist"), *defaults, "com.corvandine.quib"));
    const auto backend = std::make_shared<platform::LoopbackMidiBackend>();
    const auto manager = make<platform::MidiEndpointManager>(backend);
    // Made the shared manager before it is started, so code that asks for the manager during the
    // start finds this one.
    platform::MidiEndpointManager::setSharedManager(manager);
    manager->start();
    std::map<std::string, platform::MidiEndpointId> sources;
    // Beta is added first on purpose for the checks below: the alerts and the devices list have
    // Alpha first, so they follow the names and not the order of arrival.
    for (const std::string name : {"Beta DJ Controller", "Alpha Pad"}) {
        platform::MidiEndpointDescription port;
        port.displayName = name;
        port.isSoftwarePort = false;
        port.deviceIdentity = "card:" + name;
        sources[name] = backend->addEndpoint(port);
        // The same description is used twice, with only the direction changed. Source and
        // destination thus share one device identity and should be taken as a single controller.
        port.direction = platform::MidiEndpointDirection::destination;
        backend->addEndpoint(port);
    }
    const auto alerts = make<qbtest::AlertViewRecorder>();
    // The slot gets a plain pointer, so `alerts` has to stay alive until the slot is cleared at
    // the end.
    platform::AlertPresenter::installed() = alerts.get();
    ASSERT_NO_FATAL_FAILURE(startMainScreen());
    QBMidiController& registry = QBMidiController::sharedMidiController();
    turnFor(50);
    // Called directly so that the registry takes in the endpoints now; the checks follow at once,
    // without waiting.
    registry.midiSetupChanged();
    // Four endpoints make two devices, as source and destination of a controller are joined.
    ASSERT_EQ(registry.devices().size(), 2u);

    // Neither has a mapping of its own: each is offered its configuration; yes opens it.
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[0]->title(), "New MIDI controller: Alpha Pad");
    alerts->shown[0]->clickButtonAtIndex(alerts->shown[0]->firstOtherButtonIndex());
    // Accepting the offer opens the popover by itself, so navigation() may still be null on the
    // first tries.
    ASSERT_TRUE(turnUntil([&] { return navigation() && platform::dynamicRefCast<QBTMidiConfigurationController>(navigation()->topViewController()); }));
    turnFor(300);
    EXPECT_EQ(navigation()->topViewController()->title(), "Alpha Pad");
    keepShot("midi-new-device-configuration");
    // Beta's offer is declined; its configuration is opened from the devices list instead.
    alerts->shown[1]->clickButtonAtIndex(alerts->shown[1]->cancelButtonIndex());

    // Back to the devices list: both controllers, by name.
    clickView(*navigation()->backButton(), {navigation()->backButton()->bounds().midX(), navigation()->backButton()->bounds().midY()});
    // The devices list lies under the configuration screen although the test did not open it: the
    // offer brings up the screen with its way back.
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<QBTMidiDevicesViewController>(navigation()->topViewController())); }));
    // The list has a section per controller, so the second one is at section 1, row 0.
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), "Alpha Pad");
    EXPECT_EQ(cell(1, 0)->textLabel()->text(), "Beta DJ Controller");
    keepShot("midi-devices-two-loopback");

    // Beta's screen: a pad hit on the controller appends its row and selects it.
    ASSERT_NO_FATAL_FAILURE(clickRow(1, 0));
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<QBTMidiConfigurationController>(navigation()->topViewController())); }));
    const auto screen = platform::dynamicRefCast<QBTMidiConfigurationController>(navigation()->topViewController());
    QBMidiDevice& beta = screen->device();
    // The screen has to be in learning mode before the pad is hit, or the message would not add a
    // row.
    ASSERT_TRUE(turnUntil([&] { return beta.midiLearn(); }));
    // With rows 0 to before - 1 present, the appended one gets the index `before`, which the
    // checks below use.
    const std::int64_t before = screen->tableView()->numberOfRowsInSection(0);
    // 0x92 is a note-on for channel 2 counted from zero, 0x24 is note 36 and 0x7F the full
    // velocity; 0x82 on the next line is the matching note-off. Note 36 is three octaves of 12 up,
    // which is named C2 when note 0 lies in octave -1.
    backend->receive(sources["Beta DJ Controller"], {0x92, 0x24, 0x7F}, QBMidiHostTimeNow());
    backend->receive(sources["Beta DJ Controller"], {0x82, 0x24, 0x00}, QBMidiHostTimeNow());
    // Press and release together must add one row, not two.
    ASSERT_TRUE(turnUntil([&] { return screen->tableView()->numberOfRowsInSection(0) == before + 1; }));
    turnFor(100);
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (platform::IndexPath{0, before}));
    EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath({0, before})->textLabel()->text(), "Note C2");
    keepShot("midi-learned-pad");

    // Its editor: a button, so three sections; then the action it takes.
    ASSERT_NO_FATAL_FAILURE(clickRow(0, before));
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<QBTMidiMappingViewController>(navigation()->topViewController())); }));
    const auto editor = platform::dynamicRefCast<QBTMidiMappingViewController>(navigation()->topViewController());
    EXPECT_EQ(editor->sections().size(), 3u);
    keepShot("midi-mapping-editor-button");
    ASSERT_NO_FATAL_FAILURE(clickRow(0, 0));
    ASSERT_TRUE(turnUntil([&] { return static_cast<bool>(platform::dynamicRefCast<QBTMidiMappingActionViewController>(navigation()->topViewController())); }));
    const auto targets = platform::dynamicRefCast<QBTMidiMappingActionViewController>(navigation()->topViewController());
    std::optional<platform::IndexPath> deck2;
    // The row is found by the target's identifier, so the order of the list may change.
    for (std::size_t section = 0; section < targets->sections().size() && !deck2; ++section)
        for (std::size_t row = 0; row < targets->sections()[section].size(); ++row)
            if (targets->sections()[section][row] == "turntable2") deck2 = platform::IndexPath{std::int64_t(section), std::int64_t(row)};
    ASSERT_TRUE(deck2);
    ASSERT_NO_FATAL_FAILURE(clickRow(deck2->section, deck2->row));
    // Targets and actions are shown by the same class, so its type alone would already match the
    // list just clicked; the mode tells that the second list has come.
    ASSERT_TRUE(turnUntil([&] {
        const auto top = platform::dynamicRefCast<QBTMidiMappingActionViewController>(navigation()->topViewController());
        return top && top->mode() == QBTMidiMappingActionViewController::kActionMode;
    }));
    const auto actions = platform::dynamicRefCast<QBTMidiMappingActionViewController>(navigation()->topViewController());
    std::optional<platform::IndexPath> play;
    for (std::size_t section = 0; section < actions->sections().size() && !play; ++section)
        for (std::size_t row = 0; row < actions->sections()[section].size(); ++row)
            if (actions->sections()[section][row] == "turntable2.playPause") play = platform::IndexPath{std::int64_t(section), std::int64_t(row)};
    ASSERT_TRUE(play);
    keepShot("midi-mapping-actions");
    ASSERT_NO_FATAL_FAILURE(clickRow(play->section, play->row));
    // Compared with the editor object from before: choosing an action has to go back past both
    // lists to that same screen.
    ASSERT_TRUE(turnUntil([&] { return navigation()->topViewController() == editor; }));
    turnFor(200);
    keepShot("midi-mapping-editor-assigned");

    // Saved: the controller's own copy of the general mapping, in the user's mappings, with the pad.
    const auto& chosen = beta.configuration();
    ASSERT_TRUE(chosen && chosen->storedConfigFile());
    EXPECT_FALSE(chosen->isBuiltIn());
    // Read back from disk, which shows that the assignment was written and does not just exist in
    // memory.
    const auto file = platform::PropertyList::readFile(*chosen->storedConfigFile());
    ASSERT_TRUE(file);
    bool found = false;
    for (const auto& entry : file->asDictionary().at("controls").asArray()) {
        const auto& control = entry.asDictionary();
        // The three values must meet in a single entry: note 0x24, channel 2 from the low half of
        // 0x92, and the chosen action. A file with the pad and the action in separate entries does
        // not pass.
        found = found || (control.at("midiData").toInt64() == 0x24 && control.at("midiChannel").toInt64() == 2 &&
                          control.at("keyPath").asString() == "turntable2.playPause");
    }
    EXPECT_TRUE(found) << *chosen->storedConfigFile();

    // The device plays it: its live mapping of the pad drives deck 2.
    const auto& live = beta.packetProcessor()->controlMappings();
    EXPECT_TRUE(std::any_of(live.begin(), live.end(), [](const auto& m) { return m->midiData() == 0x24 && m->keyPath() == "turntable2.playPause"; }));
    // The screens go before the devices are removed, so that none of them is left showing a
    // removed device.
    presenter->dismissPopover(false);
    turnFor(100);

    // Loops over a copy, because removing a device changes the registry's own list.
    for (const auto& device : std::vector<Ref<QBMidiDevice>>(registry.devices())) registry.removeMidiDevice(*device);
    platform::FileManager::remove(*chosen->storedConfigFile());
    // These slots are process-wide while the recorder, the manager and the store belong to this
    // test, so they are emptied before its locals go.
    platform::AlertPresenter::installed() = nullptr;
    platform::MidiEndpointManager::setSharedManager(nullptr);
    platform::MidiDevicePropertyStore::setSharedStore(nullptr);
}

}  // namespace settingswindowtests
