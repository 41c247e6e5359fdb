/*
 * Repeats the input through one delay line per channel and changes delay time by fading between
 * two read positions instead of moving one. At the start of each control block followDelayTime()
 * compares the wanted delays with the playing ones and may start a fade; process() advances it
 * frame by frame and then adopts the new delays. Both channels share one fade counter, and a fade
 * length of 0 means that none runs.
 */
#include "Classes/dsp/DelayKit.h"

#include "Classes/dsp/DspMath.h"
#include "Classes/dsp/KitBlock.h"

#include <algorithm>
#include <cmath>

namespace {
using Range = KitParameters<DelayKit::kParameterCount>::Range;
}  // namespace

DelayKit::DelayKit(std::uint32_t channels, float sampleRateHz, float maxDelaySeconds, float beatTempoBpm)
    : m_channels(std::clamp<std::uint32_t>(channels, 1, 2)),
      m_sampleRateHz(sampleRateHz > 0.0f ? sampleRateHz : 44100.0),
      m_beatTempoBpm(beatTempoBpm > 0.0f ? beatTempoBpm : 0.0),
      m_parameters({Range{0.0f, 0.1f}, Range{0.0f, 1.0f}, Range{0.001f, std::max(maxDelaySeconds, 0.01f)},
                    Range{0.0f, 0.9999f}, Range{0.0f, 1.0f}, Range{0.0f, 1.0f}, Range{0.0f, 0.9999f},
                    Range{0.0f, 0.9999f}, Range{0.0f, 1.0f}},
                   {0.0f, 0.0f, 0.25f, 0.0f, 0.707107f, 0.707107f, 0.5f, 0.0f, 1.0f}) {
    const double seconds = std::max(maxDelaySeconds, 0.01f);
    // The lines must be prepared before the delays are worked out: targetDelayFrames() clamps to
    // the line's length, which is a single frame until then.
    for (DelayLine& line : m_lines)
        line.prepare(static_cast<std::uint32_t>(std::ceil(seconds * m_sampleRateHz)));
    for (std::uint32_t c = 0; c < 2; ++c)
        m_delayFrames[c] = m_nextDelayFrames[c] = targetDelayFrames(c);
}

double DelayKit::maxDelaySeconds() const noexcept {
    // Can be up to one frame longer than the time asked for, as the constructor rounds the length
    // up.
    return m_lines[0].maxDelayFrames() / m_sampleRateHz;
}

QB_REALTIME double DelayKit::delayFrames(std::uint32_t channel) const noexcept {
    const std::uint32_t c = std::min<std::uint32_t>(channel, 1);
    return m_fadeFrames > 0 ? m_nextDelayFrames[c] : m_delayFrames[c];
}

QB_REALTIME double DelayKit::targetDelayFrames(std::uint32_t channel) const noexcept {
    // Half a beat at 120 BPM is 0.25 s, or 11025 frames at 44100 Hz; a right offset of 0.5 makes
    // the right channel 16537.5. Fractions are kept, since the line interpolates. The clamp comes
    // last because tempo and offset can both push the time past the line's end.
    double seconds = m_parameters.get(kDelayTime);
    if (m_beatTempoBpm > 0.0)
        seconds *= 60.0 / m_beatTempoBpm;
    if (channel == 1)
        seconds *= 1.0 + m_parameters.get(kRightOffset);
    return std::clamp(seconds * m_sampleRateHz, 1.0, m_lines[channel].maxDelayFrames());
}

QB_REALTIME void DelayKit::reset() noexcept {
    for (DelayLine& line : m_lines)
        line.reset();
    // The low-pass state is cleared with the lines, or the old repeats would leak into the first
    // new samples.
    m_loop[0] = m_loop[1] = 0.0f;
    m_fadeFrames = m_fadePosition = 0;
    for (std::uint32_t c = 0; c < 2; ++c)
        m_delayFrames[c] = m_nextDelayFrames[c] = targetDelayFrames(c);
}

QB_REALTIME void DelayKit::followDelayTime() noexcept {
    if (m_fadeFrames > 0)
        return;  // the running fade ends first; the new time follows then
    const double left = targetDelayFrames(0);
    const double right = targetDelayFrames(1);
    // Exact comparison works because both sides come from the same calculation, so unchanged
    // settings give identical values.
    if (left == m_delayFrames[0] && right == m_delayFrames[1])
        return;
    m_nextDelayFrames[0] = left;
    m_nextDelayFrames[1] = right;
    const double fadeSeconds = std::max<double>(m_parameters.get(kGlideSeconds), kMinCrossfadeSeconds);
    // A glide of 0 still fades for 441 frames at 44100 Hz. The minimum of 1 keeps a running fade
    // distinct from the 0 that means none.
    m_fadeFrames = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(fadeSeconds * m_sampleRateHz));
    m_fadePosition = 0;
}

QB_REALTIME int DelayKit::process(const float* const* in, float* const* out, std::uint32_t frames) noexcept {
    if (!KitBlock::hasChannels(in, out, m_channels))
        return kKitMissingChannel;
    if (m_bypass) {
        KitBlock::passThrough(in, out, m_channels, frames);
        return kKitProcessed;
    }
    float feedback = m_parameters.get(kFeedback);
    float cross = m_channels == 2 ? m_parameters.get(kCrossFeedback) : 0.0f;
    KitBlock::limitLoopGain(feedback, cross, kMaxLoopGain);
    const float damping = m_parameters.get(kDamping);
    const float mix = m_parameters.get(kMix);
    // The levels and the mix scale only what is heard. The loop takes the unscaled echo, so they
    // do not change how fast the repeats die away.
    const float levels[2] = {mix * m_parameters.get(kLeftLevel), mix * m_parameters.get(kRightLevel)};
    for (std::uint32_t done = 0; done < frames;) {
        followDelayTime();
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        for (std::uint32_t i = done; i < done + n; ++i) {
            float echo[2] = {0.0f, 0.0f};
            const float toNew =
                m_fadeFrames > 0 ? static_cast<float>(m_fadePosition) / static_cast<float>(m_fadeFrames) : 0.0f;
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                // Both channels are read before any write, because each loop input also uses the
                // other channel's echo.
                echo[c] = m_lines[c].read(m_delayFrames[c]);
                if (m_fadeFrames > 0)
                    echo[c] += toNew * (m_lines[c].read(m_nextDelayFrames[c]) - echo[c]);
            }
            // Counted once per frame, after both channels have used the same weight. The weight
            // starts at 0 and ends at 440/441 in a fade of 441 frames; the next frame then reads
            // the new delay alone, even in the middle of a control block.
            if (m_fadeFrames > 0 && ++m_fadePosition >= m_fadeFrames) {
                m_delayFrames[0] = m_nextDelayFrames[0];
                m_delayFrames[1] = m_nextDelayFrames[1];
                m_fadeFrames = m_fadePosition = 0;
            }
            for (std::uint32_t c = 0; c < m_channels; ++c) {
                const float loopInput = feedback * echo[c] + cross * echo[1 - c];
                // A one-pole low-pass: damping 0 passes the loop input unchanged, and higher
                // values hold more of the previous output.
                m_loop[c] = DspMath::guardFeedback(loopInput + damping * (m_loop[c] - loopInput));
                const float dry = in[c][i];
                m_lines[c].write(DspMath::guardFeedback(dry + m_loop[c]));
                out[c][i] = dry + levels[c] * echo[c];
            }
        }
        done += n;
    }
    return kKitProcessed;
}
