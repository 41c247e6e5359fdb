/*
 * Answers the calls of a crash reporter without reporting anything: each one adds its name to a
 * ServiceCallRecord, and the URL handler declines what it is given. The calls depend on no order
 * among themselves.
 */
#include "Platform/Services/CrashReportClient.h"

#include "Platform/Foundation/Log.h"

namespace platform {

CrashReportClient& CrashReportClient::shared()
{
    static CrashReportClient client;
    return client;
}

void CrashReportClient::configure(const std::string& identifier)
{
    _hasIdentifier = !identifier.empty();
    _record.add("configure");
}

void CrashReportClient::disableUpdateManager()
{
    _record.add("disableUpdateManager");
}

void CrashReportClient::start()
{
    _record.add("start");
    // The exchange returns the old flag while setting it, so the first start() logs and later ones
    // are only recorded.
    if (!std::exchange(_toldUnavailable, true)) log("Crash reports are not sent: no crash-report service on this system");
}

void CrashReportClient::authenticateInstallation()
{
    _record.add("authenticateInstallation");
}

bool CrashReportClient::handleOpenURL(const URL& url, const std::string& sourceApplication)
{
    _record.add("handleOpenURL");
    return false;
}

}  // namespace platform
