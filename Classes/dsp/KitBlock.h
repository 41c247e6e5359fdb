#pragma once

#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The steps every effect kit takes around its own processing of a block: checking the channel
/// pointers, passing a bypassed block through, and keeping two feedback paths together below a
/// loop gain. Stateless; any thread, wait-free.
class KitBlock {
public:
    /// Whether `in` and `out` hold a pointer for each of `channels` channels.
    QB_REALTIME static bool hasChannels(const float* const* in, float* const* out, std::uint32_t channels) noexcept;
    /// Copies `frames` frames of each channel from `in` to `out` where they are not the same.
    QB_REALTIME static void passThrough(const float* const* in, float* const* out, std::uint32_t channels,
                                        std::uint32_t frames) noexcept;
    /// Scales `feedback` and `cross` alike so that together they stay at or below `maxLoopGain`.
    QB_REALTIME static void limitLoopGain(float& feedback, float& cross, float maxLoopGain) noexcept;
};
