#pragma once
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

/// An observable ordered list of tracks that also keeps the set of their media objects, so
/// that whether a media object is listed is answered at once for every cell of a long library
/// list. The base of the play queue and of the current history session. Changes of "tracks"
/// are announced with their kind and positions. Main thread.
class QBAbstractTrackList : public platform::Object {
    QB_OBJECT(QBAbstractTrackList)
public:
    static inline const platform::Key kTracks{"tracks"};

    QBAbstractTrackList();
    ~QBAbstractTrackList() override;

    /// The listed tracks, in order.
    platform::ValueArray tracks();
    const std::vector<platform::Ref<QBTrack>>& trackObjects();
    std::size_t countOfTracks() { return trackObjects().size(); }

    bool containsTrack(const QBTrack& track);
    bool containsMediaObject(const platform::Object* mediaObject);

    /// Lists a copy of `track` at the end.
    void addTrack(const QBTrack& track);
    /// Lists these track objects themselves at the end.
    void addTrackList(const std::vector<platform::Ref<QBTrack>>& tracks);
    /// Removes every listed track equal to `track`.
    void removeTrack(const QBTrack& track);
    /// Removes every listed track whose media object equals `mediaObject`.
    void removeMediaObject(const platform::Object& mediaObject);
    /// Removes every listed track that `tracks` holds (all of them when it is this list's own).
    void removeTrackList(const std::vector<platform::Ref<QBTrack>>& tracks);
    virtual void clear();

    /// Lists a copy of `track` at `index` (the end for an index past it).
    virtual void insertObjectInTracksAtIndex(const QBTrack& track, std::size_t index);
    /// Lists these track objects at the positions, ascending, in the new list.
    virtual void insertTracksAtIndexes(const std::vector<platform::Ref<QBTrack>>& tracks,
                                       const std::vector<std::size_t>& indexes);
    virtual void removeObjectFromTracksAtIndex(std::size_t index);
    /// Removes the tracks at the positions (ascending or not; duplicates and positions past
    /// the end are ignored).
    virtual void removeTracksAtIndexes(std::vector<std::size_t> indexes);
    /// Moves a track; `to` is its position after it was taken out.
    virtual void moveTrackAtIndexToIndex(std::size_t from, std::size_t to);
    /// Lists a track object as it is without announcing it (loading); false when it is null.
    bool insertObjectPrivateInTracksAtIndex(platform::Ref<QBTrack> track, std::size_t index);

protected:
    /// Called before the list is first read; the queue loads its file here.
    virtual void loadTracksIfNeeded() {}
    /// The positions of `indexes` that are valid, ascending and unique.
    std::vector<std::size_t> validIndexes(std::vector<std::size_t> indexes) const;

private:
    struct Entry {
        platform::Ref<QBTrack> track;
        platform::Ref<platform::Object> countedMediaObject;   // the media object this entry counts
        platform::Observation mediaObjectObservation;
    };
    struct MediaObjectHash {
        std::size_t operator()(const platform::Ref<platform::Object>& object) const { return object->hash(); }
    };
    struct MediaObjectEqual {
        bool operator()(const platform::Ref<platform::Object>& a, const platform::Ref<platform::Object>& b) const
        {
            return a->isEqual(*b);
        }
    };

    void ensureLoaded();
    void insertEntry(platform::Ref<QBTrack> track, std::size_t index);
    void countMediaObject(Entry& entry, platform::Ref<platform::Object> mediaObject);
    void uncount(Entry& entry);
    void rebuildTrackObjects();

    bool m_loading = false;
    bool m_loaded = false;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<platform::Ref<QBTrack>> m_trackObjects;   // mirror of m_entries, for reading
    std::unordered_map<platform::Ref<platform::Object>, std::size_t, MediaObjectHash, MediaObjectEqual> m_mediaObjects;
};
