#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <string>

namespace platform {

/// The stand-in of the rating-prompt service: it counts the program's uses of the bundle's
/// version and the user's significant events in the settings, and never prompts on a
/// desktop. Main thread.
class PLATFORM_API Pomvelle {
public:
    static constexpr const char* kCurrentVersionKey = "PomvelleCurrentVersion";
    static constexpr const char* kFirstUseDateKey = "PomvelleFirstUseDate";
    static constexpr const char* kUseCountKey = "PomvelleUseCount";
    static constexpr const char* kSignificantEventCountKey = "PomvelleSignificantEventCount";

    /// A launch and a return to the foreground count one use of the bundle's version (a new
    /// version starts its counts again); `canPromptForRating` is whether a prompt may show now.
    static void appLaunched(bool canPromptForRating);
    static void appEnteredForeground(bool canPromptForRating);
    /// Counts one significant event; `canPromptForRating` is whether a prompt may show now.
    static void userDidSignificantEvent(bool canPromptForRating);
    static std::int64_t significantEventCount();
    static std::int64_t useCount();
    /// The bundle's version ("CFBundleVersion"); empty when the bundle does not say.
    static std::string bundleVersion();
};

}  // namespace platform
