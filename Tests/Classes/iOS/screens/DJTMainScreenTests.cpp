// The root view controller and the landscape screen with frames the test gives: the root's
// meter link, the announcement that the main window shows, the layout's drawing order, the
// scale of the layouts in a window, the library buttons' glow and the controls' road through
// the control model.
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTLibraryButton.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiTransitionViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJTWaveformViewController.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/midi/QBTMidiModelController.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/QBAudioController.h"
#include "Support/DeckViewFixtures.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace mainscreentests {

using namespace std::chrono_literals;
using platform::make;

// Builds the root or the landscape controller directly and calls the appearance methods by hand,
// in the order a window would: view, viewWillAppear, viewDidAppear. Display links are ticked by
// the tests under a device profile with a fixed refresh rate, so the frames are counted and not
// awaited. Touches go in through a window and come out as recorded control values. The singleton
// registry, the user info, the settings, the theme and the mixer are shared between tests, so
// those that change them clear or restore what they touched.
platform::DeviceProfile profileAt(int framesPerSecond)
{
    platform::DeviceProfile profile = qbtest::profileOfScale(1.0);
    profile.maximumFramesPerSecond = framesPerSecond;
    return profile;
}

class DJTMainScreenTest : public qbtest::GuiApplicationSuite {
protected:
    // One test registers a MIDI model controller built on its own local recorder. Emptying the
    // entry here, also after a test that stopped at an ASSERT, keeps later tests from being handed
    // that controller.
    ~DJTMainScreenTest() override { QBSingletonController::registerSharedInstanceForClass(nullptr, QBTMidiModelController::staticClassInfo()); }

    /// The link's frames come from the test: stamped with the main loop's time.
    static platform::MonotonicTime now() { return platform::RunLoop::main().now(); }
    // Lets the main loop work for about a millisecond of real time, so that blocks handed back
    // from other queues get their turn.
    static void turnBriefly() { platform::RunLoop::main().runUntil(std::chrono::steady_clock::now() + 1ms); }
};

TEST_F(DJTMainScreenTest, TheRootsLinkTicksEveryFourthRefreshWithOneMeterUpdateInFlight)
{
    for (const int rate : {60, 120}) {
        // Stands before the root so that the root and its links are made under this rate, and, as
        // locals go in reverse order, it is undone after the root handle is released.
        const platform::DeviceProfileOverride profile(profileAt(rate));
        const auto root = make<DJTMainViewController>();
        root->view();
        root->viewWillAppear(false);
        root->viewDidAppear(false);
        ASSERT_NE(root->displayLink(), nullptr);
        // A quarter of the refresh rate: 60 gives 15 and 120 gives 30 meter ticks a second.
        EXPECT_EQ(root->displayLink()->preferredFramesPerSecond(), rate / 4);
        EXPECT_FALSE(root->isUsingOptimized120FPS());
        // The layouts tick at every refresh; at 120 Hz they draw both decks every frame.
        const auto landscape = root->landscapeViewController();
        ASSERT_NE(landscape->displayLink(), nullptr);
        EXPECT_EQ(landscape->displayLink()->preferredFramesPerSecond(), rate);
        EXPECT_EQ(landscape->isUsingOptimized120FPS(), rate == 120);

        root->displayLink()->tick(now());
        EXPECT_TRUE(root->isUpdatingMeteringAndSliceValuesInModel());
        root->displayLink()->tick(now());   // still in flight: this tick does nothing
        // The counter takes both ticks, even the one that started no update, so it counts frames
        // and not finished updates.
        EXPECT_EQ(root->displayLinkCounter(), 2u);
        // The update hops through a background queue back to the main loop.
        for (int turn = 0; turn < 2000 && root->isUpdatingMeteringAndSliceValuesInModel(); ++turn) turnBriefly();
        // The wait above is bounded: 2000 turns of a millisecond, about two seconds. An update
        // that never reports back fails here and doesn't hang the run.
        EXPECT_FALSE(root->isUpdatingMeteringAndSliceValuesInModel());
        root->viewWillDisappear(false);
        EXPECT_FALSE(root->displayLink()->isPaused());   // metering goes on off screen
        // The two links part ways when the root disappears: drawing the decks stops, the meter
        // link runs on.
        EXPECT_TRUE(landscape->isDisplayLinkPaused());
    }
}

TEST_F(DJTMainScreenTest, TheMainWindowIsAnnouncedOnceAcrossTwoAppearances)
{
    const auto root = make<DJTMainViewController>();
    int posts = 0;
    // No sender is named for the filter, so the handler itself checks that the post carries this
    // root.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(QBApplicationDidShowMainWindow), nullptr, [&](const platform::Notification& note) {
            ++posts;
            EXPECT_EQ(note.object.get(), root.get());
        });
    root->view();
    // Both rounds are full cycles of appearing and disappearing. The second would post again if
    // the announcement hung on the appearance alone.
    for (int time = 0; time < 2; ++time) {
        root->viewWillAppear(false);
        root->viewDidAppear(false);
        root->viewWillDisappear(false);
        root->viewDidDisappear(false);
    }
    EXPECT_EQ(posts, 1);
    // The test never registers the root, so the root has put itself in the registry by now.
    EXPECT_EQ(QBSingletonController::sharedInstanceForClass(DJTMainViewController::staticClassInfo()), root);
}

// The root's answers about the status line and turning: light text over the decks, the
// layout's wish to hide it, every orientation while no docked controller holds the window;
// the base leaves the orientations to the concrete root.
TEST_F(DJTMainScreenTest, TheRootAnswersForTheStatusLineAndTheWindowsTurns)
{
    const auto root = make<DJTMainViewController>();
    root->view();
    EXPECT_EQ(root->preferredStatusBarStyle(), platform::StatusBarStyle::lightContent);
    EXPECT_EQ(root->prefersStatusBarHidden(), root->landscapeViewController()->prefersStatusBarHidden());
    // The line above would also pass if both answered true; this one pins the value that the
    // layout hands to the root.
    EXPECT_FALSE(root->prefersStatusBarHidden());
    EXPECT_TRUE(root->shouldAutorotate());
    using platform::InterfaceOrientation;
    for (const auto orientation : {InterfaceOrientation::portrait, InterfaceOrientation::portraitUpsideDown, InterfaceOrientation::landscapeLeft,
                                   InterfaceOrientation::landscapeRight})
        EXPECT_TRUE(root->shouldAutorotateToInterfaceOrientation(orientation));
    EXPECT_EQ(make<DJTPortraitMidiTransitionViewController>()->preferredStatusBarStyle(), platform::StatusBarStyle::lightContent);

    const auto base = make<QBTMainViewController>();
    try {
        base->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::portrait);
        // Reached only when the call returns. Without it a base class that gave an answer would
        // pass unnoticed, as the check of the message sits in the catch.
        ADD_FAILURE() << "the base answered";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Abstract -[QBTMainViewController shouldAutorotateToInterfaceOrientation:] must be overridden in subclass");
    }
}

TEST_F(DJTMainScreenTest, At60HzTheLandscapeScreenDrawsBothDecksFirstThenOneDeckAFrame)
{
    const platform::DeviceProfileOverride profile(profileAt(60));
    const auto landscape = make<DJTLandscapeViewController>();
    landscape->view();
    landscape->viewWillAppear(false);   // one frame drawn at once, with no link
    landscape->viewDidAppear(false);
    // Zero is the value left by the frame that draws both decks; the link has not ticked yet.
    EXPECT_EQ(landscape->currentUpdateValue(), 0);
    std::vector<std::int32_t> phases;
    for (int frame = 0; frame < 5; ++frame) {
        landscape->displayLink()->tick(now());
        phases.push_back(landscape->currentUpdateValue());
    }
    // The first tick leaves 0 for 2, and from there 2 and 1 take turns. Zero does not come back
    // within the five frames, so the drawing of both decks is not repeated.
    EXPECT_EQ(phases, (std::vector<std::int32_t>{2, 1, 2, 1, 2}));
}

TEST_F(DJTMainScreenTest, TheLayoutsScaleAsOnA768PointTabletAndFollowTheWindowsSize)
{
    // The shorter side decides: 1280 by 800 gives 800 / 768, about 1.042, and 768 by 1024 gives
    // 768 / 768 = 1, where the longer side would have given 1.333.
    EXPECT_DOUBLE_EQ(QBTMainViewController::scaleForSize({1280, 800}), 800.0 / 768.0);
    EXPECT_DOUBLE_EQ(QBTMainViewController::scaleForSize({768, 1024}), 1.0);
    const auto root = make<DJTMainViewController>();
    const auto window = make<platform::Window>(platform::Rect{0, 0, 1280, 800});
    window->addSubview(root->view());
    root->view()->setFrame(window->bounds());
    window->layoutIfNeeded();
    const auto layout = root->landscapeViewController()->view();
    // The layout works in its own units, 768 high, and is scaled to the window. For 1280 by 800
    // its width is 1280 * 768 / 800 = 1228.8, which times 1.042 fills the 1280 again.
    EXPECT_NEAR(layout->bounds().width, 1280.0 * 768.0 / 800.0, 1e-6);
    EXPECT_NEAR(layout->bounds().height, 768.0, 1e-6);
    // A corner of the layout lands on the window's corner.
    const platform::Point corner = layout->convertPointToView({layout->bounds().width, 768.0}, nullptr);
    EXPECT_NEAR(corner.x, 1280.0, 1e-6);
    EXPECT_NEAR(corner.y, 800.0, 1e-6);

    // A new size on the same root must reach the layout already made: 1600 * 768 / 900 is about
    // 1365.3 units of width, with the scale now 900 / 768.
    root->view()->setFrame({0, 0, 1600, 900});
    window->layoutIfNeeded();
    EXPECT_NEAR(layout->bounds().width, 1600.0 * 768.0 / 900.0, 1e-6);
    // Both decks stay beside the mixer, deck 1 left of deck 2.
    const auto deck1 = root->landscapeViewController()->turntableViewController(1)->view();
    const auto deck2 = root->landscapeViewController()->turntableViewController(2)->view();
    EXPECT_LT(deck1->frame().maxX(), deck2->frame().x);
}

TEST_F(DJTMainScreenTest, TheLibraryButtonsGlowUntilTheLibraryHasShown)
{
    const auto info = DJTApplicationStateController::applicationUserInfo();
    // Start as if the library had never been shown, whatever an earlier test or run left in the
    // user info.
    info->removeObjectForKey("DJTPellucorDidShow");
    const auto landscape = make<DJTLandscapeViewController>();
    landscape->view();
    const auto button = platform::dynamicRefCast<DJTLibraryButton>(landscape->turntableViewController(1)->libraryButton());
    ASSERT_NE(button, nullptr);
    // The time is passed in, so no link or waiting is needed: the glow is full at half a period
    // and gone again at a whole one.
    button->updateGlow(DJTLibraryButton::kGlowPeriod / 2);
    EXPECT_FLOAT_EQ(button->layer()->shadowOpacity(), 1.0f);
    button->updateGlow(DJTLibraryButton::kGlowPeriod);
    EXPECT_NEAR(button->layer()->shadowOpacity(), 0.0f, 1e-6);
    info->setObjectForKey(platform::Value(true), "DJTPellucorDidShow");
    button->updateGlow(DJTLibraryButton::kGlowPeriod / 2);
    // Read at half a period, where the glow was at its peak a moment ago, so the darkness comes
    // from the flag and not from the phase.
    EXPECT_EQ(button->layer()->shadowOpacity(), 0.0f);
    // A stored false counts like a missing entry: the value decides, not the presence of the key.
    // The button also has to read it at each update, since it glows again without being made anew.
    info->setObjectForKey(platform::Value(false), "DJTPellucorDidShow");
    button->updateGlow(DJTLibraryButton::kGlowPeriod / 2);
    EXPECT_FLOAT_EQ(button->layer()->shadowOpacity(), 1.0f);
    info->removeObjectForKey("DJTPellucorDidShow");
}

TEST_F(DJTMainScreenTest, TheScreensControlsActOnlyAsControlModelValues)
{
    const auto controls = make<qbtest::RecordingControls>();
    // The real model controller is registered with a recorder as its controls. It has to be in the
    // registry before the presses below, so that what the screen sends ends up in
    // `controls->values`.
    QBSingletonController::registerSharedInstanceForClass(make<QBTMidiModelController>(DJModel::sharedDJModel(), *controls),
                                                          QBTMidiModelController::staticClassInfo());
    const auto landscape = make<DJTLandscapeViewController>();
    const auto window = make<platform::Window>(platform::Rect{0, 0, 1024, 768});
    window->addSubview(landscape->view());
    landscape->view()->setFrame(window->bounds());
    window->layoutIfNeeded();
    // Presses the middle of a view. The conversion with a null target gives window coordinates,
    // which injectTouch takes.
    const auto press = [&](const platform::Ref<platform::View>& view) {
        const platform::Point at = view->convertPointToView({view->bounds().midX(), view->bounds().midY()}, nullptr);
        window->injectTouch(0, platform::TouchPhase::began, at, 1.0);
        window->injectTouch(0, platform::TouchPhase::ended, at, 1.05);
    };
    press(landscape->turntableViewController(1)->viewWithTag(410));   // play
    press(landscape->turntableViewController(2)->viewWithTag(411));   // cue
    using Values = std::vector<std::pair<std::string, double>>;
    // One press gives two entries under one key, 127 and then 0 for the release. The list is
    // compared whole, so an extra value or another order fails as well.
    EXPECT_EQ(controls->values, (Values{{"turntable1.playPause", 127.0},
                                        {"turntable1.playPause", 0.0},
                                        {"turntable2.cuePositionOrJumpConsideringPlayState1", 127.0},
                                        {"turntable2.cuePositionOrJumpConsideringPlayState1", 0.0}}));
    controls->values.clear();
    // The crossfader dragged to its left end.
    const auto crossfader = landscape->viewWithTag(DJTLandscapeViewController::kCrossfaderTag);
    const platform::Point middle = crossfader->convertPointToView({crossfader->bounds().midX(), crossfader->bounds().midY()}, nullptr);
    window->injectTouch(0, platform::TouchPhase::began, middle, 2.0);
    window->injectTouch(0, platform::TouchPhase::moved, {middle.x - 400, middle.y}, 2.1);
    window->injectTouch(0, platform::TouchPhase::ended, {middle.x - 400, middle.y}, 2.2);
    // Stops the test before back() is called on an empty list. Only the last value is compared,
    // since the number of steps on the way doesn't matter.
    ASSERT_FALSE(controls->values.empty());
    EXPECT_EQ(controls->values.back(), (std::pair<std::string, double>{"mixer.crossfade", 0.0}));
    // A finger landing at the far end, away from the knob, cuts until it lifts.
    controls->values.clear();
    // Relies on the drag before: the knob now rests at the left end, so a point 4 inside the right
    // edge is far from it.
    const platform::Point far = crossfader->convertPointToView({crossfader->bounds().maxX() - 4, crossfader->bounds().midY()}, nullptr);
    window->injectTouch(0, platform::TouchPhase::began, far, 3.0);
    window->injectTouch(0, platform::TouchPhase::ended, far, 3.1);
    using Values = std::vector<std::pair<std::string, double>>;
    // No "mixer.crossfade" entry is among them: the landing cuts over and back but leaves the
    // fader's own value alone.
    EXPECT_EQ(controls->values, (Values{{"mixer.cutCrossfade", 127.0}, {"mixer.cutCrossfade", 0.0}}));
}

TEST_F(DJTMainScreenTest, ThePreCueButtonsShowOnlyWhileASecondOutputCanTakeThePreCueAndTheFadersTakeTheirRoom)
{
    const auto mixer = DJModel::sharedDJModel().mixer();
    // The mixer belongs to the shared model, so its state is kept here and put back at the end.
    const bool before = mixer->preCueingPossible();
    const auto landscape = make<DJTLandscapeViewController>();
    landscape->view();
    landscape->viewWillAppear(false);
    const auto fader = landscape->viewWithTag(DJTLandscapeViewController::kChannelFader2Tag);
    const auto preCue = landscape->viewWithTag(DJTLandscapeViewController::kPreCue2Tag);
    // Goes through the change in both directions, and ends on false so that the button is hidden
    // when the off-screen check begins.
    for (const bool possible : {false, true, false}) {
        mixer->setPreCueingPossible(possible);
        EXPECT_EQ(preCue->isHidden(), !possible);
        // With the button hidden the fader takes over its room: kFaderLength + kPreCueRoom, and
        // plain kFaderLength while the button shows.
        const double length = DJTLandscapeViewController::kFaderLength + (possible ? 0.0 : DJTLandscapeViewController::kPreCueRoom);
        EXPECT_NEAR(fader->frame().height, length, 1e-6) << possible;
        // Upright, its top where it was: it grows downwards only.
        EXPECT_NEAR(fader->frame().y, DJTLandscapeViewController::kFaderCentreY - DJTLandscapeViewController::kFaderLength / 2, 1e-6);
        EXPECT_NEAR(fader->frame().width, 48.0, 1e-6);
    }
    // Off screen it no longer follows.
    landscape->viewWillDisappear(false);
    mixer->setPreCueingPossible(true);
    // The button was hidden when the screen went away, and the mixer's change to true must not
    // bring it back.
    EXPECT_TRUE(preCue->isHidden());
    mixer->setPreCueingPossible(before);
}

TEST_F(DJTMainScreenTest, AnotherSkinRepaintsTheBackgroundBehindTheMetersAndStrips)
{
    DJTThemeManager& themes = DJTThemeManager::sharedManager();
    themes.restoreTheme();
    const auto before = themes.theme();
    const auto landscape = make<DJTLandscapeViewController>();
    landscape->view()->setFrame({0, 0, 1024, 768});
    landscape->layoutViews();
    // The first subview lies behind its siblings, which is where the background has to be.
    const auto background = platform::dynamicRefCast<platform::ImageView>(landscape->view()->subviews().front());
    ASSERT_NE(background, nullptr);
    // Asks the view for its image on every call, so a new image set by a theme change is seen; a
    // copy kept from before would show the old pixel.
    const auto pixels = [&] { return background->image()->pixelAt(500, 400); };
    const std::uint32_t first = pixels();
    // Picks whichever of the two themes is not the current one, so the change is a real one even
    // when gold was already set.
    themes.setTheme(before == themes.goldTheme() ? themes.defaultTheme() : themes.goldTheme());   // a background of its own
    EXPECT_NE(pixels(), first);
    themes.setTheme(before);
    EXPECT_EQ(pixels(), first);
}

// Each deck look keeps its own tools flag: what a DJ left open at the end of the last run (the
// settings) is open at the start, in the look it was left in, and stays so across a change of
// look; the top bar's tools button follows the deck on screen.
TEST_F(DJTMainScreenTest, ADecksToolsLeftOpenAreOpenAgainAtTheNextStartInTheirLook)
{
    const std::vector<std::string> keys = {DJTTurntableViewController::toolsOpenKey(1), DJTTurntableViewController::toolsOpenKey(2),
                                           DJTWaveformViewController::toolsOpenKey(1), DJTWaveformViewController::toolsOpenKey(2)};
    const auto info = DJTApplicationStateController::applicationUserInfo();
    platform::Defaults& settings = platform::Defaults::standard();
    // The flags live in two places, the user info and the settings, so both are cleared for the
    // four keys, along with the entry for the look on show. It runs before the test as well, so
    // that leftovers can't open a sheet.
    const auto forget = [&] {
        for (const std::string& key : keys) {
            info->removeObjectForKey(key);
            settings.removeObjectForKey(key);
        }
        info->removeObjectForKey("DJTShowingWaveformView");
    };
    forget();
    // Only deck 1's turntable flag is set, and before the screen is made, since the screen must
    // pick it up by itself as it comes up.
    settings.setBoolForKey(true, DJTTurntableViewController::toolsOpenKey(1));   // as the last run left it
    const auto landscape = make<DJTLandscapeViewController>();
    const auto window = make<platform::Window>(platform::Rect{0, 0, 1280, 768});
    window->addSubview(landscape->view());
    landscape->view()->setFrame(window->bounds());
    window->layoutIfNeeded();
    landscape->viewWillAppear(false);
    landscape->viewDidAppear(false);
    const auto toolsButton = [&](std::int64_t tag) { return platform::dynamicRefCast<platform::Button>(landscape->viewWithTag(tag)); };

    EXPECT_TRUE(landscape->isShowingTools(1));
    EXPECT_FALSE(landscape->isShowingTools(2));
    EXPECT_TRUE(toolsButton(DJTLandscapeViewController::kToolsButton1Tag)->isSelected());
    const auto& deck1 = landscape->turntableViewController(1);
    ASSERT_TRUE(landscape->toolsSheet(1));
    // Holding the view keeps it alive after it leaves the screen, so the later checks can ask
    // whether it is still shown and whether this same view returns.
    const platform::Ref<platform::View> sheet = landscape->toolsSheet(1)->view();
    // Over the record's lower part, above the transport row, as wide as the deck.
    EXPECT_EQ(sheet->superview(), deck1->view()->superview());
    // The two frames can be compared directly because both views have the same superview, as just
    // checked.
    const platform::Rect deckFrame = deck1->view()->frame(), sheetFrame = sheet->frame();
    EXPECT_NEAR(sheetFrame.width, deckFrame.width, 1e-6);
    EXPECT_GT(sheetFrame.y, deckFrame.midY() - 60);
    EXPECT_LT(sheetFrame.maxY(), deckFrame.maxY() - 80);

    // The waveform look has its own flag: closed; the turntable's sheet leaves with its look.
    landscape->showWaveformViewAnimated(true, false);
    // The question is answered for the look on screen: deck 1's turntable flag has not been
    // cleared, but the waveform look has none.
    EXPECT_FALSE(landscape->isShowingTools(1));
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(toolsButton(DJTLandscapeViewController::kToolsButton1Tag)->isSelected());
    landscape->waveformViewController(2)->showToolsAnimated(true, false);
    EXPECT_TRUE(landscape->isShowingTools(2));
    EXPECT_TRUE(toolsButton(DJTLandscapeViewController::kToolsButton2Tag)->isSelected());
    // Opening the tools writes the flag at once under the waveform's own key for deck 2, leaving
    // the turntable's key alone.
    EXPECT_TRUE(settings.boolForKey(DJTWaveformViewController::toolsOpenKey(2)));
    EXPECT_EQ(landscape->toolsSheet(2)->viewMode(), 1);

    // Back to the turntables: deck 1's tools open again, deck 2's closed as that look left them.
    landscape->showWaveformViewAnimated(false, false);
    EXPECT_TRUE(landscape->isShowingTools(1));
    EXPECT_EQ(sheet->superview(), deck1->view()->superview());
    // Deck 2's tools were opened in the waveform look only, so its turntable look comes back
    // without them.
    EXPECT_FALSE(landscape->isShowingTools(2));
    deck1->showToolsAnimated(false, false);
    // Closing is stored just like opening, so the next start would find deck 1 without its sheet.
    EXPECT_FALSE(settings.boolForKey(DJTTurntableViewController::toolsOpenKey(1)));
    EXPECT_FALSE(toolsButton(DJTLandscapeViewController::kToolsButton1Tag)->isSelected());
    landscape->viewWillDisappear(false);
    forget();
}

// The portrait layouts have no tools: a deck there opens no sheet, neither from the flag the
// landscape screen left open nor from its own tools button.
TEST_F(DJTMainScreenTest, ADeckWithoutToolsOpensNoSheetForTheFlagTheLandscapeScreenLeft)
{
    platform::Defaults& settings = platform::Defaults::standard();
    const std::string key = DJTTurntableViewController::toolsOpenKey(1);
    DJTApplicationStateController::applicationUserInfo()->removeObjectForKey(key);
    settings.setBoolForKey(true, key);
    // The order matters: the round without tools must leave the flag set, because the round with
    // tools opens its sheet from that same flag.
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "with tools" : "without tools");
        const auto deck = make<DJTTurntableViewController>(1, 0);
        deck->setToolsAvailable(available);
        const auto window = make<platform::Window>(platform::Rect{0, 0, 1280, 768});
        // A bare parent stands in for a layout, so the deck has a controller and a view around it
        // without the landscape screen's own handling of tools.
        const auto layout = make<platform::ViewController>();   // the layout the deck sits in
        window->addSubview(layout->view());
        layout->view()->setFrame(window->bounds());
        layout->addChildViewController(deck);
        layout->view()->addSubview(deck->view());
        deck->view()->setFrame({0, 0, 640, 700});
        window->layoutIfNeeded();
        deck->viewWillAppear(false);
        deck->viewDidAppear(false);
        // The flag is set in both rounds, so only setToolsAvailable makes the difference here.
        EXPECT_EQ(deck->isShowingTools(), available);
        const auto sender = make<platform::Control>();
        deck->a_toggleTools(*sender);
        // False in both rounds for different reasons: with tools the toggle closes the open sheet,
        // without them it has nothing to open.
        EXPECT_EQ(deck->isShowingTools(), false);
        if (!available) { EXPECT_TRUE(settings.boolForKey(key)) << "the landscape screen's flag stays as it was left"; }
        deck->viewWillDisappear(false);
        deck->viewDidDisappear(false);
    }
    // Clears both places again, so that no later deck 1 finds a flag from here.
    DJTApplicationStateController::applicationUserInfo()->removeObjectForKey(key);
    settings.removeObjectForKey(key);
}

}  // namespace mainscreentests
