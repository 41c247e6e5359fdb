/*
 * Appends analytics events to a local file, one JSON object a line, opening and closing the file
 * for each event. startSession has to come first, or logEvent returns false without touching the
 * file. One mutex guards the started flag and is held through the write.
 */
#include "Platform/Services/AnalyticsLog.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Services/detail/JsonValue.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
AnalyticsLog& AnalyticsLog::shared()
{
    // The file lands beside the preferences folder, not in it: that folder's own name is cut off
    // before the file name is joined on.
    static AnalyticsLog log(paths::join(paths::deletingLastComponent(ApplicationContainer::preferencesFolder()), kFileName));
    return log;
}

AnalyticsLog::AnalyticsLog(std::string path) : _path(std::move(path)) {}

void AnalyticsLog::startSession(const std::string& apiKey)
{
    const std::lock_guard guard(_lock);
    _started = true;
    if (apiKey.empty()) log("Analytics: events are kept in %@ only", _path);
}

bool AnalyticsLog::isStarted() const
{
    const std::lock_guard guard(_lock);
    return _started;
}

bool AnalyticsLog::logEvent(const std::string& name, const ValueDictionary& parameters)
{
    const std::lock_guard guard(_lock);
    if (!_started) return false;
    nlohmann::json line{{"time", Date::now().timeIntervalSince1970()}, {"event", name}};
    line["parameters"] = detail::jsonFromValue(Value(parameters));
    // One write of a whole line on a file opened for appending: lines never interleave, and
    // a crash can cost at most the line being written, never an earlier one.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The first event creates the file, open to its owner only. O_CLOEXEC keeps the descriptor
    // from programs this process starts meanwhile.
    const int descriptor = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    ::close(descriptor);
    // A short write counts as a failure just as -1 does.
    return written == static_cast<ssize_t>(text.size());
}

}  // namespace platform
