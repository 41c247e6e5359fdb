/*
 * Small steps around a kit's own processing: PhaserKit::process refuses a block through
 * hasChannels and answers a bypassed one through passThrough.
 */
#include "Classes/dsp/KitBlock.h"

#include <cstring>

QB_REALTIME bool KitBlock::hasChannels(const float* const* in, float* const* out, std::uint32_t channels) noexcept {
    if (in == nullptr || out == nullptr)
        return false;
    for (std::uint32_t c = 0; c < channels; ++c)
        if (in[c] == nullptr || out[c] == nullptr)
            return false;
    return true;
}

QB_REALTIME void KitBlock::passThrough(const float* const* in, float* const* out, std::uint32_t channels,
                                       std::uint32_t frames) noexcept {
    // Equal pointers need no copy; memmove rather than memcpy lets an output overlap its input.
    for (std::uint32_t c = 0; c < channels; ++c)
        if (out[c] != in[c])
            std::memmove(out[c], in[c], frames * sizeof(float));
}

QB_REALTIME void KitBlock::limitLoopGain(float& feedback, float& cross, float maxLoopGain) noexcept {
    if (feedback + cross <= maxLoopGain)
        return;
    // One factor keeps their ratio: 0.8 and 0.6 under a limit of 0.7 become 0.4 and 0.3.
    const float scale = maxLoopGain / (feedback + cross);
    feedback *= scale;
    cross *= scale;
}
