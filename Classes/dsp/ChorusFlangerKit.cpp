/*
 * Delays each channel by a moving time and mixes the result with the input. process() works in
 * control blocks of at most 32 frames: it takes the swept delay before and after advancing the
 * oscillator, then interpolates between the two for each frame. Settings are read once per call,
 * while the lines, the low-pass state and the sweep phase carry over from call to call until
 * reset().
 */
#include "Classes/dsp/ChorusFlangerKit.h"

#include "Classes/dsp/DspMath.h"
#include "Classes/dsp/KitBlock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Range = KitParameters<ChorusFlangerKit::kParameterCount>::Range;
using Values = std::array<float, ChorusFlangerKit::kParameterCount>;

// One range per parameter ID, in the order of the Parameter enum; the preset rows are indexed by
// ID too, so reordering the IDs means reordering both tables.
constexpr std::array<Range, ChorusFlangerKit::kParameterCount> kRanges{{
    {0.0f, 0.1f}, {0.05f, 5.0f}, {0.0f, 0.15f}, {0.0f, 0.9999f}, {0.0f, 1.0f},
    {0.0f, 1.0f}, {0.0f, 0.9999f}, {0.0f, 1.0f}, {0.0f, 1.0f},
}};

// Base delay, rate, depth, feedback, dry, wet, cross feedback, damping, mix.
constexpr std::array<Values, ChorusFlangerKit::kPresetCount> kPresets{{
    {0.018f, 0.8f, 0.006f, 0.0f, 0.8f, 0.6f, 0.0f, 0.2f, 1.0f},      // chorus: a wide, gentle doubling
    {0.001f, 0.1f, 0.004f, 0.55f, 0.7f, 0.7f, 0.0f, 0.1f, 1.0f},     // slow flanger
    {0.004f, 4.5f, 0.0015f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},     // vibrato: the delayed signal alone
    {0.0005f, 0.25f, 0.005f, 0.7f, 0.7f, 0.7f, 0.15f, 0.15f, 1.0f},  // jet flanger: deep, ringing sweeps
}};

// Room for the longest base delay and depth, and the interpolation partner.
constexpr double kLongestDelaySeconds = 0.1 + 0.15;

}  // namespace

ChorusFlangerKit::ChorusFlangerKit(std::uint32_t channels, float sampleRateHz)
    : m_channels(std::clamp<std::uint32_t>(channels, 1, 2)),
      m_sampleRateHz(sampleRateHz > 0.0f ? sampleRateHz : 44100.0),
      m_parameters(kRanges, kPresets[0]) {
    // Both lines are prepared even for one channel. At 44100 Hz the longest delay of 0.25 s gives
    // 11025 frames, plus 2 spare.
    m_oscillator.prepare(m_sampleRateHz);
    for (DelayLine& line : m_lines)
        line.prepare(static_cast<std::uint32_t>(std::ceil(kLongestDelaySeconds * m_sampleRateHz)) + 2);
}

QB_REALTIME bool ChorusFlangerKit::selectPreset(int preset) noexcept {
    if (preset < 0 || preset >= kPresetCount)
        return false;
    const Values& values = kPresets[static_cast<std::size_t>(preset)];
    // Only the settings change; the lines and the sweep run on, so sound already in the lines is
    // heard through the new preset.
    for (int id = 0; id < kParameterCount; ++id)
        m_parameters.set(id, values[static_cast<std::size_t>(id)]);
    return true;
}

QB_REALTIME void ChorusFlangerKit::reset() noexcept {
    for (DelayLine& line : m_lines)
        line.reset();
    m_loop[0] = m_loop[1] = 0.0f;
    m_oscillator.reset();
}

QB_REALTIME double ChorusFlangerKit::sweptDelayFrames(std::uint32_t channel) const noexcept {
    // Maps an oscillator value of -1..1 to 0..1, so the depth only lengthens the delay. Preset 0
    // at 44100 Hz sweeps from about 794 to 1058 frames. The floor of one frame is the shortest
    // delay a line can read.
    const double sweep = 0.5 * (1.0 + m_oscillator.valueFor(channel));
    const double seconds = m_parameters.get(kBaseDelay) + m_parameters.get(kDepth) * sweep;
    return std::max(1.0, seconds * m_sampleRateHz);
}

QB_REALTIME int ChorusFlangerKit::process(const float* const* in, float* const* out, std::uint32_t frames) noexcept {
    if (!KitBlock::hasChannels(in, out, m_channels))
        return kKitMissingChannel;
    // Bypass neither writes the lines nor advances the sweep, so both resume where they stopped.
    if (m_bypass) {
        KitBlock::passThrough(in, out, m_channels, frames);
        return kKitProcessed;
    }
    float feedback = m_parameters.get(kFeedback);
    // With one channel there is no other line to feed, so the cross feedback is dropped before the
    // limit is applied. At the top of their ranges the two gains would add up to almost 2, and the
    // loop would grow.
    float cross = m_channels == 2 ? m_parameters.get(kCrossFeedback) : 0.0f;
    KitBlock::limitLoopGain(feedback, cross, kMaxLoopGain);
    const float damping = m_parameters.get(kDamping);
    const float mix = m_parameters.get(kMix);
    // Mix 0 gives gains 1 and 0, the input alone; mix 1 gives the two levels as set. Preset 0 at
    // mix 0.5 gives 0.9 dry and 0.3 wet.
    const float dryGain = (1.0f - mix) + mix * m_parameters.get(kDryLevel);
    const float wetGain = mix * m_parameters.get(kWetLevel);
    const double rateHz = m_parameters.get(kRate);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        double from[2], step[2];
        for (std::uint32_t c = 0; c < m_channels; ++c)
            from[c] = sweptDelayFrames(c);
        m_oscillator.advance(n, rateHz);
        // Dividing by the actual n lets a short last block end exactly on the new sweep position
        // too.
        for (std::uint32_t c = 0; c < m_channels; ++c)
            step[c] = (sweptDelayFrames(c) - from[c]) / n;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t i = done + k;
            float wet[2] = {0.0f, 0.0f};
            // Both channels are read before either is written, because the cross feedback below
            // needs the two delayed samples of the same frame.
            for (std::uint32_t c = 0; c < m_channels; ++c)
                wet[c] = m_lines[c].read(from[c] + step[c] * k);
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                const float loopInput = feedback * wet[c] + cross * wet[1 - c];
                m_loop[c] = DspMath::guardFeedback(loopInput + damping * (m_loop[c] - loopInput));
                // The input is copied before the output is stored, as both may be the same buffer.
                const float dry = in[c][i];
                m_lines[c].write(DspMath::guardFeedback(dry + m_loop[c]));
                out[c][i] = dryGain * dry + wetGain * wet[c];
            }
        }
        done += n;
    }
    return kKitProcessed;
}
