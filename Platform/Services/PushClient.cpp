/*
 * Turns each call on the one shared client into a line of text in its call record; nothing is
 * sent.
 */
#include "Platform/Services/PushClient.h"

#include "Platform/Services/detail/JsonValue.h"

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

void PushClient::registerTopics(const std::vector<std::string>&)
{
    _record.add("registerTopics");
}

void PushClient::subscribeToTopic(const std::string& topic)
{
    _record.add("subscribeToTopic " + topic);
}

void PushClient::updateEndpointCustomUserData(const std::string&, const ValueDictionary& data)
{
    // The replace handler puts U+FFFD in place of invalid UTF-8, where dump would otherwise throw.
    const std::string text = detail::jsonFromValue(Value(data)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    _record.add("updateEndpointAttributes CustomUserData=" + text);
}

}  // namespace platform
