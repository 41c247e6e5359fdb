#pragma once
#include "Pellucor/model/KWCMediaSource.h"

#include <string_view>

/// The identifier of the videos source and the scheme of its media-model URIs.
inline constexpr std::string_view KWTMediaSourceVideosIdentifier = "videos";
/// The type identifiers of its groups: featured, music-library and photo-library videos.
inline constexpr std::string_view KWTVideosFeaturedVideosGroupTypeIdentifier = "com.corvandine.featured-videos";
inline constexpr std::string_view KWTVideosiTunesVideosGroupTypeIdentifier = "com.apple.itunes.videos";
inline constexpr std::string_view KWTVideosPhotosVideosGroupTypeIdentifier = "com.apple.photos.videos";

/// The source of the videos a DJ can mix, registered under "videos". It turns a stored video
/// identifier back into its media object through the group its prefix names ("bundle",
/// "itunes", "photos"). It makes its three groups once: the featured videos, the music
/// library's videos and the camera roll's ("My Videos"). Main thread.
class KWTVideosSource : public KWCMediaSource {
    QB_OBJECT(KWTVideosSource)
public:
    KWTVideosSource();

    /// Takes the source's own "videos:" prefixes off, picks the group by what remains and
    /// answers its media object with that identifier (asking the group for its list, which
    /// starts loading one that has none yet); null for another prefix or no such object.
    platform::Ref<KWCMediaObject> mediaObjectForIdentifier(const std::string& identifier) override;

    using KWCMediaSource::setGroups;

    /// The identifier with every "videos:" taken out when it begins with "videos".
    static std::string strippedIdentifier(std::string identifier);
    /// The type identifier of the group that holds objects of that identifier; empty for none.
    static std::string_view groupTypeForIdentifier(std::string_view identifier);
};
