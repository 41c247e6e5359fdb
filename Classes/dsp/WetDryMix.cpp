/*
 * Blends a processed stereo block with a copy of its unprocessed samples. keepDry() has to run
 * before the effect overwrites the block; mixWithDry() then reads that copy from index 0, so both
 * must cover the same piece of at most m_maxFrames frames.
 */
#include "Classes/dsp/WetDryMix.h"

#include "Classes/dsp/DspMath.h"

#include <cmath>

WetDryMix::WetDryMix() noexcept : m_wet(1.0f) {}

void WetDryMix::prepare(double sampleRateHz, std::uint32_t maxFrames) {
    // At least one frame, because process() advances by this size and would never finish on zero.
    m_maxFrames = std::max<std::uint32_t>(maxFrames, 1);
    for (std::vector<float>& channel : m_dry)
        channel.assign(m_maxFrames, 0.0f);
    m_wet.setRampFrames(static_cast<std::uint32_t>(kGlideSeconds * sampleRateHz));
    reset();
}

QB_REALTIME void WetDryMix::setWetDry(float wetDry) noexcept {
    m_wet.setTarget(DspMath::clamp(wetDry, 0.0f, 1.0f));
}

QB_REALTIME void WetDryMix::keepDry(const float* left, const float* right, std::uint32_t frames) noexcept {
    std::copy_n(left, frames, m_dry[0].data());
    std::copy_n(right, frames, m_dry[1].data());
}

QB_REALTIME void WetDryMix::mixWithDry(float* left, float* right, std::uint32_t frames) noexcept {
    // The glide moves in control blocks, sample by sample within each.
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        const float wet0 = m_wet.value();
        const float wetStep = (m_wet.advance(n) - wet0) / static_cast<float>(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Counting from i + 1 ends the block exactly on the advanced value: from 0 to 0.5 over
            // 4 frames gives 0.125, 0.25, 0.375, 0.5.
            const float wet = wet0 + wetStep * static_cast<float>(i + 1);
            const std::uint32_t at = done + i;
            left[at] = m_dry[0][at] * (1.0f - wet) + left[at] * wet;
            right[at] = m_dry[1][at] * (1.0f - wet) + right[at] * wet;
        }
        done += n;
    }
}
