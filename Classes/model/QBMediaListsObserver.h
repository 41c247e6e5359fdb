#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <string_view>
#include <vector>

class QBHistoryController;
class QBQueueController;

/// Turns the changes of the play queue and of the current history set into the framework's
/// queue and history notifications, so that the library's lists can mark queued and played
/// tracks without watching the program's objects. Made by the object factory; lives for the
/// process. Main thread.
class QBMediaListsObserver : public platform::Object {
    QB_OBJECT(QBMediaListsObserver)
public:
    /// Removals of up to this many tracks are told track by track.
    static constexpr std::size_t kLargestChangeToldPerTrack = 100;

    QBMediaListsObserver() = default;
    ~QBMediaListsObserver() override;

    /// Observes the shared queue and history.
    void awakeFromNib() override;
    /// Observes `queue` and `history` (either may be null).
    void observe(QBQueueController* queue, QBHistoryController* history);
    /// Posts `name` once for each of `tracks`, each under "track".
    void postNotificationNameForTracks(std::string_view name, const platform::ValueArray& tracks);

private:
    void listChanged(const platform::Change& change, std::string_view removed, std::string_view added,
                     std::string_view updated);

    std::vector<platform::Observation> m_observations;
};
