/*
 * Turns whatever a caller holds into a track by testing its kind and then its class, and turns a
 * track back into a dictionary. The two directions depend on each other: the keys archivedTrack
 * writes are the ones trackForArchive tests, from the most specific to the least. A whole archived
 * object comes first, then a bundled file name, then the prefix of the persistent identifier.
 * Input that fits no case ends in a log line and null, so callers have to expect null.
 */
#include "Classes/tracks/QBTrackFactory.h"

#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJMediaObjectTrack.h"
#include "Classes/tracks/DJSpotifyMediaObjectTrack.h"
#include "Classes/tracks/DJTBundledTrack.h"
#include "Classes/tracks/DJTFileTrack.h"
#include "Classes/tracks/DJTMediaDocumentTrack.h"
#include "Classes/tracks/DJTMediaItemTrack.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/sources/VQMediaDocument.h"
#include "Pellucor/streaming/KWCSpotifyMediaObject.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/FileAsset.h"

namespace {

// Shared failure exit: it logs the value and returns null, so a caller can return its result
// directly.
platform::Ref<QBTrack> invalid(const platform::Value& mediaObject)
{
    platform::log("Error: invalid media object: %@", mediaObject.description());
    return nullptr;
}

}  // namespace

const std::vector<std::string>& QBTrackFactory::archivedObjectClasses()
{
    // archivedTrack writes a whole object for every Archivable track, so a track class that
    // becomes Archivable needs its name here too, along with the classes it holds; otherwise its
    // archive cannot be read back.
    static const std::vector<std::string> classes{"DJSpotifyMediaObjectTrack", "DJTMediaDocumentTrack", "VQMediaDocument",
                                                  "QBCSpotifyTrack"};
    return classes;
}

platform::Ref<QBTrack> QBTrackFactory::trackForMediaObject(const platform::Value& mediaObject)
{
    // A dictionary is taken to be a stored archive, and this test and the URL test come before the
    // value is treated as an object.
    if (mediaObject.isDictionary()) return trackForArchive(mediaObject.asDictionary());
    if (mediaObject.kind() == platform::ValueKind::url) {
        const platform::URL& url = mediaObject.asURL();
        if (!url.isFileURL()) return invalid(mediaObject);
        return DJTFileTrack::trackWithURL(url);
    }
    platform::Object* object = mediaObject.asObject();
    if (object == nullptr) return invalid(mediaObject);
    // An existing track is handed back as the same object, so the caller shares it with its other
    // holders.
    if (auto* track = dynamic_cast<QBTrack*>(object)) return platform::Ref<QBTrack>(track);
    if (auto* item = dynamic_cast<platform::MediaItem*>(object))
        return DJTMediaItemTrack::trackWithMediaItem(platform::Ref<platform::MediaItem>(item));
    // This test has to stay ahead of the KWCMediaObject one: an object that passes both would
    // otherwise become a plain DJMediaObjectTrack.
    if (dynamic_cast<KWCSpotifyMediaObject*>(object)) return DJSpotifyMediaObjectTrack::trackWithMediaObject(mediaObject);
    if (dynamic_cast<KWCMediaObject*>(object)) return DJMediaObjectTrack::trackWithMediaObject(mediaObject);
    if (auto* asset = dynamic_cast<platform::FileAsset*>(object))
        return DJTFileTrack::trackWithURLAsset(platform::Ref<platform::FileAsset>(asset));
    if (auto* document = dynamic_cast<VQMediaDocument*>(object))
        return DJTMediaDocumentTrack::trackWithMediaDocument(platform::Ref<VQMediaDocument>(document));
    return invalid(mediaObject);
}

platform::Ref<QBTrack> QBTrackFactory::trackForArchive(const platform::ValueDictionary& archive)
{
    // Older archives wrote an empty "Artist" for a track without one; restored with it, the
    // track would look for an item of that empty artist and find none.
    if (const auto artist = archive.find(QBTrack::kArtistKey);
        artist != archive.end() && artist->second.isString() && artist->second.asString().empty()) {
        // The caller's archive is const, so the key is removed from a copy. The second pass no
        // longer finds it, which ends the recursion after one step.
        platform::ValueDictionary withoutArtist = archive;
        withoutArtist.erase(QBTrack::kArtistKey);
        return trackForArchive(withoutArtist);
    }
    // A stored object decides the outcome alone: when it cannot be restored the result is null,
    // and the other keys of the archive are not tried.
    if (const auto archived = archive.find(kArchivedObjectKey); archived != archive.end())
        return trackForArchivedObject(archived->second);
    // A bundled track's archive also holds its "Persistent ID", which alone would restore it
    // as a music-library track that finds nothing.
    if (archive.contains(DJTBundledTrack::kFilenameKey)) return DJTBundledTrack::trackWithTrackDictionary(archive);
    // The prefix picks the class: "spotify:abc" gives a DJSpotifyMediaObjectTrack and "file:abc" a
    // DJMediaObjectTrack, while "1234", having no known prefix, is taken as a music-library item.
    if (const auto stored = archive.find(QBTrack::kPersistentIDKey); stored != archive.end()) {
        const std::string identifier = stored->second.toString();
        if (identifier.starts_with("spotify:")) return DJSpotifyMediaObjectTrack::trackWithAttributes(archive);
        if (identifier.starts_with("videos:") || identifier.starts_with("file:"))
            return DJMediaObjectTrack::trackWithAttributes(archive);
        return DJTMediaItemTrack::trackWithAttributes(archive);
    }
    return invalid(platform::Value(archive));
}

platform::Ref<QBTrack> QBTrackFactory::trackForArchivedObject(const platform::Value& data)
{
    if (data.kind() != platform::ValueKind::data) {
        platform::log("Error: the archived track is not data: %@", data.description());
        return nullptr;
    }
    // The size is checked before the reader touches the data. Exactly 1048576 bytes still pass;
    // one more is refused.
    if (data.asData().length() > kLargestArchivedObject) {
        platform::log("Error: the archived track is too large (%@ bytes)", static_cast<long long>(data.asData().length()));
        return nullptr;
    }
    // Only the archivable track classes and what they hold may come out of stored data.
    platform::Result<platform::Ref<platform::Object>> object =
        platform::ArchiveReader::unarchiveObject(data.asData(), archivedObjectClasses());
    if (!object) {
        platform::log("Error: unable to restore the archived track: %@", object.error().description());
        return nullptr;
    }
    // The permitted classes include ones a track merely holds, so a successful read may still
    // yield something that is not a track. The cast then gives null, which is logged and returned.
    platform::Ref<QBTrack> track = platform::dynamicRefCast<QBTrack>(*object);
    if (!track) platform::log("Error: the archived object is no track: %@", (*object)->className());
    return track;
}

platform::ValueDictionary QBTrackFactory::archivedTrack(const QBTrack& track)
{
    platform::ValueDictionary archive;
    // Missing values are left out instead of stored as null, because trackForArchive goes by
    // whether a key is present.
    const auto put = [&archive](const std::string& key, platform::Value value) {
        if (!value.isNoneOrNull()) archive.emplace(key, std::move(value));
    };
    auto& source = const_cast<QBTrack&>(track);  // key-value reads change nothing
    const auto* fileTrack = dynamic_cast<const DJTFileTrack*>(&track);
    // A file track is stored as the file it is, so it comes back as a track over that file.
    put(QBTrack::kPersistentIDKey, fileTrack ? platform::Value(fileTrack->fileSystemPersistentID()) : track.persistentID());
    put(QBTrack::kNameKey, source.objectForKey(QBTrack::kNameKey));
    put(QBTrack::kArtistKey, source.objectForKey(QBTrack::kArtistKey));
    put(QBTrack::kDurationKey, source.objectForKey(QBTrack::kDurationKey));
    // Empty bookmark data is a value in its own right, which put would not filter out, so it is
    // tested here.
    if (platform::Data bookmark = track.urlBookmarkData(); !bookmark.empty())
        put(QBTrack::kURLBookmarkDataKey, platform::Value(std::move(bookmark)));
    // trackForArchive knows a bundled track by DJTBundledTrack::kFilenameKey, so that name has to
    // be in the archive for the track to come back as one.
    if (const auto* bundled = dynamic_cast<const DJTBundledTrack*>(&track)) archive.merge(bundled->resourceNames());
    if (dynamic_cast<const platform::Archivable*>(&track)) {
        // When writing fails the key is left out, and a later restore goes by the remaining keys.
        if (platform::Result<platform::Data> data = platform::ArchiveWriter::archive(track); data)
            archive.emplace(kArchivedObjectKey, platform::Value(std::move(*data)));
    }
    return archive;
}
