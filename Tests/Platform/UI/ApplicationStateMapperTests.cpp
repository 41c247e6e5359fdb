/*
 * Feeds window focus and minimise changes to the state mapper and checks what it reports, and in
 * what order. One fixture hears the mapper through a state listener, the other through an event
 * listener, and both also observe the default notification center. Listener and observers append
 * to a single list, so one comparison shows that the listener is told before the matching
 * notification is posted and that a repeated input adds nothing.
 */
#include "Platform/UI/ApplicationStateMapper.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ApplicationState;

class ApplicationStateMapperTest : public ::testing::Test {
protected:
    ApplicationStateMapperTest()
    {
        // Only the two notifications around the active state are observed here, so the one for
        // entering the foreground leaves no entry when a window is restored.
        for (const std::string& name : {platform::kApplicationWillDeactivateNotification, platform::kApplicationDidActivateNotification})
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& notification) { seen.push_back(notification.name); }));
        mapper.addListener([this](ApplicationState, ApplicationState to) {
            seen.push_back(to == ApplicationState::active ? "listener active" : to == ApplicationState::inactive ? "listener inactive" : "listener background");
        });
    }

    platform::ApplicationStateMapper mapper;
    std::vector<std::string> seen;
    // Declared after the list, so destroyed before it: the observers write to the list and must
    // not outlast it.
    std::vector<platform::NotificationCenter::Token> tokens;
};

TEST_F(ApplicationStateMapperTest, FocusChangesPostOncePerChangeAfterTheListeners)
{
    // The mapper starts inactive, so the first gain of focus already counts as a change.
    EXPECT_EQ(mapper.state(), ApplicationState::inactive);
    mapper.windowFocusChanged(true);
    mapper.windowFocusChanged(true);   // told twice, posted once
    mapper.windowFocusChanged(false);
    mapper.windowFocusChanged(false);
    mapper.windowFocusChanged(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"listener active", platform::kApplicationDidActivateNotification,
                                              "listener inactive", platform::kApplicationWillDeactivateNotification,
                                              "listener active", platform::kApplicationDidActivateNotification}));
}

TEST_F(ApplicationStateMapperTest, MinimisingLeavesTheActiveStateAndRestoringWaitsForTheFocus)
{
    mapper.windowFocusChanged(true);
    // Drops the two entries of the first activation, so that the list below starts at the
    // minimising.
    seen.clear();
    mapper.windowMinimizedChanged(true);
    // The state goes from active straight to background: the listener hears one change, with no
    // inactive step between.
    EXPECT_EQ(mapper.state(), ApplicationState::background);
    mapper.windowFocusChanged(false);   // the focus goes with the minimising: nothing new
    mapper.windowMinimizedChanged(false);
    // The loss of focus told while minimised still counts, so the restored window is inactive
    // until the focus comes back.
    EXPECT_EQ(mapper.state(), ApplicationState::inactive);
    mapper.windowFocusChanged(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"listener background", platform::kApplicationWillDeactivateNotification,
                                              "listener inactive", "listener active",
                                              platform::kApplicationDidActivateNotification}));
}

// Every step of the life cycle, the delegate's call just before the step's notifications.
class ApplicationEventTest : public ::testing::Test {
protected:
    ApplicationEventTest()
    {
        for (const std::string& name :
             {platform::kApplicationWillResignActiveNotification, platform::kApplicationDidEnterBackgroundNotification,
              platform::kApplicationWillEnterForegroundNotification, platform::kApplicationDidActivateNotification,
              platform::kApplicationWillTerminateNotification})
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& notification) { seen.push_back(notification.name); }));
        mapper.addEventListener([this](platform::ApplicationEvent event) {
            // Indexed by the event's integer value, so the order must match the enumeration; an
            // added or moved event would be mislabelled or read past the end.
            static const char* const names[] = {"resign", "background", "foreground", "active", "terminate"};
            seen.push_back(names[static_cast<int>(event)]);
        });
    }

    platform::ApplicationStateMapper mapper;
    std::vector<std::string> seen;
    std::vector<platform::NotificationCenter::Token> tokens;
};

TEST_F(ApplicationEventTest, FocusMinimiseRestoreAndQuitStepInOrderDelegateFirst)
{
    mapper.windowFocusChanged(true);
    // One call makes two steps from the active state, resign and then background, each with its
    // own notification.
    mapper.windowMinimizedChanged(true);
    mapper.windowMinimizedChanged(false);
    // No loss of focus was told since the minimising, yet this must end with a single active step
    // after the foreground one.
    mapper.windowFocusChanged(true);
    // Quitting while active first resigns and enters the background, so this call adds three steps
    // and six entries.
    mapper.terminate();
    mapper.terminate();                  // once
    mapper.windowFocusChanged(true);     // nothing comes back after the quit
    EXPECT_EQ(mapper.state(), ApplicationState::background);
    EXPECT_TRUE(mapper.isTerminating());
    // Eight steps of two entries each, the event's name and then its notification; the second quit
    // and the late focus add none.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "active", platform::kApplicationDidActivateNotification,
                        "resign", platform::kApplicationWillResignActiveNotification,
                        "background", platform::kApplicationDidEnterBackgroundNotification,
                        "foreground", platform::kApplicationWillEnterForegroundNotification,
                        "active", platform::kApplicationDidActivateNotification,
                        "resign", platform::kApplicationWillResignActiveNotification,
                        "background", platform::kApplicationDidEnterBackgroundNotification,
                        "terminate", platform::kApplicationWillTerminateNotification}));
}

TEST_F(ApplicationEventTest, QuittingWhileInactiveOnlyEntersTheBackground)
{
    // A new mapper was never active, so there is nothing to resign: two steps, four entries.
    mapper.terminate();
    EXPECT_EQ(seen, (std::vector<std::string>{"background", platform::kApplicationDidEnterBackgroundNotification,
                                              "terminate", platform::kApplicationWillTerminateNotification}));
}

}  // namespace
