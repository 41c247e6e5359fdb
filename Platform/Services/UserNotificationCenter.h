#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// Notifications on the desktop through org.freedesktop.Notifications: shows one with its
/// actions (Notify), takes it away (CloseNotification) and hands the action the user chose
/// (ActionInvoked) to the handler. Calls go out without waiting. Main thread.
class PLATFORM_API UserNotificationCenter {
public:
    struct Action {
        std::string identifier;
        std::string title;
    };
    /// The chosen action's identifier and the notification's number.
    using ActionHandler = std::function<void(const std::string& identifier, std::uint32_t notification)>;

    static UserNotificationCenter& shared();
    UserNotificationCenter();
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    /// Shows a notification; `shown` gets its number, or 0 when the desktop refused.
    void post(const std::string& title, const std::string& body, const std::vector<Action>& actions,
              std::function<void(std::uint32_t)> shown = {});
    void close(std::uint32_t notification);
    /// Hears the actions of the notifications this centre showed.
    void setActionHandler(ActionHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
