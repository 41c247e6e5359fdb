/*
 * Builds a media object from a track or from a bare URI and answers for it. identifier() alone
 * chooses between the track's URI and the stored one; URL() and pellucorURI() build on it, so the
 * three agree.
 */
#include "Pellucor/streaming/KWCSpotifyMediaObject.h"

#include "Platform/Foundation/UniformType.h"

const platform::ClassInfo& KWCSpotifyMediaObject::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<KWCSpotifyMediaObject>("KWCSpotifyMediaObject", KWCMediaObject::staticClassInfo());
    return info;
}

// Lets the registry create the class by name, through the default constructor.
QB_REGISTER_CLASS(KWCSpotifyMediaObject);

KWCSpotifyMediaObject::KWCSpotifyMediaObject(platform::Ref<QBCSpotifyTrack> track, const platform::Ref<KWCMediaSource>& source)
    : _track(std::move(track))
{
    setMediaSource(source);
    setContentType(std::string(platform::UniformType::kAudio));
    // A null track leaves an object with source and content type but no URI, name or attributes,
    // and it reports itself unavailable.
    if (!_track) return;
    _uri = _track->uri;
    setAttributes(platform::ValueDictionary{
        {std::string(kDuration.name()), platform::Value(_track->duration())},
        {std::string(kArtist.name()), platform::Value(_track->consolidatedArtists)},
        {std::string(kAlbum.name()), platform::Value(_track->albumName)},
    });
}

KWCSpotifyMediaObject::KWCSpotifyMediaObject(const platform::URL& trackURL, const platform::Ref<KWCMediaSource>& source)
    : _uri(trackURL.absoluteString())
{
    setMediaSource(source);
    setContentType(std::string(platform::UniformType::kAudio));
}

std::string KWCSpotifyMediaObject::identifier() const
{
    return _track ? _track->uri : _uri;
}

std::string KWCSpotifyMediaObject::name() const
{
    return _track ? _track->name : std::string();
}

platform::URL KWCSpotifyMediaObject::URL() const
{
    const std::string uri = identifier();
    // An empty identifier gives an empty URL without parsing anything.
    return uri.empty() ? platform::URL() : platform::URL::fromString(uri);
}

bool KWCSpotifyMediaObject::isAvailable() const
{
    return _track && _track->playable;
}

platform::URL KWCSpotifyMediaObject::pellucorURI() const
{
    return URL();
}
