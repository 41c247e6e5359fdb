#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

namespace platform {
class AnalyticsLog;
}

/// Reports usage events by type to the analytics service (kept on this machine), once the
/// launch has started it; earlier events are dropped. Class operations only; main thread.
class QBTAnalyticsController {
public:
    QBTAnalyticsController() = delete;

    /// The setting that holds the service's key; empty by default, never logged.
    static inline const std::string kAPIKeySetting = "QBAnalyticsAPIKey";

    /// Starts the session with the key from the settings.
    static void registerForAnalyticsOnAppDidFinishLaunchingWithOptions(const platform::ValueDictionary& options);
    static void logEvent(std::int32_t type) { logEventWithParameters(type, {}); }
    static void logEventWithParameters(std::int32_t type, const platform::ValueDictionary& parameters);
    /// The event's name; a type without one is "Load Song".
    static std::string eventNameForType(std::int32_t type);
    /// Hands the event over once started.
    static void trackEventWithParameters(const std::string& name, const platform::ValueDictionary& parameters);
    static bool isStarted();

    /// Where events go: the shared log unless a test installs another (null: the shared one).
    static void setLog(platform::AnalyticsLog* log);
};
