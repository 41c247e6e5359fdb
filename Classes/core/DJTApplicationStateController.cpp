/*
 * Makes one mutable dictionary on first use and returns that same object afterwards, so callers
 * see each other's changes.
 */
#include "Classes/core/DJTApplicationStateController.h"

const platform::Ref<platform::MutableDictionary>& DJTApplicationStateController::applicationUserInfo()
{
    static const auto info = platform::make<platform::MutableDictionary>();
    return info;
}
