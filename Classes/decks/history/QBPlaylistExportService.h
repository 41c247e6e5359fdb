#pragma once
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QBTrack;

/// The streaming service's playlists as the history reaches them: whether its web session is
/// valid, the operation that puts a set's tracks into a playlist, and a playlist's public
/// link. Installed by the streaming client; this desktop has no streaming session, so none is
/// installed and saving sets as playlists is not offered. Tests install a fake. Main thread.
class QBPlaylistExportService {
public:
    /// What an export is asked to do: the set's tracks after `lastTrackIndex` (all of them for
    /// -1) go into the playlist at `existingPlaylistURL`, or into a new one named `playlistName`.
    struct Request {
        std::vector<platform::Ref<QBTrack>> tracks;
        std::string playlistName;
        std::optional<platform::URL> existingPlaylistURL;
        std::int64_t lastTrackIndex = -1;
    };
    struct Playlist {
        std::string uri;
        std::string name;
    };
    /// How an export ended: the playlist, or the error.
    struct Outcome {
        std::optional<Playlist> playlist;
        std::optional<platform::Error> error;
    };
    /// Called once, on any thread, when the export has ended; never after a cancel.
    using Completion = std::function<void(const Outcome& outcome)>;

    virtual ~QBPlaylistExportService() = default;
    virtual bool isSessionValid() = 0;
    /// The operation that carries out `request`, for the history's export queue.
    virtual platform::Ref<platform::Operation> exportOperation(Request request, Completion completion) = 0;
    /// The web link anyone can open for a playlist's URI, or none.
    virtual std::optional<platform::URL> publicURLForSpotifyURL(const platform::URL& url) = 0;

    /// The service in use, or none; held weakly.
    static platform::WeakInterface<QBPlaylistExportService>& installed();
};
