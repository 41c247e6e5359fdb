#pragma once
#include "Classes/tracks/DJMediaObjectTrack.h"

#include "Platform/Foundation/Archivable.h"

/// A track over a streaming-service media object. Archived whole: its archive holds the
/// service's track object under "spotifyTrack", so it comes back without asking the service.
/// Main thread.
class DJSpotifyMediaObjectTrack : public DJMediaObjectTrack, public platform::Archivable {
    QB_OBJECT(DJSpotifyMediaObjectTrack)
public:
    static inline const std::string kSpotifyTrackKey = "spotifyTrack";

    DJSpotifyMediaObjectTrack() = default;

    /// The track of a streaming media object; null and one log line for anything else.
    static platform::Ref<DJSpotifyMediaObjectTrack> trackWithMediaObject(const platform::Value& mediaObject);
    /// The track of a stored dictionary whose "Persistent ID" begins "spotify"; null and one
    /// log line otherwise.
    static platform::Ref<DJSpotifyMediaObjectTrack> trackWithAttributes(const platform::ValueDictionary& attributes);

    void encode(platform::ArchiveWriter& writer) const override;
    /// Refuses, with one log line, an archive without a track object.
    platform::VoidResult decode(platform::ArchiveReader& reader) override;
};
