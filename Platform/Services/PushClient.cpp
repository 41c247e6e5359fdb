#include "Platform/Services/PushClient.h"

namespace platform {

PushClient& PushClient::shared()
{
    static PushClient client;
    return client;
}

void PushClient::start()
{
    _record.add("start");
}

void PushClient::registerTopics(const std::vector<std::string>& topics)
{
    _record.add("registerTopics");
}

}  // namespace platform
