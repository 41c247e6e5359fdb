#pragma once

#include "Platform/Foundation/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/// One channel's circular delay memory with fractional-delay reads (linear interpolation).
/// Owned by an effect; prepare() on the control thread, everything else on the render thread.
class DelayLine {
public:
    /// Control thread; allocates. Makes room for delays up to `maxDelayFrames` and clears it.
    void prepare(std::uint32_t maxDelayFrames);
    /// The longest delay a read may ask for, in frames.
    double maxDelayFrames() const noexcept { return m_maxDelayFrames; }

    /// Render thread. Fills the memory with silence.
    QB_REALTIME void reset() noexcept;
    /// Render thread. The signal `delayFrames` frames before the sample about to be written,
    /// clamped to 1..maxDelayFrames(); read before write() in feedback loops.
    QB_REALTIME float read(double delayFrames) const noexcept {
        const double delay = delayFrames >= 1.0 ? std::min(delayFrames, m_maxDelayFrames) : 1.0;  // NaN reads 1
        const double whole = std::floor(delay);
        const auto fraction = static_cast<float>(delay - whole);
        const std::uint32_t newer = (m_writeIndex - static_cast<std::uint32_t>(whole)) & m_mask;
        const std::uint32_t older = (newer - 1) & m_mask;
        return m_buffer[newer] + fraction * (m_buffer[older] - m_buffer[newer]);
    }
    /// Render thread. Appends one sample.
    QB_REALTIME void write(float sample) noexcept {
        m_buffer[m_writeIndex] = sample;
        m_writeIndex = (m_writeIndex + 1) & m_mask;
    }

private:
    std::vector<float> m_buffer = std::vector<float>(2, 0.0f);
    std::uint32_t m_mask = 1;
    std::uint32_t m_writeIndex = 0;
    double m_maxDelayFrames = 1.0;
};
