/*
 * Builds streaming tracks from a live media object, from a stored dictionary of attributes, or
 * from an archive. The first and last put a KWCSpotifyMediaObject on the track, while the
 * dictionary route only copies attributes. Archiving writes just the service's track object, and
 * decoding wraps it in a new media object.
 */
#include "Classes/tracks/DJSpotifyMediaObjectTrack.h"

#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/QBCSpotifyTrack.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/Log.h"

const platform::ClassInfo& DJSpotifyMediaObjectTrack::staticClassInfo()
{
    // Built on the first call, which also builds the parent's info, so the order of static
    // initialisers does not matter.
    static const auto info = platform::ClassInfo::describe<DJSpotifyMediaObjectTrack>(
        "DJSpotifyMediaObjectTrack", DJMediaObjectTrack::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJSpotifyMediaObjectTrack);

platform::Ref<DJSpotifyMediaObjectTrack> DJSpotifyMediaObjectTrack::trackWithMediaObject(const platform::Value& mediaObject)
{
    const auto object = platform::dynamicRefCast<KWCSpotifyMediaObject>(mediaObject.objectRef());
    if (!object) {
        platform::log("%@: Invalid media object: %@", std::string("DJSpotifyMediaObjectTrack"), mediaObject.description());
        return nullptr;
    }
    auto track = platform::make<DJSpotifyMediaObjectTrack>();
    track->setMediaObject(object);
    return track;
}

platform::Ref<DJSpotifyMediaObjectTrack> DJSpotifyMediaObjectTrack::trackWithAttributes(const platform::ValueDictionary& attributes)
{
    const auto found = attributes.find(kPersistentIDKey);
    // The missing key is tested first, since `found` must not be dereferenced at end(). The prefix
    // match is case-sensitive: "spotify:1" passes, "Spotify:1" does not.
    if (found == attributes.end() || !found->second.toString().starts_with("spotify")) {
        platform::log("%@: Invalid media object attributes: %@", std::string("DJSpotifyMediaObjectTrack"),
                      platform::Value(attributes).description());
        return nullptr;
    }
    auto track = platform::make<DJSpotifyMediaObjectTrack>();
    for (const auto& [key, value] : attributes) track->setAttribute(key, value);
    return track;
}

void DJSpotifyMediaObjectTrack::encode(platform::ArchiveWriter& writer) const
{
    // Without the service's track object there is nothing to archive; the track is then
    // stored by its URI alone.
    const auto object = platform::dynamicRefCast<KWCSpotifyMediaObject>(storedMediaObject());
    if (!object || !object->spotifyTrack()) {
        // Nothing is encoded on this path, so the writer is marked as failed rather than left with
        // an archive that decode would refuse.
        writer.fail(platform::Error("DJSpotifyMediaObjectTrack", 2, "no streaming track to archive"));
        return;
    }
    writer.encodeObject(kSpotifyTrackKey, object->spotifyTrack().get());
}

platform::VoidResult DJSpotifyMediaObjectTrack::decode(platform::ArchiveReader& reader)
{
    platform::Ref<QBCSpotifyTrack> spotifyTrack = reader.decodeObjectOfClass<QBCSpotifyTrack>(kSpotifyTrackKey);
    if (!spotifyTrack) {
        platform::log("%@: Spotify track not found in archive", std::string("DJSpotifyMediaObjectTrack"));
        return platform::Error("DJSpotifyMediaObjectTrack", 1, "the archive holds no streaming track");
    }
    // The track is moved from here, so the null check has to come before this line.
    setMediaObject(platform::make<KWCSpotifyMediaObject>(std::move(spotifyTrack), nullptr));
    return {};
}
