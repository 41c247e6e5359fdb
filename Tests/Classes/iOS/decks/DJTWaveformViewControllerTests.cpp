/*
 * Puts a deck's waveform controller under a container that records its announcements, drives it by
 * method calls, and checks the resulting views, flags and frames. The tools and waveform modes are
 * kept in the application user info, which outlives a controller, so one deck can see the other's
 * state and a new controller can resume the old one's. The same persistence would carry state from
 * one test into the next, so the fixture wipes those entries when it goes. The last test builds
 * the whole root screen instead and checks the swap between turntables and waveforms.
 */
#include "Classes/iOS/decks/DJTWaveformViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"
#include "Classes/iOS/decks/QBVerticalScratchingGestureRecognizer.h"
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/ScreenProfile.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace waveformviewcontrollertests {

using platform::make;

/// A parent that counts the tools animations its decks announce.
class ToolsContainer : public platform::ViewController, public DJTDeckViewContainer {
public:
    // One entry per announcement, true for opening. Comparing the whole vector checks both how
    // often the tools moved and in which direction.
    std::vector<bool> announced;
    void deckToolsWillAnimateWithDuration(std::int32_t, bool showing, double) override { announced.push_back(showing); }
};

class DJTWaveformViewControllerTest : public qbtest::GuiApplicationSuite {
protected:
    // Runs after the test body, when the test's own controllers have been released but `container`
    // may still hold those added to it.
    ~DJTWaveformViewControllerTest() override
    {
        const auto& info = DJTApplicationStateController::applicationUserInfo();
        for (const int deck : {1, 2}) {
            // Both decks are cleared whichever the test used. The tools flag is also removed from
            // the persistent defaults; the waveform mode is cleared in the user info only.
            info->setObjectForKey(platform::Value(), DJTWaveformViewController::waveformModeKey(deck));
            info->setObjectForKey(platform::Value(), DJTWaveformViewController::toolsOpenKey(deck));
            platform::Defaults::standard().removeObjectForKey(DJTWaveformViewController::toolsOpenKey(deck));
        }
        // Set by the landscape test when it shows the waveforms.
        info->setObjectForKey(platform::Value(), "DJTShowingWaveformView");
        // A root that loaded its view registered itself as the program's: it goes, so that it
        // does not go on answering device notices in later tests.
        QBSingletonController::restoreSharedInstances(std::move(m_registered));
    }
    /// Deck `number`'s controller in `mode` under a container, loaded and appeared.
    platform::Ref<DJTWaveformViewController> appeared(std::int32_t number, std::int32_t mode)
    {
        // The parent is attached before the appearance calls, so a controller that opens its tools
        // while appearing already has a container to announce to.
        auto controller = make<DJTWaveformViewController>(number, mode);
        container->addChildViewController(controller);
        container->view()->addSubview(controller->view());
        controller->viewWillAppear(false);
        controller->viewDidAppear(false);
        return controller;
    }
    platform::Ref<ToolsContainer> container = make<ToolsContainer>();
    // Taken while the fixture is constructed, before a test body can make a root, so it holds the
    // registrations from before the test. The destructor moves it back, which is fine because it
    // is used once.
    QBSingletonController::SharedInstances m_registered = QBSingletonController::sharedInstances();
};

TEST_F(DJTWaveformViewControllerTest, ToolsOpenOnceAndAreRememberedButNeverInTheControllerLayout)
{
    const auto deck = appeared(1, 0);
    deck->showToolsAnimated(true, true);
    deck->showToolsAnimated(true, true);   // already open: nothing
    EXPECT_TRUE(deck->isShowingTools());
    EXPECT_TRUE(platform::dynamicRefCast<platform::Button>(deck->viewWithTag(DJTWaveformViewController::kToolsTag))->isSelected());
    // Two calls but one entry: the second call must not announce an animation that does not
    // happen.
    EXPECT_EQ(container->announced, std::vector<bool>{true});
    EXPECT_TRUE(DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTToolsOpenwaveform-1").toBool());
    // The other deck's waveform hears of it; a new controller of the deck opens its tools again.
    const auto other = appeared(2, 0);
    // Deck 2 is made after deck 1 opened its tools, so it has to pick the flag up from the kept
    // state rather than from a live change.
    EXPECT_TRUE(other->waveformView()->waveformStatus().othersToolsOpen);
    EXPECT_TRUE(appeared(1, 0)->isShowingTools());

    // Mode 4 is the controller layout. Deck 1's tools are still flagged open here, which is what
    // gives the last check of this test its meaning.
    const auto docked = appeared(2, 4);
    docked->showToolsAnimated(true, false);
    EXPECT_FALSE(docked->isShowingTools());
    // Nor does it follow the tools flags.
    EXPECT_FALSE(docked->waveformView()->waveformStatus().othersToolsOpen);
}

/// The controls in `view`'s tree but those in `except`'s.
void collectControlsBut(const platform::Ref<platform::View>& view, const platform::View& except, std::vector<platform::Ref<platform::View>>& into)
{
    // Skips the excepted view with its whole subtree, so a rider is compared neither with itself
    // nor with its own parts.
    if (view.get() == &except) return;
    // A control is recorded and then searched as well, so controls nested in controls count.
    // Hidden ones are collected too.
    if (platform::dynamicRefCast<platform::Control>(view)) into.push_back(view);
    for (const auto& subview : view->subviews()) collectControlsBut(subview, except, into);
}

// The frame of the waveform's part in sight (510), SLIP (512) and the BEAT bar (513) ride with
// the tools sheet: open, the frame covers the waveform's upper half and SLIP and BEAT sit on the
// sheet's top edge (SLIP 10 points into it); closed, the frame is a quarter down the waveform
// and both sit on the waveform's foot. Either way SLIP and BEAT cover no other control of the
// deck, nor each other. The empty deck's hint in the frame shows while no track is loaded.
TEST_F(DJTWaveformViewControllerTest, TheWaveformsFrameInSightSlipAndBeatRideWithTheToolsSheetOverNoOtherControl)
{
    for (const std::int32_t number : {1, 2}) {
        SCOPED_TRACE(number);
        const auto deck = appeared(number, 0);
        const platform::Rect waveform = deck->waveformView()->frame();
        const auto marker = deck->viewWithTag(DJTWaveformViewController::kMarkerFrameTag);
        // One hand-made display link pass with no link object; the hint is looked up and its
        // visibility checked only after it.
        deck->displayLinkCallback(nullptr);
        const auto hint = deck->viewWithTag(DJTWaveformViewController::kEmptyDeckHintTag);
        ASSERT_TRUE(hint);
        EXPECT_FALSE(hint->isHidden()) << "no track on the deck";
        EXPECT_EQ(hint->superview(), marker);
        const auto slip = deck->viewWithTag(DJTWaveformViewController::kSlipModeTag);
        const auto beat = deck->viewWithTag(DJTWaveformViewController::kPanelsTag);
        ASSERT_TRUE(marker && slip && beat);
        // Reads the positions anew on each call, so the same check serves the open and the closed
        // layout.
        const auto coversNothing = [&] {
            for (const auto& rider : {slip, beat}) {
                std::vector<platform::Ref<platform::View>> others;
                collectControlsBut(deck->view(), *rider, others);
                // The controls have different parents, so both rectangles are brought into the
                // deck view's coordinates before they are compared.
                const platform::Rect place = rider->convertRectToView(rider->bounds(), deck->view().get());
                for (const auto& other : others)
                    EXPECT_FALSE(place.intersects(other->convertRectToView(other->bounds(), deck->view().get())))
                        << "tag " << rider->tag() << " over tag " << other->tag();
                EXPECT_GE(place.x, waveform.x);
                EXPECT_LE(place.maxX(), waveform.maxX());
            }
        };
        const auto expectClosed = [&] {
            // The quarter is rounded down to a whole point: a waveform 402 points high gives 100,
            // not 100.5.
            EXPECT_DOUBLE_EQ(marker->frame().y, waveform.y + std::floor(waveform.height / 4));
            EXPECT_DOUBLE_EQ(beat->frame().maxY(), waveform.maxY());
            EXPECT_DOUBLE_EQ(slip->frame().maxY(), waveform.maxY() + 10);
            coversNothing();
        };
        expectClosed();

        deck->showToolsAnimated(true, false);
        ASSERT_TRUE(deck->isShowingTools());
        const auto sheet = deck->toolsSheetViewController()->view();
        // The sheet sits in its own parent, hence the conversion. It was opened without animation,
        // so this edge is already the final one.
        const double sheetTop = sheet->convertRectToView(sheet->bounds(), deck->view().get()).y;
        EXPECT_DOUBLE_EQ(marker->frame().y, waveform.y);
        EXPECT_DOUBLE_EQ(marker->frame().height, std::floor(waveform.height / 2));
        EXPECT_DOUBLE_EQ(beat->frame().maxY(), sheetTop);
        EXPECT_DOUBLE_EQ(slip->frame().maxY(), sheetTop + 10);
        coversNothing();

        // Closing must bring back exactly the layout checked before opening, not one shifted by
        // the round trip.
        deck->showToolsAnimated(false, false);
        expectClosed();
        // Takes this deck off before the next one appears under the same container.
        deck->viewWillDisappear(false);
        deck->viewDidDisappear(false);
    }
}

TEST_F(DJTWaveformViewControllerTest, TheSliceModeButtonSwitchesThisDeckAndTellsTheOther)
{
    // Both decks have appeared before the first switch, so deck 2 must learn of it as a live
    // change and not while it is being set up.
    const auto one = appeared(1, 0);
    const auto two = appeared(2, 0);
    auto& mode = static_cast<platform::Button&>(*one->viewWithTag(DJTWaveformViewController::kWaveformModeTag));
    one->a_toggleWaveformDetailMode(mode);
    EXPECT_TRUE(mode.isSelected());
    EXPECT_EQ(one->waveformView()->waveformStatus().selfMode, 1);
    EXPECT_EQ(two->waveformView()->waveformStatus().othersMode, 1);
    EXPECT_EQ(two->waveformView()->waveformStatus().selfMode, 0);
    one->a_toggleWaveformDetailMode(mode);
    EXPECT_FALSE(mode.isSelected());
    EXPECT_EQ(two->waveformView()->waveformStatus().othersMode, 0);
    // Gone from the screen, a deck follows no more.
    two->viewWillDisappear(false);
    // This third switch turns deck 1's mode on again. Deck 2 keeps the 0 it last heard, and
    // viewWillDisappear alone is enough to stop it following.
    one->a_toggleWaveformDetailMode(mode);
    EXPECT_EQ(two->waveformView()->waveformStatus().othersMode, 0);
}

TEST_F(DJTWaveformViewControllerTest, KeyLockOnlyWhereTheDeviceHasItAndTheLibraryRectIsNarrowed)
{
    // One core stands for a device without key lock, four for one with it; the button is expected
    // from two cores up.
    for (const unsigned cores : {1u, 4u}) {
        platform::DeviceProfile profile = qbtest::profileOfScale(1.0);
        profile.coreCount = cores;
        // Must exist before the controller is made, since the number of cores decides which
        // buttons its view gets.
        const platform::DeviceProfileOverride override(profile);
        const auto deck = appeared(1, 0);
        EXPECT_EQ(static_cast<bool>(deck->viewWithTag(DJTWaveformViewController::kKeyLockTag)), cores > 1) << cores;
        const auto button = deck->libraryButton();
        ASSERT_TRUE(button);
        const platform::Rect rect = deck->libraryButtonRectForTurntableNrInView(1, deck->view().get());
        // Only the width shrinks, by 32 points in all: a button 100 points wide gives a rectangle
        // of 68. The position is not checked here.
        EXPECT_DOUBLE_EQ(rect.width, button->bounds().width - 32.0);
        EXPECT_DOUBLE_EQ(rect.height, button->bounds().height);
    }
}

TEST_F(DJTWaveformViewControllerTest, TheLandscapeScreenSwapsItsDecksLookAndTheWaveformsScratchThroughTheRoot)
{
    // A real window is needed because the checks below tell the look on screen by whether its view
    // has a window.
    auto window = make<platform::Window>(platform::Rect{0, 0, 1280, 800});
    const auto root = make<DJTMainViewController>();
    window->addSubview(root->view());
    root->view()->setFrame(window->bounds());
    root->viewWillAppear(false);
    root->viewDidAppear(false);
    DJTLandscapeViewController& screen = *root->landscapeViewController();
    EXPECT_FALSE(screen.isShowingWaveformView());
    // Without animation the swap is complete when the call returns, so the views can be checked at
    // once.
    screen.showWaveformViewAnimated(true, false);
    ASSERT_TRUE(screen.isShowingWaveformView());
    for (const int number : {1, 2}) {
        const auto& deck = screen.waveformViewController(number);
        ASSERT_TRUE(deck);
        EXPECT_TRUE(deck->view()->window()) << number;
        // The turntable's view must have left the tree, not just be covered by the waveform.
        EXPECT_FALSE(screen.turntableViewController(number)->view()->superview()) << number;
        ASSERT_TRUE(deck->scratchingRecognizer()) << number;
        EXPECT_EQ(deck->waveformView()->tag(), number);
        // The scratch recognizer has to sit on the waveform view itself, whose tag carries the
        // deck's number.
        EXPECT_EQ(deck->scratchingRecognizer()->view(), deck->waveformView());
    }
    EXPECT_TRUE(DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTShowingWaveformView").toBool());
    // The way back is checked on deck 1 only.
    screen.showWaveformViewAnimated(false, false);
    EXPECT_FALSE(screen.waveformViewController(1)->view()->superview());
    EXPECT_TRUE(screen.turntableViewController(1)->view()->window());
    root->viewWillDisappear(false);
    root->viewDidDisappear(false);
}

}  // namespace waveformviewcontrollertests
