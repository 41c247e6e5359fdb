/*
 * Accumulates a wrapped phase in advance(), while the static valueAt() reads any phase without
 * touching it, so callers can evaluate offset or future phases.
 */
#include "Classes/dsp/LowFrequencyOscillator.h"

#include "Classes/dsp/DspMath.h"

#include <cmath>

QB_REALTIME void LowFrequencyOscillator::advance(std::uint32_t frames, double rateHz) noexcept {
    if (!(rateHz > 0.0))
        return;
    const double phase = m_phaseCycles + rateHz * static_cast<double>(frames) / m_sampleRateHz;
    m_phaseCycles = phase - std::floor(phase);
}

QB_REALTIME double LowFrequencyOscillator::valueAt(double phaseCycles, Shape shape) noexcept {
    const double phase = phaseCycles - std::floor(phaseCycles);
    if (shape == Shape::sine)
        return std::sin(2.0 * DspMath::kPi * phase);
    // Shifted by three quarters so that the triangle lines up with the sine.
    const double shifted = phase + 0.75 - std::floor(phase + 0.75);
    // Phase 0 shifts to 0.75 and gives 0; phase 0.25 shifts to 0 and gives 1.
    return 4.0 * std::fabs(shifted - 0.5) - 1.0;
}
