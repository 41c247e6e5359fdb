#pragma once
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCMutableMediaGroup.h"

/// The signed-in user's playlists, one child group (`KWCSpotifyPlaylistGroup`) per playlist.
/// The first reader of its child groups starts the load; without a valid session a load
/// empties the group and asks nothing. A failed load keeps its error and leaves no children.
/// Signing in or out forgets the children, so the next reader sees the new user's lists.
/// Main thread.
class KWCSpotifyPlaylistsGroup : public KWCMutableMediaGroup {
    QB_OBJECT(KWCSpotifyPlaylistsGroup)
public:
    KWCSpotifyPlaylistsGroup() : KWCSpotifyPlaylistsGroup(nullptr) {}
    explicit KWCSpotifyPlaylistsGroup(const platform::Ref<KWCMediaSource>& source);

    /// Starts the load when there are none yet and nothing is loading.
    const std::optional<KWCMediaGroupArray>& childGroups() override;
    /// Asks the service for the user's playlists, unless a load is under way.
    void loadChildGroups();

private:
    bool _requestPending = false;
    /// Moved by each sign-in or sign-out: an answer for the user before is dropped.
    std::uint64_t _sessionGeneration = 0;
    platform::Observation _sessionValid;
};
