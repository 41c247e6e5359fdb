/*
 * Connects one observer to the seven list notices and routes each to the matching handler. Added
 * and removed notices share a handler and differ only in the flag bound at registration, while the
 * update notices pass nothing on. The handlers live in one shared block owned by the registered
 * callbacks.
 */
#include "Pellucor/look/VQMediaListObserver.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQMediaListNotifications.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <memory>

using platform::Notification;

namespace {

// Answers null when the entry is missing, so the handlers must be ready for a null track.
const KWTrack* notifiedTrack(const Notification& notification)
{
    const auto found = notification.userInfo.find(std::string(kVQMediaTrackKey));
    return found == notification.userInfo.end() ? nullptr : KWTrack::fromValue(found->second);
}

}  // namespace

void VQMediaListObserver::observe(platform::Object& observer, VQMediaListHandlers handlers)
{
    platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
    // Shared, so that the seven callbacks use a single copy of the handlers, which lives as long
    // as one of them is registered.
    const auto shared = std::make_shared<VQMediaListHandlers>(std::move(handlers));
    const auto onTrack = [&](std::string_view name, auto member, bool added) {
        // This callback outlives observe, so it captures by value; the enclosing helper may
        // capture by reference because it is only called within this function.
        centre.addObserver(observer, [shared, member, added](const Notification& notification) {
            if (const auto& handle = (*shared).*member) handle(notifiedTrack(notification), added);
        }, name);
    };
    const auto onUpdate = [&](std::string_view name, auto member) {
        centre.addObserver(observer, [shared, member](const Notification&) {
            if (const auto& handle = (*shared).*member) handle();
        }, name);
    };
    onTrack(VQMediaDidAddTrackToQueueNotification, &VQMediaListHandlers::queueChanged, true);
    onTrack(VQMediaDidRemoveTrackFromQueueNotification, &VQMediaListHandlers::queueChanged, false);
    onUpdate(VQMediaDidUpdateQueueNotification, &VQMediaListHandlers::queueUpdated);
    onTrack(VQMediaDidAddTrackToHistoryNotification, &VQMediaListHandlers::historyChanged, true);
    onTrack(VQMediaDidRemoveTrackFromHistoryNotification, &VQMediaListHandlers::historyChanged, false);
    onUpdate(VQMediaDidUpdateHistoryNotification, &VQMediaListHandlers::historyUpdated);
    centre.addObserver(observer, [shared](const Notification& notification) {
        if (shared->extendedInfoUpdated) shared->extendedInfoUpdated(notification);
    }, VQMediaDidUpdateMediaObjectExtendedInfoNotification);
}

void VQMediaListObserver::stop(platform::Object& observer)
{
    // Removal goes by the observer alone, not by notice name.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

// A notice without an object concerns the row even when nothing is shown. One that names an object
// needs both a KWCMediaObject and a shown object; if either is lacking, the answer is false.
bool VQMediaListObserver::concerns(const Notification& notification, const platform::Object* shown)
{
    if (!notification.object) return true;
    const auto* object = dynamic_cast<const KWCMediaObject*>(notification.object.get());
    return object && shown && object->isEqual(*shown);
}
