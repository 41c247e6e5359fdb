#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"

#include <algorithm>
#include <chrono>

namespace platform::rt {

// How a worker thread (a key-lock worker, a feeder) pauses where nothing can wake it: a
// render thread asks a worker to stop by an atomic flag, never by a signal that would cost it
// a system call, so the worker looks at the flag while it rests. The kit's one pause for
// workers; a render thread never pauses.

/// Rests the calling worker for `length`. Worker threads only.
PLATFORM_API void restFor(Duration length) noexcept;

/// Rests the calling worker for at most `length`, looking every quarter of a millisecond
/// whether `cutShort` answers true; answers whether it did. Worker threads only.
template <class CutShort>
bool restFor(Duration length, CutShort&& cutShort)
{
    constexpr Duration kLook = std::chrono::microseconds(250);
    const auto until = std::chrono::steady_clock::now() + length;
    for (;;) {
        if (cutShort()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        restFor(std::min<Duration>(kLook, until - now));
    }
}

}  // namespace platform::rt
