/*
 * Reduces each block of samples to an average and a peak in decibels, stored in two separate
 * relaxed atomics, so a reader may see values from different blocks.
 */
#include "Platform/Audio/LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace platform {

QB_REALTIME void LevelMeter::measure(const float* samples, std::uint32_t frames) noexcept
{
    // Keeps the last readings and avoids dividing by zero.
    if (frames == 0) return;
    double sumOfSquares = 0.0;
    float peak = 0.0f;
    for (std::uint32_t i = 0; i < frames; ++i) {
        sumOfSquares += double(samples[i]) * samples[i];
        peak = std::max(peak, std::fabs(samples[i]));
    }
    const double meanSquare = sumOfSquares / frames;
    // Zero has no logarithm, hence the test. A constant 0.5 gives about -6 dB for both readings.
    _average.store(meanSquare > 0.0 ? std::max(kFloorDecibels, float(10.0 * std::log10(meanSquare))) : kFloorDecibels,
                   std::memory_order_relaxed);
    _peak.store(peak > 0.0f ? std::max(kFloorDecibels, 20.0f * std::log10(peak)) : kFloorDecibels,
                std::memory_order_relaxed);
}

QB_REALTIME void LevelMeter::reset() noexcept
{
    _average.store(kFloorDecibels, std::memory_order_relaxed);
    _peak.store(kFloorDecibels, std::memory_order_relaxed);
}

}  // namespace platform
