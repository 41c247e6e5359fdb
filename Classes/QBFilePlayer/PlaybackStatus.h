#pragma once
#include <cstdint>

/// The playback requests a file player's main thread makes (play, direction, loop, jumps,
/// relative moves), passed on by its render thread. Requests are counters that only their
/// writer raises; a consumer compares the writer's copy with its own through changeMask. A
/// plain value, copied between threads through platform::rt::SequenceLockedRecord.
struct PlaybackStatus {
    /// Bits of changeMask, one per field that differs.
    enum Change : std::uint32_t {
        kIsPlaying = 1,
        kReverse = 2,
        kChangeStartFrame = 4,
        kChangeOffset = 8,
        kUnload = 16,
        kLooping = 64,
    };

    bool mIsPlaying = false;
    bool mReverse = false;
    bool mLooping = false;
    std::int32_t mChangeStartFrameFlag = 0;
    std::int64_t mStartFrame = 0;
    std::int32_t mChangeOffsetFlag = 0;
    std::int64_t mOffset = 0;
    std::int32_t mUnloadFlag = 0;

    /// The Change bits of the fields in which `a` and `b` differ; targets (start frame,
    /// offset) count only through their counters. Any thread.
    static std::uint32_t changeMask(const PlaybackStatus& a, const PlaybackStatus& b) noexcept;
};
