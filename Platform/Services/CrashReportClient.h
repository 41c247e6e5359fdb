#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Services/ServiceCallRecord.h"

#include <string>

namespace platform {

/// The stand-in for a crash-report service, which this system does not have: it takes the
/// launch's calls, records them (without the identifier, which it never logs) and says once
/// that crash reports are not sent. URLs meant for the service are not taken. Main thread.
class PLATFORM_API CrashReportClient {
public:
    static CrashReportClient& shared();

    /// `identifier` comes from the settings; it is kept only to say whether one was given.
    void configure(const std::string& identifier);
    void disableUpdateManager();
    void start();
    void authenticateInstallation();
    /// Always false: no service answers these URLs.
    bool handleOpenURL(const URL& url, const std::string& sourceApplication);
    bool isAvailable() const noexcept { return false; }
    bool hasIdentifier() const noexcept { return _hasIdentifier; }
    /// No report is ever taken, so no crash of the last session is known.
    bool didCrashInLastSession() const noexcept { return false; }

    ServiceCallRecord& record() noexcept { return _record; }

private:
    bool _hasIdentifier = false;
    bool _toldUnavailable = false;
    ServiceCallRecord _record;
};

}  // namespace platform
