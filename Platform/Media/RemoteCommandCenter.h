#pragma once
#include "Platform/Foundation/Export.h"

#include <array>
#include <cstdint>
#include <functional>

namespace platform {

/// The commands the desktop's media keys and players send.
enum class RemoteCommand : std::uint8_t {
    pause, play, togglePlayPause, seekForward, seekBackward, nextTrack, previousTrack, changePlaybackPosition
};
inline constexpr std::size_t kRemoteCommandCount = 8;

/// A handler's answer: done, or refused because nothing can take the command now.
enum class RemoteCommandStatus : std::int32_t { success = 0, noActionableNowPlayingItem = 110 };

struct RemoteCommandEvent {
    RemoteCommand command = RemoteCommand::play;
    /// For changePlaybackPosition: the position asked for, in seconds.
    double positionTime = 0.0;
    /// For the seek commands: 0 begins seeking, 1 ends it.
    std::int32_t seekType = 0;
};

/// Where the program registers its handlers for the remote commands and says, for each, whether
/// it would take it now (the desktop offers only those). Main thread.
class PLATFORM_API RemoteCommandCenter {
public:
    using Handler = std::function<RemoteCommandStatus(const RemoteCommandEvent&)>;
    using Availability = std::function<bool()>;

    static RemoteCommandCenter& shared();

    void setHandler(RemoteCommand command, Handler handler, Availability available = {});
    /// Runs the command's handler; refused when none is registered.
    RemoteCommandStatus send(const RemoteCommandEvent& event) const;
    /// Whether the command has a handler that would take it now.
    bool isAvailable(RemoteCommand command) const;

private:
    struct Entry {
        Handler handler;
        Availability available;
    };
    std::array<Entry, kRemoteCommandCount> _entries;
};

}  // namespace platform
