#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Services/ServiceCallRecord.h"

#include <string>
#include <vector>

namespace platform {

/// The stand-in for a push-notification service, which a Linux desktop does not have: it
/// records the launch's calls and reports that it is unavailable, so no device token ever
/// comes. Main thread.
class PLATFORM_API PushClient {
public:
    static PushClient& shared();

    void start();
    /// The topics the program would receive.
    void registerTopics(const std::vector<std::string>& topics);
    bool isAvailable() const noexcept { return false; }
    /// Subscribes the device to `topic`.
    void subscribeToTopic(const std::string& topic);
    /// Gives `endpoint` the attribute "CustomUserData": `data` as compact JSON in UTF-8.
    /// Recorded as "updateEndpointAttributes CustomUserData=<text>".
    void updateEndpointCustomUserData(const std::string& endpoint, const ValueDictionary& data);

    ServiceCallRecord& record() noexcept { return _record; }

private:
    ServiceCallRecord _record;
};

}  // namespace platform
