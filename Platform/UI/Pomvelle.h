#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/PomvelleMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// The stand-in of the rating-prompt service: it counts the program's uses of the bundle's
/// version and the user's significant events in the settings and shows the program's in-app
/// messages, at most one every five days, the first of the queue whose conditions are met. It
/// never asks for a rating: a desktop has no store to rate in. Main thread.
class PLATFORM_API Pomvelle {
public:
    static constexpr const char* kCurrentVersionKey = "PomvelleCurrentVersion";
    static constexpr const char* kFirstUseDateKey = "PomvelleFirstUseDate";
    static constexpr const char* kUseCountKey = "PomvelleUseCount";
    static constexpr const char* kSignificantEventCountKey = "PomvelleSignificantEventCount";
    static constexpr const char* kLastAlertDateKey = "PomvelleLastAlertDate";
    /// The pause after a shown message.
    static constexpr double kSecondsBetweenMessages = 432000.0;

    /// A launch and a return to the foreground count one use of the bundle's version (a new
    /// version starts its counts again); `canPromptForRating` is whether a message may show now.
    static void appLaunched(bool canPromptForRating);
    static void appEnteredForeground(bool canPromptForRating);
    /// Counts one significant event; `canPromptForRating` is whether a prompt may show now.
    static void userDidSignificantEvent(bool canPromptForRating);
    static std::int64_t significantEventCount();
    static std::int64_t useCount();
    /// Queues `message` after the ones added before.
    static void addMessage(Ref<PomvelleMessage> message);
    static const std::vector<Ref<PomvelleMessage>>& messages();
    /// Removes every queued message.
    static void removeAllMessages();
    /// Unless a message shows or one was shown less than five days ago, shows the first queued
    /// message whose conditions are met and notes when.
    static void showMessageIfAny();
    /// The bundle's version ("CFBundleVersion"); empty when the bundle does not say.
    static std::string bundleVersion();
};

}  // namespace platform
