#pragma once
#include "Platform/Foundation/Object.h"

#include <functional>
#include <string>

class DJModel;

/// Answers the actions of the program's notifications: "DJTUserNotificationActionAutomix"
/// turns automix on. Registers no categories of its own. One shared controller; main thread.
class DJTLocalNotificationsController : public platform::Object {
    QB_OBJECT(DJTLocalNotificationsController)
public:
    static inline const std::string kActionAutomix = "DJTUserNotificationActionAutomix";

    /// Over the shared model, hearing the desktop's notification actions.
    static DJTLocalNotificationsController& sharedController();
    /// Over `model`, which must outlive it.
    explicit DJTLocalNotificationsController(DJModel& model);

    /// Carries out the action, then calls `completion` when there is one.
    void handleActionWithIdentifier(const std::string& identifier, std::uint32_t notification,
                                    const std::function<void()>& completion);

private:
    DJModel& m_model;
};
