#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class NowPlayingInfoCenter;
class RemoteCommandCenter;

/// The desktop's media-player interface (MPRIS 2) on the session bus, as
/// "org.mpris.MediaPlayer2.quib" (with ".instance<pid>" when that name is taken): it shows
/// what the now-playing centre holds (metadata, status, rate, a position that runs on at the
/// rate, Seeked on jumps) and turns the player's methods into the remote commands, offering
/// only those the program would take now. Positions asked for are checked against the track.
/// Main thread.
class PLATFORM_API MprisService {
public:
    static inline const std::string kObjectPath = "/org/mpris/MediaPlayer2";
    static inline const std::string kBaseName = "org.mpris.MediaPlayer2.quib";

    /// What the root interface asks of the program.
    struct Actions {
        std::function<void()> raise;
        std::function<void()> quit;
        /// A URL handed over with OpenUri.
        std::function<void(const URL&)> openUri;
    };

    MprisService(NowPlayingInfoCenter& nowPlaying, RemoteCommandCenter& commands, Actions actions);
    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    /// Takes its name on the session bus; false (after one log line) without a bus.
    bool start();
    /// The bus name it holds; empty before start().
    const std::string& busName() const noexcept;
    /// Tells the bus that the offered commands may have changed (the program's state moved).
    void commandsMayHaveChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
