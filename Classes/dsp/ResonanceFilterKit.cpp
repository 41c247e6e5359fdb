/*
 * Runs a resonant filter whose cutoff follows an oscillator, then applies an output gain.
 * process() passes the input to the output and works there in place, piece by piece: set the swept
 * cutoff, filter, scale, advance the oscillator. Resonance reaches the filter when it is set,
 * while the other settings are read during processing.
 */
#include "Classes/dsp/ResonanceFilterKit.h"

#include "Classes/dsp/DspMath.h"
#include "Classes/dsp/KitBlock.h"

#include <algorithm>
#include <cmath>

namespace {
using Range = KitParameters<ResonanceFilterKit::kParameterCount>::Range;
}  // namespace

ResonanceFilterKit::ResonanceFilterKit(Response response, std::uint32_t channels, float sampleRateHz) noexcept
    : m_response(response),
      m_channels(std::clamp<std::uint32_t>(channels, 1, 2)),
      m_parameters({Range{0.0f, 20.0f}, Range{-20.0f, 20.0f},
                    Range{ResonantFilter::kMinFrequencyHz, ResonantFilter::kMaxFrequencyHz},
                    Range{ResonantFilter::kMinBoostDb, ResonantFilter::kMaxBoostDb}, Range{0.0f, 8.0f}},
                   {0.0f, 0.0f, response == Response::lowPass ? 20000.0f : 20.0f, 0.0f, 1.0f}),
      m_filter(response) {
    const double rate = sampleRateHz > 0.0f ? sampleRateHz : 44100.0;
    m_oscillator.prepare(rate);
    // Targets go in before prepare(), which snaps to them, so the first block starts at these
    // settings instead of gliding there.
    m_filter.setFrequencyHz(m_parameters.get(kCutoff));
    m_filter.setBoostDb(m_parameters.get(kResonance));
    m_filter.prepare(rate);
}

QB_REALTIME bool ResonanceFilterKit::setParameter(int id, float value) noexcept {
    if (!m_parameters.set(id, value))
        return false;
    if (id == kResonance)
        m_filter.setBoostDb(m_parameters.get(kResonance));
    return true;
}

QB_REALTIME void ResonanceFilterKit::reset() noexcept {
    m_oscillator.reset();
    // The oscillator restarts first, so this target is the cutoff at the sweep's start; the
    // filter's reset then jumps to it.
    m_filter.setFrequencyHz(sweptCutoffHz());
    m_filter.reset();
}

QB_REALTIME float ResonanceFilterKit::sweptCutoffHz() const noexcept {
    const double sweep = m_oscillator.valueFor(0);
    // With a cutoff of 1000 Hz and depth 2, a sweep value of 1 gives 1000 * 2^1 = 2000 Hz, and -1
    // gives 500 Hz.
    return static_cast<float>(m_parameters.get(kCutoff) * std::exp2(0.5 * m_parameters.get(kSweepDepth) * sweep));
}

QB_REALTIME int ResonanceFilterKit::process(const float* const* in, float* const* out, std::uint32_t frames) noexcept {
    if (!KitBlock::hasChannels(in, out, m_channels))
        return kKitMissingChannel;
    KitBlock::passThrough(in, out, m_channels, frames);
    // Bypass leaves the filter state and the sweep where they were.
    if (m_bypass)
        return kKitProcessed;
    const float gain = DspMath::decibelsToGain(m_parameters.get(kGain));
    const double rateHz = m_parameters.get(kRate);
    constexpr std::uint32_t kPiece = sizeof(m_spare) / sizeof(float);
    for (std::uint32_t done = 0; done < frames;) {
        // A piece must also fit m_spare, which stands in for the right channel in mono.
        const std::uint32_t n = std::min(frames - done, std::min(DspMath::kControlBlockFrames, kPiece));
        m_filter.setFrequencyHz(sweptCutoffHz());
        float* right = m_channels == 2 ? out[1] + done : m_spare;
        m_filter.process(out[0] + done, right, n);
        if (gain != 1.0f)
            for (std::uint32_t c = 0; c < m_channels; ++c)
                for (std::uint32_t i = done; i < done + n; ++i)
                    out[c][i] *= gain;
        m_oscillator.advance(n, rateHz);
        done += n;
    }
    return kKitProcessed;
}
