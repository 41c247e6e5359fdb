#pragma once
#include "Platform/Foundation/Notification.h"
#include "Platform/Foundation/Object.h"

#include <functional>

class KWTrack;

/// What a library cell does when the host's play queue or history, or an object's tempo and
/// key, change; an empty handler ignores its notice.
struct VQMediaListHandlers {
    /// A track went into (`added`) or out of the queue, or the history.
    std::function<void(const KWTrack* track, bool added)> queueChanged;
    std::function<void(const KWTrack* track, bool added)> historyChanged;
    /// Any other change of the queue or of the history.
    std::function<void()> queueUpdated;
    std::function<void()> historyUpdated;
    /// The extended info (tempo, key) of the notice's object changed, of every object without one.
    std::function<void(const platform::Notification& notification)> extendedInfoUpdated;
};

/// Puts a cell on the host's queue, history and extended-info notices, from any sender, on
/// the default centre, until `stop`. The notices' track is read from their "track" entry
/// (none when it is missing). Main thread.
class VQMediaListObserver {
public:
    static void observe(platform::Object& observer, VQMediaListHandlers handlers);
    static void stop(platform::Object& observer);
    /// Whether an extended-info notice concerns `shown`: it names no object (it is about
    /// every one), or a media object equal to `shown`.
    static bool concerns(const platform::Notification& notification, const platform::Object* shown);
};
