/*
 * Sends action identifiers to the notifications controller over a real model: the unknown one
 * leaves automix off, the automix one turns it on, and both call their completion.
 */
#include "Classes/model/DJTLocalNotificationsController.h"

#include "Classes/model/DJModel.h"

#include <gtest/gtest.h>

namespace {

TEST(DJTLocalNotificationsControllerTest, TheAutomixActionTurnsAutomixOnAndEveryActionCompletes)
{
    const auto model = platform::make<DJModel>();
    model->init();
    const auto controller = platform::make<DJTLocalNotificationsController>(*model);
    int completions = 0;
    controller->handleActionWithIdentifier("other", 3, [&] { ++completions; });
    EXPECT_FALSE(model->automix());
    controller->handleActionWithIdentifier("DJTUserNotificationActionAutomix", 3, [&] { ++completions; });
    EXPECT_TRUE(model->automix());
    // An empty completion is accepted, so the count stays at 2.
    controller->handleActionWithIdentifier("DJTUserNotificationActionAutomix", 3, {});
    EXPECT_EQ(completions, 2);
}

}  // namespace
