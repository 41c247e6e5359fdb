#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"

#include <atomic>
#include <cstdint>

namespace platform {

/// The meter of one channel: average power and peak of the last cycle, in dB. Written by
/// the render thread, read by any thread.
class PLATFORM_API LevelMeter {
public:
    /// The reading for silence.
    static constexpr float kFloorDecibels = -120.0f;

    /// Measures `frames` samples. Render thread.
    QB_REALTIME void measure(const float* samples, std::uint32_t frames) noexcept;
    /// Forgets the last reading. Any thread.
    QB_REALTIME void reset() noexcept;
    /// Average power of the last cycle in dB (kFloorDecibels for silence). Any thread.
    float averagePowerDecibels() const noexcept { return _average.load(std::memory_order_relaxed); }
    /// Peak of the last cycle in dB. Any thread.
    float peakDecibels() const noexcept { return _peak.load(std::memory_order_relaxed); }

private:
    std::atomic<float> _average{kFloorDecibels};
    std::atomic<float> _peak{kFloorDecibels};
};

}  // namespace platform
