#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// What the desktop shows as playing (its media-player interface reads it): one item's
/// entries and whether it plays. The elapsed time is as published and moves on at the rate
/// while playing. Main thread.
class PLATFORM_API NowPlayingInfoCenter {
public:
    // Keys of the entries.
    static inline const std::string kTitle = "title";                               ///< string
    static inline const std::string kArtist = "artist";                             ///< string
    static inline const std::string kPlaybackDuration = "playbackDuration";         ///< seconds
    static inline const std::string kElapsedPlaybackTime = "elapsedPlaybackTime";   ///< seconds
    static inline const std::string kPlaybackRate = "playbackRate";                 ///< 1 is normal speed
    static inline const std::string kDefaultPlaybackRate = "defaultPlaybackRate";
    static inline const std::string kMediaType = "mediaType";                       ///< 1 audio, 2 video
    static inline const std::string kArtwork = "artwork";                           ///< a file URL of a PNG
    static inline const std::string kIdentifier = "identifier";                     ///< stands for the item

    enum class PlaybackState : std::uint8_t { stopped, playing, paused };
    /// What changed, for the listeners.
    enum class Change : std::uint8_t { info, state };
    using Listener = std::function<void(Change change)>;

    static NowPlayingInfoCenter& defaultCenter();
    NowPlayingInfoCenter() = default;

    const ValueDictionary& nowPlayingInfo() const noexcept { return _info; }
    /// Replaces the entries (empty: nothing plays).
    void setNowPlayingInfo(ValueDictionary info);
    PlaybackState playbackState() const noexcept { return _state; }
    void setPlaybackState(PlaybackState state);
    /// The published elapsed time advanced by the rate since it was published, while playing.
    double currentElapsedTime() const;
    /// Where the running elapsed time stood just before the last publication: far from the
    /// published time, the publication was a jump.
    double elapsedTimeBeforeLastPublication() const noexcept { return _elapsedBeforePublication; }

    /// Adds a listener; the number removes it.
    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t number);

private:
    void tell(Change change);

    ValueDictionary _info;
    PlaybackState _state = PlaybackState::stopped;
    MonotonicTime _publishedAt{};
    double _elapsedAtPublication = 0.0;
    double _elapsedBeforePublication = 0.0;
    std::vector<std::pair<std::uint64_t, Listener>> _listeners;
    std::uint64_t _nextListener = 1;
};

}  // namespace platform
