#pragma once
#include "Platform/Foundation/Archivable.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

/// One track of the streaming service: its identifier, URI, name, artists, album and length.
/// Archived by the host inside its streaming tracks. The artists and the album are kept as
/// their display names until the service's artist and album objects exist. Main thread.
class QBCSpotifyTrack : public platform::Object, public platform::Archivable {
    QB_OBJECT(QBCSpotifyTrack)
public:
    QBCSpotifyTrack() = default;
    /// From the web API's track object ("id", "uri", "name", "artists"[]."name", "album"."name",
    /// "duration_ms", "is_playable"); null without a track URI.
    static platform::Ref<QBCSpotifyTrack> trackWithDictionary(const platform::Value& json);

    std::string identifier;  ///< the service's "id"
    std::string uri;         ///< "spotify:track:<id>": the track's identity
    std::string name;
    std::string consolidatedArtists;  ///< the artists' names joined by ", "
    std::string albumName;
    std::int64_t durationMilliseconds = 0;
    bool playable = true;

    /// Seconds.
    float duration() const noexcept { return static_cast<float>(durationMilliseconds) / 1000.0f; }

    void encode(platform::ArchiveWriter& writer) const override;
    /// Refuses an archive without a URI: a track without one cannot be found again.
    platform::VoidResult decode(platform::ArchiveReader& reader) override;
};
