#include "Classes/core/QBTWebNotificationChecker.h"

#include "Platform/Foundation/Assert.h"

namespace {
int requested = 0;   // main thread
}  // namespace

bool QBTWebNotificationChecker::startCheckWithPushNotification(bool)
{
    QB_ASSERT_MAIN_THREAD();
    ++requested;
    return false;
}

int QBTWebNotificationChecker::checksRequested() noexcept
{
    return requested;
}
