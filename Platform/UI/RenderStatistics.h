#pragma once
#include "Platform/UI/Rect.h"

#include <cstdint>

namespace platform {

/// What a window's drawing has done, counted from its creation: frames that drew something,
/// frames that found nothing to draw, layers drawn, contents drawn anew, and the area of the
/// last drawn frame.
struct RenderStatistics {
    std::uint64_t framesDrawn = 0;
    std::uint64_t idleFrames = 0;
    std::uint64_t layersDrawn = 0;
    std::uint64_t contentDraws = 0;
    /// The bounding rectangle of what the last drawn frame drew, in the window's points.
    Rect lastDirtyBounds;
    /// The pixels the last drawn frame drew.
    double lastDirtyPixels = 0.0;
};

}  // namespace platform
