#include "Classes/iOS/decks/DJTWaveformViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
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
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace waveformviewcontrollertests {

using platform::make;

/// A parent that counts the tools animations its decks announce.
class ToolsContainer : public platform::ViewController, public DJTDeckViewContainer {
public:
    std::vector<bool> announced;
    void deckToolsWillAnimateWithDuration(std::int32_t, bool showing, double) override { announced.push_back(showing); }
};

class DJTWaveformViewControllerTest : public qbtest::GuiApplicationSuite {
protected:
    ~DJTWaveformViewControllerTest() override
    {
        const auto& info = DJTApplicationStateController::applicationUserInfo();
        for (const int deck : {1, 2}) {
            info->setObjectForKey(platform::Value(), DJTWaveformViewController::waveformModeKey(deck));
            info->setObjectForKey(platform::Value(), DJTWaveformViewController::toolsOpenKey(deck));
            platform::Defaults::standard().removeObjectForKey(DJTWaveformViewController::toolsOpenKey(deck));
        }
        info->setObjectForKey(platform::Value(), "DJTShowingWaveformView");
        // A root that loaded its view registered itself as the program's: it goes, so that it
        // does not go on answering device notices in later tests.
        QBSingletonController::restoreSharedInstances(std::move(m_registered));
    }
    /// Deck `number`'s controller in `mode` under a container, loaded and appeared.
    platform::Ref<DJTWaveformViewController> appeared(std::int32_t number, std::int32_t mode)
    {
        auto controller = make<DJTWaveformViewController>(number, mode);
        container->addChildViewController(controller);
        container->view()->addSubview(controller->view());
        controller->viewWillAppear(false);
        controller->viewDidAppear(false);
        return controller;
    }
    platform::Ref<ToolsContainer> container = make<ToolsContainer>();
    QBSingletonController::SharedInstances m_registered = QBSingletonController::sharedInstances();
};

TEST_F(DJTWaveformViewControllerTest, ToolsOpenOnceAndAreRememberedButNeverInTheControllerLayout)
{
    const auto deck = appeared(1, 0);
    deck->showToolsAnimated(true, true);
    deck->showToolsAnimated(true, true);   // already open: nothing
    EXPECT_TRUE(deck->isShowingTools());
    EXPECT_TRUE(platform::dynamicRefCast<platform::Button>(deck->viewWithTag(DJTWaveformViewController::kToolsTag))->isSelected());
    EXPECT_EQ(container->announced, std::vector<bool>{true});
    EXPECT_TRUE(DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTToolsOpenwaveform-1").toBool());
    // The other deck's waveform hears of it; a new controller of the deck opens its tools again.
    const auto other = appeared(2, 0);
    EXPECT_TRUE(other->waveformView()->waveformStatus().othersToolsOpen);
    EXPECT_TRUE(appeared(1, 0)->isShowingTools());

    const auto docked = appeared(2, 4);
    docked->showToolsAnimated(true, false);
    EXPECT_FALSE(docked->isShowingTools());
    // Nor does it follow the tools flags.
    EXPECT_FALSE(docked->waveformView()->waveformStatus().othersToolsOpen);
}

TEST_F(DJTWaveformViewControllerTest, TheSliceModeButtonSwitchesThisDeckAndTellsTheOther)
{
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
    one->a_toggleWaveformDetailMode(mode);
    EXPECT_EQ(two->waveformView()->waveformStatus().othersMode, 0);
}

TEST_F(DJTWaveformViewControllerTest, KeyLockOnlyWhereTheDeviceHasItAndTheLibraryRectIsNarrowed)
{
    for (const unsigned cores : {1u, 4u}) {
        platform::DeviceProfile profile = qbtest::profileOfScale(1.0);
        profile.coreCount = cores;
        const platform::DeviceProfileOverride override(profile);
        const auto deck = appeared(1, 0);
        EXPECT_EQ(static_cast<bool>(deck->viewWithTag(DJTWaveformViewController::kKeyLockTag)), cores > 1) << cores;
        const auto button = deck->libraryButton();
        ASSERT_TRUE(button);
        const platform::Rect rect = deck->libraryButtonRectForTurntableNrInView(1, deck->view().get());
        EXPECT_DOUBLE_EQ(rect.width, button->bounds().width - 32.0);
        EXPECT_DOUBLE_EQ(rect.height, button->bounds().height);
    }
}

TEST_F(DJTWaveformViewControllerTest, TheLandscapeScreenSwapsItsDecksLookAndTheWaveformsScratchThroughTheRoot)
{
    auto window = make<platform::Window>(platform::Rect{0, 0, 1280, 800});
    const auto root = make<DJTMainViewController>();
    window->addSubview(root->view());
    root->view()->setFrame(window->bounds());
    root->viewWillAppear(false);
    root->viewDidAppear(false);
    DJTLandscapeViewController& screen = *root->landscapeViewController();
    EXPECT_FALSE(screen.isShowingWaveformView());
    screen.showWaveformViewAnimated(true, false);
    ASSERT_TRUE(screen.isShowingWaveformView());
    for (const int number : {1, 2}) {
        const auto& deck = screen.waveformViewController(number);
        ASSERT_TRUE(deck);
        EXPECT_TRUE(deck->view()->window()) << number;
        EXPECT_FALSE(screen.turntableViewController(number)->view()->superview()) << number;
        ASSERT_TRUE(deck->scratchingRecognizer()) << number;
        EXPECT_EQ(deck->waveformView()->tag(), number);
        EXPECT_EQ(deck->scratchingRecognizer()->view(), deck->waveformView());
    }
    EXPECT_TRUE(DJTApplicationStateController::applicationUserInfo()->objectForKey("DJTShowingWaveformView").toBool());
    screen.showWaveformViewAnimated(false, false);
    EXPECT_FALSE(screen.waveformViewController(1)->view()->superview());
    EXPECT_TRUE(screen.turntableViewController(1)->view()->window());
    root->viewWillDisappear(false);
    root->viewDidDisappear(false);
}

}  // namespace waveformviewcontrollertests
