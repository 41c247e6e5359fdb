#pragma once
#include "Classes/decks/QBAbstractTrackList.h"
#include "Pellucor/model/VQDocumentsMostRecentDataSource.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"

#include <chrono>
#include <map>
#include <string>

/// The documents the user recently picked from other apps' storage: at most ten document
/// tracks, newest first, each dropped as soon as its document is gone. Stored as an array of
/// track archives in "MostRecentMediaDocuments.plist" in the data folder, written atomically
/// shortly after each change, when the application resigns active and when it ends. Main thread.
class QBMediaDocumentsMostRecentDataSource : public QBAbstractTrackList, public VQDocumentsMostRecentDataSource {
    QB_OBJECT(QBMediaDocumentsMostRecentDataSource)
public:
    static constexpr std::size_t kMostDocuments = 10;
    static inline const std::string kFileName = "MostRecentMediaDocuments.plist";
    /// How long after a change the list is written.
    static constexpr std::chrono::milliseconds kSaveDelay{500};

    /// The one list over the data folder's file, made on first use.
    static platform::Ref<QBMediaDocumentsMostRecentDataSource> sharedDataSource();

    /// Over the data folder's file.
    QBMediaDocumentsMostRecentDataSource();
    /// Over the file at `path`.
    explicit QBMediaDocumentsMostRecentDataSource(std::string path);
    ~QBMediaDocumentsMostRecentDataSource() override;

    /// A track already listed moves to `index`; a new one beyond ten drops the oldest.
    void insertObjectInTracksAtIndex(const QBTrack& track, std::size_t index) override;
    /// The documents screen's insertion: `track` must be one of the program's tracks.
    void insertObjectInTracksAtIndex(const platform::Ref<platform::Object>& track, std::size_t index) override;
    platform::ValueArray tracks() override { return QBAbstractTrackList::tracks(); }
    bool containsMediaObject(const platform::Object* mediaObject) override { return QBAbstractTrackList::containsMediaObject(mediaObject); }
    void insertTracksAtIndexes(const std::vector<platform::Ref<QBTrack>>& tracks, const std::vector<std::size_t>& indexes) override;
    void removeObjectFromTracksAtIndex(std::size_t index) override;
    void removeTracksAtIndexes(std::vector<std::size_t> indexes) override;
    void moveTrackAtIndexToIndex(std::size_t from, std::size_t to) override;
    void clear() override;

    bool isDirty() const noexcept { return _dirty; }
    /// Writes the file when the list changed; false when that write failed (the list stays
    /// dirty, so the next save tries again).
    bool save();

protected:
    void loadTracksIfNeeded() override;

private:
    void markDirty();
    void watchAvailability(const platform::Ref<QBTrack>& track);
    void stopWatching(const QBTrack* track);

    std::string _path;
    bool _dirty = false;
    bool _saveScheduled = false;
    std::map<const QBTrack*, platform::Observation> _availability;
    platform::NotificationCenter::Token _resignToken;
    platform::NotificationCenter::Token _terminateToken;
};
