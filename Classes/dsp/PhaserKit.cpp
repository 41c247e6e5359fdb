/*
 * Runs each channel through a chain of all-pass stages whose shared coefficient follows the sweep.
 * process() checks the pointers and the bypass, reads the settings, then for each control block
 * computes the coefficients, filters the frames and only then advances the oscillator. Stage
 * memories and the fed-back output persist between calls until reset().
 */
#include "Classes/dsp/PhaserKit.h"

#include "Classes/dsp/DspMath.h"
#include "Classes/dsp/KitBlock.h"

#include <algorithm>
#include <cmath>

namespace {
using Range = KitParameters<PhaserKit::kParameterCount>::Range;
}  // namespace

// The channel count is held to 1..2 because m_state has two entries. Ranges and starting values
// are listed in the order of the Parameter IDs and must stay so.
PhaserKit::PhaserKit(std::uint32_t channels, float sampleRateHz) noexcept
    : m_channels(std::clamp<std::uint32_t>(channels, 1, 2)),
      m_sampleRateHz(sampleRateHz > 0.0f ? sampleRateHz : 44100.0),
      m_parameters({Range{0.0f, 1.0f}, Range{0.0f, 3.0f}, Range{0.0f, 0.9999f}, Range{0.0f, 1.0f}, Range{0.0f, 1.0f},
                    Range{0.0f, 0.999f}, Range{0.0f, 1.0f}, Range{0.0f, 1.0f}},
                   {0.5f, 0.5f, 0.5f, 0.5f, 0.2f, 0.0f, 0.5f, 1.0f}) {
    m_oscillator.prepare(m_sampleRateHz);
}

QB_REALTIME int PhaserKit::stageCount() const noexcept {
    // The starting value 0.2 gives 2 + 2 × 1 = 4 stages; 1 gives 12, which just fills the stage
    // array.
    return 2 + 2 * static_cast<int>(std::lround(5.0f * m_parameters.get(kStages)));
}

QB_REALTIME void PhaserKit::reset() noexcept {
    for (Channel& channel : m_state)
        channel = Channel{};
    m_oscillator.reset();
}

QB_REALTIME float PhaserKit::coefficientFor(std::uint32_t channel) const noexcept {
    const double lead = channel == 1 ? m_parameters.get(kStereoPhase) : 0.0;
    // Channel 0 is asked for on both sides, with the lead as extra phase, because the oscillator's
    // own offset knows only quarter cycles.
    const double sweep = m_oscillator.valueFor(0, lead);
    const double centreHz =
        kLowestCentreHz * std::pow(kHighestCentreHz / kLowestCentreHz, static_cast<double>(m_parameters.get(kCentre)));
    // Depth 1 moves the corner by up to three octaves each way, a factor of 8. The upper bound
    // keeps the tangent below its pole at half the sample rate.
    const double cornerHz = std::clamp(centreHz * std::exp2(0.5 * kSweepOctaves * m_parameters.get(kDepth) * sweep),
                                       20.0, 0.45 * m_sampleRateHz);
    const double t = std::tan(DspMath::kPi * cornerHz / m_sampleRateHz);
    return static_cast<float>((t - 1.0) / (t + 1.0));
}

QB_REALTIME int PhaserKit::process(const float* const* in, float* const* out, std::uint32_t frames) noexcept {
    if (!KitBlock::hasChannels(in, out, m_channels))
        return kKitMissingChannel;
    // Bypass returns before the stages and the sweep are touched, so both resume where they
    // stopped.
    if (m_bypass) {
        KitBlock::passThrough(in, out, m_channels, frames);
        return kKitProcessed;
    }
    const float feedback = std::min(m_parameters.get(kFeedback), kMaxFeedback);
    // At the chain's resonances the loop lifts the level by 1 / (1 - feedback): the input is
    // lowered by the square root of that, which leaves the peaks a few dB above the input.
    const float inputGain = std::sqrt(1.0f - feedback);
    const float share = m_parameters.get(kChainShare);
    const float mix = m_parameters.get(kMix);
    const int stages = stageCount();
    const double rateHz = m_parameters.get(kRate);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        // Held for the whole control block, which keeps pow, exp2 and tan out of the frame loop.
        const float a[2] = {coefficientFor(0), coefficientFor(1)};
        // Both channels in one pass: their stage chains are independent, so one's latency
        // hides the other's.
        for (std::uint32_t i = done; i < done + n; ++i) {
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                Channel& state = m_state[c];
                // Taken before the output is written, so processing in place still mixes the true
                // input.
                const float dry = in[c][i];
                float x = inputGain * dry + feedback * state.output;
                for (int s = 0; s < stages; ++s) {
                    // y = a x + x[n-1] - a y[n-1], kept as one state: s = x - a y.
                    const float y = a[c] * x + state.stages[static_cast<std::size_t>(s)];
                    state.stages[static_cast<std::size_t>(s)] = DspMath::flushDenormal(x - a[c] * y);
                    x = y;
                }
                state.output = DspMath::guardFeedback(x);
                // With a share of 0.5, a chain output of -1 against a dry 1 cancels to 0: that is
                // a notch.
                const float phased = (1.0f - share) * dry + share * x;
                out[c][i] = dry + mix * (phased - dry);
            }
        }
        m_oscillator.advance(n, rateHz);
        done += n;
    }
    return kKitProcessed;
}
