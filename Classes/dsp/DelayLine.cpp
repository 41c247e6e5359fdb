#include "Classes/dsp/DelayLine.h"

#include <algorithm>
#include <bit>
#include <cmath>

void DelayLine::prepare(std::uint32_t maxDelayFrames) {
    maxDelayFrames = std::max<std::uint32_t>(maxDelayFrames, 1);
    // One more than the longest delay for the interpolation partner; a power of two for masking.
    const std::uint32_t size = std::bit_ceil(maxDelayFrames + 2);
    m_buffer.assign(size, 0.0f);
    m_mask = size - 1;
    m_writeIndex = 0;
    m_maxDelayFrames = maxDelayFrames;
}

QB_REALTIME void DelayLine::reset() noexcept {
    std::fill(m_buffer.begin(), m_buffer.end(), 0.0f);
    m_writeIndex = 0;
}
