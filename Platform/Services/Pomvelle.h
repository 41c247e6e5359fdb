#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>

namespace platform {

/// The stand-in of the rating-prompt service: it counts the user's significant events in
/// the settings ("PomvelleSignificantEventCount") and never prompts on a desktop. Main thread.
class PLATFORM_API Pomvelle {
public:
    static constexpr const char* kSignificantEventCountKey = "PomvelleSignificantEventCount";
    /// Counts one significant event; `canPromptForRating` is whether a prompt may show now.
    static void userDidSignificantEvent(bool canPromptForRating);
    static std::int64_t significantEventCount();
};

}  // namespace platform
