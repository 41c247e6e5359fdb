#pragma once
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Units.h"

/// What a file player asks its loading queue to open. A plain value, copied to the queue.
struct QBFileLoadRequest {
    /// The file to open.
    platform::URL url;
    /// The length the caller already knows (the track's stored duration); zero when unknown.
    platform::FrameCount cachedFrameCount;
};
