/*
 * Presents the streaming service as a media source whose root holds one group, the user's
 * playlists. A search sends no request: it makes an empty results group, already marked as loaded,
 * and passes it to the caller's block.
 */
#include "Pellucor/streaming/KWCSpotifySource.h"

#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/model/KWCMediaObjectSearchResultsGroup.h"
#include "Pellucor/streaming/KWCSpotifyPlaylistsGroup.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"

const platform::ClassInfo& KWCSpotifySource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCSpotifySource>("KWCSpotifySource", KWCMediaSource::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWCSpotifySource);

KWCSpotifySource::KWCSpotifySource()
{
    setIdentifier(std::string(KWCMediaSourceSpotifyIdentifier));
    setName("Spotify");
    setGroups({{std::string(KWCSpotifyPlaylistsGroupTypeIdentifier), platform::make<KWCSpotifyPlaylistsGroup>(platform::retained<KWCMediaSource>(this))}});
}

void KWCSpotifySource::searchMediaObjects(const std::string& query, SearchProgressBlock progressBlock)
{
    if (!progressBlock) return;
    const auto results = platform::make<KWCMediaObjectSearchResultsGroup>(platform::retained<KWCMediaSource>(this));
    results->setPresentationClass(&KWCMediaGroupMediaObjectsPresentation::staticClassInfo());
    results->setLoaded(true);
    // The copied query and the held results group keep the report usable after this method has
    // returned, as it may have when the main queue runs it.
    auto report = [query, progressBlock = std::move(progressBlock), results] {
        progressBlock(query, false, std::nullopt, results);
    };
    if (platform::isMainThread()) report();
    else platform::mainQueue().async(std::move(report));
}
