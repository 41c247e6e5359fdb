#pragma once
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Pellucor/streaming/QBCSpotifyPlaylist.h"

/// The tracks of one playlist of the streaming service, as streaming media objects. Its type
/// is the starred list's for the user's starred playlist, else the playlist type; its
/// identifier is the type, ":" and the playlist's URI. The first reader of its media objects
/// starts the load, which reports "loaded" or "error" when it ends; without a valid session a
/// load asks nothing and keeps what the group holds. Main thread.
class KWCSpotifyPlaylistGroup : public KWCMutableMediaGroup {
    QB_OBJECT(KWCSpotifyPlaylistGroup)
public:
    KWCSpotifyPlaylistGroup() = default;
    KWCSpotifyPlaylistGroup(platform::Ref<QBCSpotifyPlaylist> playlist, const platform::Ref<KWCMediaSource>& source);

    const platform::Ref<QBCSpotifyPlaylist>& playlist() const noexcept { return _playlist; }

    /// Starts the load when there are none yet and nothing is loading.
    const std::optional<KWCMediaObjectArray>& mediaObjects() override;
    /// Asks the service for the playlist's tracks, unless a load is under way.
    void loadMediaObjects();

private:
    platform::Ref<QBCSpotifyPlaylist> _playlist;
    bool _requestPending = false;
};
