#pragma once
#include <cstdint>
#include <type_traits>

/// What a file player's render thread tells its main thread, through the player's event
/// queue. A plain value.
struct PlayerEvent {
    enum class Kind : std::uint8_t {
        reachedEnd,   // playback ran off the end of the file
        underrun,     // the ring buffer ran dry ahead of the feeder
    };

    Kind kind = Kind::reachedEnd;
    /// The main thread's jump counter as the render thread had taken it over: a jump asked
    /// for later overtakes a file end.
    std::int32_t jumpRequests = 0;
    /// The player's unload count: the file it happened in.
    std::uint64_t unloadCount = 0;
    /// The file frame where it happened.
    std::int64_t frame = 0;
};
static_assert(std::is_trivially_copyable_v<PlayerEvent>, "crosses threads through a plain queue");
