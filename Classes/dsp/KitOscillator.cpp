/*
 * Keeps a single wrapped phase and works out each channel's sweep from it on reading, so the
 * channels cannot drift apart; advance() alone moves the sweep on.
 */
#include "Classes/dsp/KitOscillator.h"

#include "Classes/dsp/LowFrequencyOscillator.h"

#include <cmath>

QB_REALTIME bool KitOscillator::setWaveform(int setting) noexcept {
    if (setting < 0 || setting >= kWaveformCount)
        return false;
    m_waveform = static_cast<Waveform>(setting);
    return true;
}

QB_REALTIME bool KitOscillator::setChannelOffset(int quarterCycles) noexcept {
    if (quarterCycles < 0 || quarterCycles > kMaxChannelOffset)
        return false;
    m_channelOffset = quarterCycles;
    return true;
}

QB_REALTIME double KitOscillator::valueFor(std::uint32_t channel) const noexcept {
    return valueFor(channel, 0.0);
}

QB_REALTIME double KitOscillator::valueFor(std::uint32_t channel, double extraCycles) const noexcept {
    // An offset of 1 puts channel 1 at 0.25 cycles ahead. The sum may pass 1, as each waveform
    // wraps it for itself.
    const double phase = m_phaseCycles + extraCycles + 0.25 * m_channelOffset * static_cast<double>(channel);
    switch (m_waveform) {
    case Waveform::sine:
        return LowFrequencyOscillator::valueAt(phase, LowFrequencyOscillator::Shape::sine);
    case Waveform::triangle:
        return LowFrequencyOscillator::valueAt(phase, LowFrequencyOscillator::Shape::triangle);
    case Waveform::sawtooth: {
        // The half-cycle shift puts the zero crossing at phase 0: phase 0.25 gives 0.75 and so
        // 0.5, while phase 0.5 wraps to 0 and gives -1.
        const double shifted = phase + 0.5 - std::floor(phase + 0.5);
        return 2.0 * shifted - 1.0;
    }
    case Waveform::none:
        break;
    }
    return 0.0;
}

QB_REALTIME void KitOscillator::advance(std::uint32_t frames, double rateHz) noexcept {
    // Written as a negation so that a NaN rate is refused too; it would otherwise stay in the
    // phase until reset().
    if (!(rateHz > 0.0))
        return;
    const double phase = m_phaseCycles + rateHz * static_cast<double>(frames) / m_sampleRateHz;
    m_phaseCycles = phase - std::floor(phase);
}
