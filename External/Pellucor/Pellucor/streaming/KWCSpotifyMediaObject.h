#pragma once
#include "Pellucor/model/KWCMediaObject.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/streaming/QBCSpotifyTrack.h"

/// The media object of one streaming-service track, answering from the track it wraps: the
/// track's URI is its identifier, its URL and its media-model URI; its attributes are the
/// track's "duration", "artist" and "album". One made from a stored URI
/// keeps the URI and has no track until the service delivers one (until the service's client
/// exists, never). Main thread.
class KWCSpotifyMediaObject : public KWCMediaObject {
    QB_OBJECT(KWCSpotifyMediaObject)
public:
    /// For the class registry only.
    KWCSpotifyMediaObject() = default;
    /// Wraps `track`, listed by `source` (or by none).
    KWCSpotifyMediaObject(platform::Ref<QBCSpotifyTrack> track, const platform::Ref<KWCMediaSource>& source);
    /// The object of the track at `trackURL`, without a track until one arrives.
    KWCSpotifyMediaObject(const platform::URL& trackURL, const platform::Ref<KWCMediaSource>& source);

    const platform::Ref<QBCSpotifyTrack>& spotifyTrack() const noexcept { return _track; }

    /// The track's URI; the stored URI while there is no track.
    std::string identifier() const override;
    std::string name() const override;
    platform::URL URL() const override;
    /// The track is there and playable.
    bool isAvailable() const override;
    std::string sourceIdentifier() const override { return "spotify"; }
    /// The identifier itself: a track URI begins with the source's scheme already.
    platform::URL pellucorURI() const override;

private:
    platform::Ref<QBCSpotifyTrack> _track;
    std::string _uri;
};
