#pragma once
#include "Platform/Foundation/Defaults.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/QBAbstractTrackList.h"
#include "Pellucor/model/VQMediaQueueDataSource.h"

#include "Platform/Foundation/CoalescedFileWriter.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QBTrack;
namespace platform {
class Defaults;
}

/// The play queue: the tracks the user wants played next, in order or shuffled, with the
/// position automix plays from. Stored in "Queue.plist" in the data folder, written atomically
/// within a second of each change and when the program is about to leave the foreground; loaded
/// on the first read. Made by the object factory; the newest one is the shared one. Main thread.
class QBQueueController : public QBAbstractTrackList, public VQMediaQueueDataSource {
    QB_OBJECT(QBQueueController)
public:
    /// The play position that names no track.
    static constexpr std::uint64_t kNone = static_cast<std::uint64_t>(INT64_MAX);
    static inline const std::string kFileName = "Queue.plist";
    static inline const std::string kHistoryAddedTrackNotification = "QBHistoryAddedTrack";
    /// The largest queue file that is read, in bytes: some 20,000 tracks.
    static constexpr std::uint64_t kMaximumFileBytes = 16u << 20;

    /// The newest queue, or null before the factory made one.
    static platform::Ref<QBQueueController> sharedInstance();

    /// Over the shared model, the standard settings and the data folder's "Queue.plist".
    QBQueueController();
    /// Over `model` and `defaults` (which outlive it), stored at `path`.
    QBQueueController(platform::WeakInterface<MixingModel> model, platform::Defaults& defaults, std::string path);
    ~QBQueueController() override;

    /// The play position: the list position of the next track, or, while a shuffle map exists,
    /// how many entries of the shuffled order were played.
    std::uint64_t nextTrackIndex() const noexcept { return m_nextTrackIndex; }
    /// Stores `index` when it names a track, else "none".
    void setNextTrackIndex(std::uint64_t index);
    std::uint64_t lastTrackRemovedIndex() const noexcept { return m_lastTrackRemovedIndex; }
    void setLastTrackRemovedIndex(std::uint64_t index) { m_lastTrackRemovedIndex = index; }
    /// The shuffled play order (positions in the list, each once), or none; edits of the list
    /// keep it the same order of the same tracks.
    const std::optional<std::vector<std::uint64_t>>& shuffleMap() const noexcept { return m_shuffleMap; }
    void setShuffleMap(std::optional<std::vector<std::uint64_t>> map) { m_shuffleMap = std::move(map); }
    bool isDirty() const noexcept { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }
    /// Shuffling is on in the settings and automix runs.
    bool shuffle() const;
    /// The setting "QBQueueRemoveTrackWhenPlayed".
    bool removeTrackWhenPlayed() const;
    std::uint64_t availableTracksCount();

    /// The track automix plays next, or null.
    platform::Ref<QBTrack> popNextTrack();
    /// Play position 0, no shuffle map.
    void resetAutomix();
    /// Puts `track` back where the last single removal was.
    void stashLastTrack(const QBTrack& track);
    /// Writes "Queue.plist" now when a change is not on disk yet; false when that write failed.
    bool save();
    /// A track the history recorded leaves the queue when played tracks are removed.
    void handleTrackAddedToHistory(const QBTrack& track);

    void insertObjectInTracksAtIndex(const QBTrack& track, std::size_t index) override;
    void insertTracksAtIndexes(const std::vector<platform::Ref<QBTrack>>& tracks,
                               const std::vector<std::size_t>& indexes) override;
    platform::ValueArray tracks() override { return QBAbstractTrackList::tracks(); }
    bool containsMediaObject(const platform::Object* mediaObject) override { return QBAbstractTrackList::containsMediaObject(mediaObject); }
    void removeObjectFromTracksAtIndex(std::size_t index) override;
    void removeTracksAtIndexes(std::vector<std::size_t> indexes) override;
    void moveTrackAtIndexToIndex(std::size_t from, std::size_t to) override;
    void clear() override;

protected:
    void loadTracksIfNeeded() override;

private:
    void afterInsertion(const std::vector<std::size_t>& positions);
    void afterRemoval(const std::vector<std::size_t>& positions);
    void afterMove(std::size_t from, std::size_t to);
    /// Makes the shuffle map when shuffling starts, or continues in list order when it ended.
    void prepareShuffleMap();
    /// The list changed: it is written within a second.
    void changed();
    platform::Result<std::vector<platform::FileContents>> contents();

    platform::WeakInterface<MixingModel> m_model;
    /// Held: the settings the queue reads live as long as the queue.
    platform::Ref<platform::Defaults> m_defaults;
    std::string m_path;
    std::uint64_t m_nextTrackIndex = 0;
    std::uint64_t m_lastTrackRemovedIndex = kNone;
    std::optional<std::vector<std::uint64_t>> m_shuffleMap;
    bool m_isDirty = false;
    platform::NotificationCenter::Token m_historyToken;
    platform::NotificationCenter::Token m_deactivateToken;
    platform::CoalescedFileWriter m_file;  // last: its thread stops before what it reads goes
};
