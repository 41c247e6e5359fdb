#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <string>
#include <vector>

class QBTrack;

/// The one place that makes a track from whatever a caller holds (a track, a media object, a
/// document, a file URL or asset, a stored track archive) and that turns a track into its
/// archive: a small property-list dictionary that the queue, the history and the recent
/// documents store. Stateless. Main thread.
class QBTrackFactory {
public:
    static inline const std::string kArchivedObjectKey = "Archived Object";
    /// Stored "Archived Object" data larger than this is refused unread.
    static constexpr std::size_t kLargestArchivedObject = 1024 * 1024;
    /// The only classes an "Archived Object" may name.
    static const std::vector<std::string>& archivedObjectClasses();

    /// The track of `mediaObject`: the track itself when it is one, else a new track; null,
    /// with a log line, when nothing can be made of it.
    static platform::Ref<QBTrack> trackForMediaObject(const platform::Value& mediaObject);
    /// The track's archive: "Persistent ID", "Name", "Artist", "Duration" and "URL Bookmark
    /// Data" where present, the resource names of a bundled track, and "Archived Object" for
    /// the classes archived whole.
    static platform::ValueDictionary archivedTrack(const QBTrack& track);

private:
    static platform::Ref<QBTrack> trackForArchive(const platform::ValueDictionary& archive);
    static platform::Ref<QBTrack> trackForArchivedObject(const platform::Value& data);
};
