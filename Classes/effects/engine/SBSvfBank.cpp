#include "Classes/effects/engine/SBSvfBank.h"

SBSvfBank::SBSvfBank() noexcept
{
    for (std::size_t lane = 0; lane < kLanes; ++lane) m_outputs[lane] = &band[lane];
}

void SBSvfBank::setOutput(std::size_t lane, Output output) noexcept
{
    if (lane >= kLanes) return;
    const Lanes& cells = output == Output::low ? low : output == Output::high ? high : band;
    m_outputs[lane] = &cells[lane];
}

QB_REALTIME void SBSvfBank::tick(Lanes& values) noexcept
{
    // The tiny offsets keep the recursions clear of denormal numbers.
    for (std::size_t i = 0; i < kLanes; ++i) {
        high[i] = values[i] - damping[i] * band[i] - low[i] - 1e-10f;
        band[i] = band[i] + frequency[i] * high[i] + 1e-10f;
        low[i] = low[i] + frequency[i] * band[i] - 1e-10f;
    }
    for (std::size_t i = 0; i < kLanes; ++i) values[i] = *m_outputs[i];
}
