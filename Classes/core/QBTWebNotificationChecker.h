#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/AlertView.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class HTTPRequest;
class Data;
}  // namespace platform

/// Asks the maker's message endpoint ("/ios/message.php" on the server the setting
/// "QBTWebNotificationHost" names, over HTTPS unless the setting gives a scheme; empty, the
/// default: no check, and one line says so) at most once a day, and whenever a push
/// notification asks, whether there is a message for this program, version and device. A
/// property-list message the endpoint redirects to shows once per installation as an alert,
/// with a "Learn more" link when it has one; any other answer is a page, shown in a panel of
/// its own (`QBTWebNotificationViewController`). A name the endpoint redirects to is kept in
/// the settings, so only a short one of letters, digits, ".", "-" and "_" is followed. One
/// check at a time; main thread.
class QBTWebNotificationChecker : public platform::Object, public platform::AlertViewDelegate {
    QB_OBJECT(QBTWebNotificationChecker)
public:
    static inline const std::string kHostSetting = "QBTWebNotificationHost";
    static inline const std::string kCheckDisabledKey = "QBTWebNotificationCheckDisabled";
    static inline const std::string kLastCheckTimeKey = "QBTWebNotificationLastCheckTime";
    static inline const std::string kMessagesShownKey = "QBTWebNotificationMessagesShown";

    /// A property-list message as the alert shows it.
    struct Message {
        std::string title;                     ///< the program's name when the message has none
        std::string text;
        std::optional<platform::URL> link;     ///< a web page's address only
    };
    /// Reads a property-list message (a dictionary of "title", "msg" and "url").
    static platform::Result<Message> messageFromPropertyList(const platform::Data& body);
    /// Whether a name the endpoint redirects to may be kept in the settings.
    static bool isSafeMessageName(const std::string& name);

    /// Starts a check (`pushNotification`: a push notification asks); true when one started.
    static bool startCheckWithPushNotification(bool pushNotification);
    /// The checks asked for so far in this process.
    static int checksRequested() noexcept;
    /// Whether a check is under way.
    static bool isChecking() noexcept;
    /// The request for the endpoint on `server` (a host, or an address with its scheme), or
    /// none when no valid address comes of it.
    static std::optional<platform::URL> requestURLWithPushNotification(const std::string& server, bool pushNotification);

    QBTWebNotificationChecker() = default;
    ~QBTWebNotificationChecker() override;

    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

private:
    bool checkForMessageWithPushNotification(const std::string& server, bool pushNotification);
    bool followRedirect(const platform::URL& target);
    void showNotification(const platform::Data& body);
    void finish();

    std::unique_ptr<platform::HTTPRequest> m_request;
    std::optional<std::string> m_messageName;
    bool m_isPropertyList = false;
    platform::URL m_baseURL;   ///< the endpoint's folder, which a page's links are read against
};
