/*
 * Checks how the application delegate launches and how it passes calls on to the main screen,
 * using an initialised model, a temporary documents folder and an empty object factory. Each test
 * starts with a delegate that has not launched, looks at it in that state, then launches it and
 * compares its answers with those of the main view controller.
 */
#include "Classes/iOS/app/DJTAppDelegate.h"

#include "Classes/core/QBObjectFactory.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/screens/DJTMainViewController.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/QBAudioController.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/View.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The main screen draws text: the GUI application object is there.
class DJTAppDelegateTest : public qbtest::GuiApplicationSuite {
protected:
    DJTAppDelegateTest()
    {
        model->init();
        std::filesystem::create_directories(documents);
    }
    // The loader slot is process-wide, so it is emptied here; otherwise a value set during one
    // test would reach the next.
    ~DJTAppDelegateTest() override { QBSongLoaderCommands::applicationLoader() = nullptr; }

    qbtest::TemporaryFolder folder;
    // Members are built in this order: the path needs the folder, and the delegate takes the
    // model, the path and the factory.
    const std::string documents = folder.pathOf("Documents");
    platform::Ref<DJModel> model = platform::make<DJModel>();
    QBObjectFactory factory{{}};
    platform::Ref<DJTAppDelegate> delegate = platform::make<DJTAppDelegate>(nullptr, *model, documents, factory);
};

TEST_F(DJTAppDelegateTest, TheLaunchInstallsTheMainScreenWhichTellsOnceThatTheMainWindowShows)
{
    EXPECT_EQ(delegate->mainViewController(), nullptr);
    delegate->applicationDidFinishLaunchingWithOptions({});
    const platform::Ref<DJTMainViewController> main = delegate->mainViewController();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->view()->superview(), delegate->window());
    EXPECT_EQ(QBSingletonController::sharedInstanceForClass(DJTMainViewController::staticClassInfo()), main);

    std::vector<platform::Object*> senders;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(QBApplicationDidShowMainWindow), nullptr,
        [&](const platform::Notification& notification) { senders.push_back(notification.object.get()); });
    // The second appearance must add no sender, so the list ends with one entry, which is the main
    // screen itself.
    main->viewDidAppear(false);
    main->viewDidAppear(false);
    EXPECT_EQ(senders, std::vector<platform::Object*>{main.get()});
}

TEST_F(DJTAppDelegateTest, TheDeckViewsAndTheDisplayLinkAreTheMainScreens)
{
    EXPECT_FALSE(delegate->isDisplayLinkPaused());
    // The call is dropped, not remembered: the link still reads as running afterwards.
    delegate->setDisplayLinkPaused(true);   // no main screen yet: nothing to pause
    EXPECT_FALSE(delegate->isDisplayLinkPaused());

    delegate->applicationDidFinishLaunchingWithOptions({});
    delegate->setDisplayLinkPaused(true);
    EXPECT_TRUE(delegate->isDisplayLinkPaused());
    EXPECT_TRUE(delegate->mainViewController()->isDisplayLinkPaused());
    delegate->setDisplayLinkPaused(false);
    EXPECT_FALSE(delegate->mainViewController()->isDisplayLinkPaused());
    // The landscape screen's decks; the fly-in targets only while the window has the keys.
    ASSERT_NE(delegate->landscapeViewController(), nullptr);
    EXPECT_EQ(delegate->mainViewController()->childViewControllers().front(), delegate->landscapeViewController());
    EXPECT_NE(delegate->turntableView(1), delegate->turntableView(2));
    // Both decks have a turntable view right after the launch, while the two animation views stay
    // null because the window has no keys here.
    for (const int deck : {1, 2}) {
        EXPECT_NE(delegate->turntableView(deck), nullptr);
        EXPECT_EQ(delegate->vinylAnimationContentView(deck), nullptr);
        EXPECT_EQ(delegate->vinylAnimationTurntableView(deck), nullptr);
    }
    // A deck number beyond the two decks gives null.
    EXPECT_EQ(delegate->turntableView(3), nullptr);
    EXPECT_EQ(delegate->portraitViewController(), nullptr);
}

}  // namespace
