#pragma once
#include "Platform/Foundation/Export.h"

#include <chrono>
#include <cstdint>

namespace platform {

/// Paces a device's own thread at one buffer per buffer duration, as a sound card's clock
/// does. Made and used on that thread.
class PLATFORM_API BufferPacer {
public:
    BufferPacer(double sampleRate, std::uint32_t framesPerBuffer);

    /// Called after each buffer: sleeps until the next one is due. False when this buffer was
    /// done after that moment, where a card would have run dry; the pace then goes on from
    /// now rather than catching up in a burst.
    bool waitForNextBuffer();
    using Clock = std::chrono::steady_clock;
    /// The moment the current buffer was due: the last wait's end, or the pacer's start.
    Clock::time_point deadline() const noexcept { return _deadline; }

private:
    const Clock::duration _period;
    Clock::time_point _deadline;
};

}  // namespace platform
