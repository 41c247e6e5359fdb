#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/PomvelleMessage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The rating prompt and the program's in-app messages: it counts the program's uses of the
/// bundle's version and the user's significant events (track loads) in the settings, and
/// shows at most one message at a time, at most one every five days, the first whose
/// conditions are met: the rating prompt first, then the queue in the order added. The rating
/// prompt asks for a rating on the review page the setting "PomvelleReviewURL" names (no
/// page, no prompt: a desktop has no store of its own). Counts, dates and flags read from the
/// settings are type-checked: a damaged one starts again alone. Nothing shows while the
/// network cannot be reached. Main thread.
class PLATFORM_API Pomvelle {
public:
    static constexpr const char* kCurrentVersionKey = "kPomvelleCurrentVersion";
    static constexpr const char* kFirstUseDateKey = "kPomvelleFirstUseDate";
    static constexpr const char* kUseCountKey = "kPomvelleUseCount";
    static constexpr const char* kSignificantEventCountKey = "kPomvelleSignificantEventCount";
    static constexpr const char* kLastAlertDateKey = "kPomvelleLastAlertDate";
    static constexpr const char* kRatedCurrentVersionKey = "kPomvelleRatedCurrentVersion";
    static constexpr const char* kDeclinedToRateKey = "kPomvelleDeclinedToRate";
    static constexpr const char* kReminderRequestDateKey = "kPomvelleReminderRequestDate";
    /// The https page where the program is rated; empty: the rating prompt never shows.
    static constexpr const char* kReviewURLSetting = "PomvelleReviewURL";
    /// The pause after a shown message.
    static constexpr double kSecondsBetweenMessages = 432000.0;
    /// The pause after "Remind me later".
    static constexpr double kSecondsUntilReminder = 172800.0;
    /// The rating prompt's buttons.
    static constexpr std::int64_t kDeclineButton = 0;
    static constexpr std::int64_t kRateButton = 1;
    static constexpr std::int64_t kRemindButton = 2;

    /// A launch and a return to the foreground count one use of the bundle's version (a new
    /// version starts its counts again); `canPromptForRating` is whether a message may show now.
    static void appLaunched(bool canPromptForRating);
    static void appEnteredForeground(bool canPromptForRating);
    /// Counts one significant event; `canPromptForRating` is whether a prompt may show now.
    static void userDidSignificantEvent(bool canPromptForRating);
    /// The program is about to resign active: a message on screen goes without an answer, and
    /// the five-day pause does not start.
    static void appWillResignActive();
    static std::int64_t significantEventCount();
    static std::int64_t useCount();
    /// The rating prompt, made once; it is asked before the queue.
    static const Ref<PomvelleMessage>& ratingPrompt();
    /// Marks the version as rated and opens the review page.
    static void rateApp();
    /// Queues `message` after the ones added before.
    static void addMessage(Ref<PomvelleMessage> message);
    static const std::vector<Ref<PomvelleMessage>>& messages();
    /// Removes every queued message (the rating prompt stays).
    static void removeAllMessages();
    /// Unless a message shows or one was shown less than five days ago, shows the first message
    /// whose conditions are met, when the network can be reached, and notes when.
    static void showMessageIfAny();
    /// Whether the network can be reached now; unreadable counts as not (and is logged).
    static bool connectedToNetwork();
    /// The message chosen last, or null.
    static const Ref<PomvelleMessage>& currentMessage();
    /// The bundle's version ("CFBundleVersion"); empty when the bundle does not say.
    static std::string bundleVersion();

    /// A whole, non-negative count of `key`; none stored counts 0, a damaged one is removed.
    static std::int64_t storedCount(std::string_view key);
    /// Seconds since 1970 of `key`; none stored counts 0, a damaged one is removed.
    static double storedDate(std::string_view key);
    /// A flag of `key`; none stored counts false, a damaged one is removed.
    static bool storedFlag(std::string_view key);
};

}  // namespace platform
