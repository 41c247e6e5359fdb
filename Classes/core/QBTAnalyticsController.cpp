/*
 * Turns numeric event types into names and forwards them, with their parameters, to one analytics
 * log. Typed events pass through eventNameForType and then trackEventWithParameters, which callers
 * with a name of their own can use directly. Starting, logging and the started check all pick
 * their log at the moment of the call, so they agree on whichever log is installed.
 */
#include "Classes/core/QBTAnalyticsController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Services/AnalyticsLog.h"

#include <array>
#include <utility>

namespace {

platform::AnalyticsLog* installedLog = nullptr;   // main thread

platform::AnalyticsLog& log()
{
    return installedLog ? *installedLog : platform::AnalyticsLog::shared();
}

}  // namespace

void QBTAnalyticsController::registerForAnalyticsOnAppDidFinishLaunchingWithOptions(const platform::ValueDictionary& options)
{
    // Background sessions and the service's own crash reports have no counterpart here.
    log().startSession(platform::Defaults::standard().stringForKey(kAPIKeySetting));
}

void QBTAnalyticsController::logEventWithParameters(std::int32_t type, const platform::ValueDictionary& parameters)
{
    trackEventWithParameters(eventNameForType(type), parameters);
}

std::string QBTAnalyticsController::eventNameForType(std::int32_t type)
{
    // The types have a gap: 16 to 19 have no entry, so type 17 falls through the loop and is
    // reported as "Load Song", just like type 1. The array size must grow with the list, since
    // surplus slots would hold type 0 with a null name.
    static const std::array<std::pair<std::int32_t, const char*>, 22> kNames{{
        {0, "Open Library"},        {1, "Load Song"},
        {2, "Open Sampler"},        {3, "Open Waveform Mode"},
        {4, "Open Settings Panel"}, {5, "Open Info Panel"},
        {6, "Show Tips & Tricks"},  {7, "Show Accessories"},
        {8, "Start Recording"},     {9, "Start Automix"},
        {10, "Open Tools"},         {11, "Show FX Tool"},
        {12, "MIDI Device Connected"}, {13, "Show Web Panel"},
        {14, "Click Web Panel"},    {15, "Click iPhone App on iPad Alert"},
        {20, "Spotify login start"}, {21, "Spotify login failed"},
        {22, "Spotify login"},      {23, "Share"},
        {24, "Export Playlist"},    {25, "Start Automix Radio"},
    }};
    for (const auto& [known, name] : kNames)
        if (known == type) return name;
    return "Load Song";
}

void QBTAnalyticsController::trackEventWithParameters(const std::string& name, const platform::ValueDictionary& parameters)
{
    log().logEvent(name, parameters);   // dropped until the session has started
}

bool QBTAnalyticsController::isStarted()
{
    return log().isStarted();
}

void QBTAnalyticsController::setLog(platform::AnalyticsLog* log)
{
    // Only the pointer is kept, so the log must outlive its use here or be replaced with null
    // first. No session is started on the new log by this call.
    installedLog = log;
}
