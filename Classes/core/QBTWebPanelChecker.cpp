#include "Classes/core/QBTWebPanelChecker.h"

#include "Platform/Foundation/Assert.h"

namespace {
int started = 0;   // main thread
}  // namespace

void QBTWebPanelChecker::startCheckWithCompletionHandler(const std::function<void(bool)>& completion)
{
    QB_ASSERT_MAIN_THREAD();
    ++started;
    if (completion) completion(false);
}

int QBTWebPanelChecker::checksStarted() noexcept
{
    return started;
}
