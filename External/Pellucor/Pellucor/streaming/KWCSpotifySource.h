#pragma once
#include "Pellucor/model/KWCMediaSource.h"

#include <string_view>

/// Type identifiers of the service's groups: the user's playlists, one playlist, the starred list.
inline constexpr std::string_view KWCSpotifyPlaylistsGroupTypeIdentifier = "com.spotify.Playlists";
inline constexpr std::string_view KWCSpotifyPlaylistGroupTypeIdentifier = "com.spotify.Playlist";
inline constexpr std::string_view KWCSpotifyStarredPlaylistGroupTypeIdentifier = "com.spotify.StarredPlaylist";

/// The streaming service's source, registered under "spotify". Of its root groups it offers
/// the user's playlists (under `KWCSpotifyPlaylistsGroupTypeIdentifier`); it finds nothing by
/// identifier yet, and a search reports its empty results group once, as not finished. Main
/// thread.
class KWCSpotifySource : public KWCMediaSource {
    QB_OBJECT(KWCSpotifySource)
public:
    KWCSpotifySource();

    /// Calls `progressBlock` with the query, not finished, no error and a new, empty results
    /// group: at once on the main thread, else through the main queue.
    void searchMediaObjects(const std::string& query, SearchProgressBlock progressBlock) override;
};
