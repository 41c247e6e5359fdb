/*
 * Turns a notification action into a model change. The shared instance is made on first use and
 * sets itself as the action handler of the user notification center, so something has to ask for
 * that instance before actions can reach it.
 */
#include "Classes/model/DJTLocalNotificationsController.h"

#include "Classes/model/DJModel.h"
#include "Platform/Services/UserNotificationCenter.h"

const platform::ClassInfo& DJTLocalNotificationsController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLocalNotificationsController>(
        "DJTLocalNotificationsController", platform::Object::staticClassInfo());
    return info;
}

DJTLocalNotificationsController& DJTLocalNotificationsController::sharedController()
{
    static const platform::Ref<DJTLocalNotificationsController> controller = [] {
        auto made = platform::make<DJTLocalNotificationsController>(DJModel::sharedDJModel());
        platform::UserNotificationCenter::shared().setActionHandler(
            [weak = platform::Weak<DJTLocalNotificationsController>(made.get())](const std::string& identifier,
                                                                                 std::uint32_t notification) {
                // The handler holds the controller weakly, so it adds no ownership and does
                // nothing once the controller is gone. The empty braces pass an empty completion
                // function.
                if (const auto strong = weak.lock()) strong->handleActionWithIdentifier(identifier, notification, {});
            });
        return made;
    }();
    return *controller;
}

DJTLocalNotificationsController::DJTLocalNotificationsController(DJModel& model) : m_model(model) {}

void DJTLocalNotificationsController::handleActionWithIdentifier(const std::string& identifier, std::uint32_t notification,
                                                                 const std::function<void()>& completion)
{
    // Another identifier changes nothing, yet the completion still runs, so a caller waiting on it
    // is released in either case.
    if (identifier == kActionAutomix) m_model.setAutomix(true);
    if (completion) completion();
}
