#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"

#include <mutex>
#include <string>

namespace platform {

/// The stand-in for a usage-analytics service: events are kept on this machine only, one JSON
/// object a line ({"time": seconds since 1970, "event": name, "parameters": {…}}) in
/// "Analytics.jsonl" in the container's Library folder. The service's key comes from the
/// settings and goes nowhere: never into the file, never into the log. Events before the
/// session starts are dropped. Any thread.
class PLATFORM_API AnalyticsLog {
public:
    static inline const std::string kFileName = "Analytics.jsonl";

    /// The log in the container's Library folder.
    static AnalyticsLog& shared();
    /// A log writing to `path`.
    explicit AnalyticsLog(std::string path);

    const std::string& path() const noexcept { return _path; }
    /// Starts the session; `apiKey` only tells whether a key was set.
    void startSession(const std::string& apiKey);
    bool isStarted() const;
    /// Appends one line; false when the session has not started or the line could not be written.
    bool logEvent(const std::string& name, const ValueDictionary& parameters);

private:
    std::string _path;
    mutable std::mutex _lock;
    bool _started = false;
};

}  // namespace platform
