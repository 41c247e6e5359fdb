#pragma once
#include <cstdint>

/// Positions a file player keeps decoded in memory (song start, cue points, song end, loop
/// start: tags 0 to 11). Implemented by QBAbstractFilePlayer; main thread.
class DJPlayerCaching {
public:
    virtual ~DJPlayerCaching();

    /// Caches `frame` under `tag` now (on the feeder); ignored for frame 0, a tag outside
    /// 0–11 or while nothing is loaded.
    virtual void setCachedPositionWithTag(std::int64_t frame, std::int32_t tag) = 0;
    virtual void setCachedPositionInSecondsWithTag(float seconds, std::int32_t tag) = 0;
    /// Caches `frame` under `tag` when a jump first lands on it; same guards.
    virtual void setLazyCachedPositionWithTag(std::int64_t frame, std::int32_t tag) = 0;
    virtual void setLazyCachedPositionInSecondsWithTag(float seconds, std::int32_t tag) = 0;
};
