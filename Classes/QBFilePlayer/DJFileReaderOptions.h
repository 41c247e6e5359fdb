#pragma once
#include <cstdint>
#include <optional>

/// What the opener of a file tells its reader; every field may be absent. A plain value.
struct DJFileReaderOptions {
    /// The reader feeds real-time playback (the file player) rather than the analysis.
    std::optional<bool> isRealTime;
    /// A frame count the caller already knows (the track's stored duration).
    std::optional<std::int64_t> cachedFileFrameCount;
    /// The caller reads only forwards, for playback.
    std::optional<bool> isOptimizedForPlaybackOnly;
};
