/*
 * Watches the track lists of the queue and of the current history session and retells their
 * changes as library notifications. awakeFromNib() fetches the two lists and observe() subscribes
 * to them; from then on each change runs through listChanged(), which compares its old and new
 * parts. Small changes go out track by track through postNotificationNameForTracks(), the others
 * as a single update without a track. The helpers above the class do the comparing.
 */
#include "Classes/model/QBMediaListsObserver.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/queue/QBQueueController.h"

#include "External/Pellucor/Pellucor/model/VQMediaListNotifications.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace {

// Returns a reference into `value`, so an array value must outlive its use.
const platform::ValueArray& partOf(const platform::Value& value)
{
    // Static because a reference to it is returned: partOf({}) stays valid after its temporary
    // argument has gone.
    static const platform::ValueArray none;
    return value.isArray() ? value.asArray() : none;
}

bool holds(const platform::ValueArray& tracks, const platform::Value& track)
{
    const platform::Object* wanted = track.asObject();
    for (const platform::Value& each : tracks) {
        const platform::Object* object = each.asObject();
        // Identity is tried first, then isEqual(), so two track objects for the same song match.
        // Entries that yield no object match one another.
        if (object == wanted || (object && wanted && object->isEqual(*wanted))) return true;
    }
    return false;
}

/// The entries of `from` that `other` does not hold.
platform::ValueArray without(const platform::ValueArray& from, const platform::ValueArray& other)
{
    // Keeps the order of `from` and looks at presence, not at counts: [A, A, B] without [A] gives
    // [B], so dropping one of two equal entries reports nothing.
    platform::ValueArray result;
    for (const platform::Value& track : from)
        if (!holds(other, track)) result.push_back(track);
    return result;
}

}  // namespace

const platform::ClassInfo& QBMediaListsObserver::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBMediaListsObserver>("QBMediaListsObserver", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBMediaListsObserver);

QBMediaListsObserver::~QBMediaListsObserver() = default;

void QBMediaListsObserver::awakeFromNib()
{
    // The factory makes this observer before the lists: asking the registry makes them now.
    const auto queue = QBSingletonController::sharedInstanceForClassWithName("QBQueueController");
    const auto history = QBSingletonController::sharedInstanceForClassWithName("QBHistoryController");
    // A shared object of another class casts to null, and observe() then leaves that list out.
    observe(dynamic_cast<QBQueueController*>(queue.get()), dynamic_cast<QBHistoryController*>(history.get()));
}

void QBMediaListsObserver::observe(QBQueueController* queue, QBHistoryController* history)
{
    // Dropping the earlier observations first makes a second call replace them; otherwise a change
    // would be told twice.
    m_observations.clear();
    const auto both = platform::Observe::newValue | platform::Observe::oldValue;
    if (queue) {
        m_observations.push_back(queue->observe("tracks", both, [this](const platform::Change& change) {
            listChanged(change, VQMediaDidRemoveTrackFromQueueNotification, VQMediaDidAddTrackToQueueNotification,
                        VQMediaDidUpdateQueueNotification);
        }));
    }
    if (history) {
        m_observations.push_back(history->observe("currentSession.tracks", both, [this](const platform::Change& change) {
            listChanged(change, VQMediaDidRemoveTrackFromHistoryNotification, VQMediaDidAddTrackToHistoryNotification,
                        VQMediaDidUpdateHistoryNotification);
        }));
    }
}

void QBMediaListsObserver::listChanged(const platform::Change& change, std::string_view removed, std::string_view added,
                                       std::string_view updated)
{
    // A removal has no new part and an insertion no old one.
    const platform::ValueArray& oldPart = change.kind == platform::ChangeKind::insertion ? partOf({}) : partOf(change.oldValue);
    const platform::ValueArray& newPart = change.kind == platform::ChangeKind::removal ? partOf({}) : partOf(change.newValue);
    // As the lists' first observers counted it: an insertion wraps around and is told as an update.
    const std::size_t shrink = oldPart.size() - newPart.size();
    // The difference is unsigned. Removing 100 tracks gives 100 and is told per track, removing
    // 101 is an update; replacing 3 by 3 gives 0 and is told per track, while replacing 1 by 2
    // wraps to a huge number and becomes an update. Setting the whole list is an update whatever
    // its size.
    if (change.kind != platform::ChangeKind::setting && shrink <= kLargestChangeToldPerTrack) {
        postNotificationNameForTracks(removed, without(oldPart, newPart));
        // A removal has an empty new part and posts nothing here, so added tracks are told when a
        // change carries both parts.
        postNotificationNameForTracks(added, without(newPart, oldPart));
        return;
    }
    platform::NotificationCenter::defaultCenter().post(updated, this);
}

void QBMediaListsObserver::postNotificationNameForTracks(std::string_view name, const platform::ValueArray& tracks)
{
    for (const platform::Value& track : tracks)
        platform::NotificationCenter::defaultCenter().post(name, this, {{std::string(kVQMediaTrackKey), track}});
}
