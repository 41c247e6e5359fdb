#pragma once
#include <cstdint>

/// The answer of a slice-cache lookup: which slice serves a position and how much of it
/// is left from there. A plain value; any thread.
struct QBCachedAudioSliceInfo {
    /// Tag of the serving slice; -1 when no slice holds the position.
    std::int32_t mSliceIndex = -1;
    /// Position minus the slice's first file frame (0 when none).
    std::uint32_t mFrameOffset = 0;
    /// Frames the slice holds from the position on (0 when none).
    std::uint32_t mNumFramesAvailable = 0;
};
