#pragma once
#include "Pellucor/model/KWCMediaSource.h"

#include <string_view>

/// The type identifier of the service's playlist groups.
inline constexpr std::string_view KWCSpotifyPlaylistGroupTypeIdentifier = "spotify.playlist";

/// The streaming service's source, registered under "spotify". Until the service's client
/// is built it offers no groups and finds nothing; a search reports its empty results group
/// once, as not finished. Main thread.
class KWCSpotifySource : public KWCMediaSource {
    QB_OBJECT(KWCSpotifySource)
public:
    KWCSpotifySource();

    /// Calls `progressBlock` with the query, not finished, no error and a new, empty results
    /// group: at once on the main thread, else through the main queue.
    void searchMediaObjects(const std::string& query, SearchProgressBlock progressBlock) override;
};
