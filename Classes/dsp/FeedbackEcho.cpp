/*
 * Adds a decaying echo to a stereo pair in place. The setters store limited targets; process()
 * picks them up once per call, starts a cross-fade if the delay has changed, and hands control
 * blocks of at most 32 frames to processControlBlock(), which ramps gain, feedback and mix.
 * prepare() must come first, as it sizes the lines and sets the sample rate that turns
 * milliseconds into frames.
 */
#include "Classes/dsp/FeedbackEcho.h"

#include "Classes/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

// The initial delay is limited by m_maxDelayMs, so the class must declare that member before
// m_delayMs.
FeedbackEcho::FeedbackEcho(float maxDelayMs) noexcept
    : m_maxDelayMs(std::max(maxDelayMs, 1.0f)),
      m_delayMs(std::min(250.0f, m_maxDelayMs)),
      m_gain(1.0f),
      m_feedback(0.5f),
      m_mix(1.0f) {}

void FeedbackEcho::prepare(double sampleRateHz) {
    m_sampleRateHz = sampleRateHz;
    const auto maxFrames = static_cast<std::uint32_t>(std::ceil(m_maxDelayMs * 0.001 * sampleRateHz));
    for (DelayLine& line : m_lines)
        line.prepare(maxFrames);
    const auto glideFrames = static_cast<std::uint32_t>(kGlideSeconds * sampleRateHz);
    m_gain.setRampFrames(glideFrames);
    m_feedback.setRampFrames(glideFrames);
    m_mix.setRampFrames(glideFrames);
    // Comes last because it works out the current delay from the new sample rate and line length.
    reset();
}

float FeedbackEcho::clampedGain(float gainDb) noexcept {
    return DspMath::decibelsToGain(DspMath::clamp(gainDb, kMinGainDb, kMaxGainDb));
}

QB_REALTIME void FeedbackEcho::setDelayMs(float delayMs) noexcept {
    // A NaN or infinite value is ignored and the previous delay stays. 0 is accepted here;
    // latchedDelayFrames() raises it to one frame.
    if (std::isfinite(delayMs))
        m_delayMs.store(DspMath::clamp(delayMs, 0.0f, m_maxDelayMs), std::memory_order_release);
}

void FeedbackEcho::setSmoothMs(float smoothMs) noexcept {
    if (std::isfinite(smoothMs))
        m_smoothMs.store(DspMath::clamp(smoothMs, 0.0f, kMaxSmoothMs), std::memory_order_release);
}

void FeedbackEcho::setFeedbackPercent(float percent) noexcept {
    // The percentage becomes a fraction before the cap, so 50 asks for a loop gain of 0.5 and a
    // value near 100 stops at kMaxEffectiveFeedback.
    m_feedback.setTarget(std::min(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f, kMaxEffectiveFeedback));
}

void FeedbackEcho::setMixPercent(float percent) noexcept {
    m_mix.setTarget(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f);
}

QB_REALTIME double FeedbackEcho::latchedDelayFrames() const noexcept {
    // 250 ms at 48000 Hz is 12000 frames. The first line's limit serves both, as prepare() gives
    // them the same length.
    const double frames = static_cast<double>(m_delayMs.load(std::memory_order_acquire)) * 0.001 * m_sampleRateHz;
    return std::clamp(frames, 1.0, m_lines[0].maxDelayFrames());
}

QB_REALTIME void FeedbackEcho::reset() noexcept {
    for (DelayLine& line : m_lines)
        line.reset();
    // Settings jump to their targets and the latest delay is taken at once, so no ramp or fade
    // from older values is heard after a reset.
    m_gain.snapToTarget();
    m_feedback.snapToTarget();
    m_mix.snapToTarget();
    m_delayFrames = m_nextDelayFrames = latchedDelayFrames();
    m_fadeFrames = m_fadePosition = 0;
}

QB_REALTIME void FeedbackEcho::process(float* left, float* right, std::uint32_t frames) noexcept {
    m_gain.latchTarget();
    m_feedback.latchTarget();
    m_mix.latchTarget();
    const double delayFrames = latchedDelayFrames();
    // Checked once per call, not per control block, so one fade target holds for the whole call.
    if (m_fadeFrames == 0 && delayFrames != m_delayFrames) {
        // A change arriving while a fade runs waits for the next block after it.
        const double fadeSeconds =
            std::max(kMinCrossfadeSeconds, 0.001 * m_smoothMs.load(std::memory_order_acquire));
        m_nextDelayFrames = delayFrames;
        m_fadeFrames = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(fadeSeconds * m_sampleRateHz));
        m_fadePosition = 0;
    }
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        processControlBlock(left + done, right + done, n);
        done += n;
    }
}

QB_REALTIME void FeedbackEcho::processControlBlock(float* left, float* right, std::uint32_t frames) noexcept {
    const auto [gain0, gainStep] = m_gain.advanceRamp(frames);
    const auto [feedback0, feedbackStep] = m_feedback.advanceRamp(frames);
    const auto [mix0, mixStep] = m_mix.advanceRamp(frames);
    // The channels run one after the other, so each must start from the same fade position and
    // ramp values to stay in step.
    const std::uint32_t fadeStart = m_fadePosition;

    float* channels[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        DelayLine& line = m_lines[c];
        float* samples = channels[c];
        std::uint32_t fadePosition = fadeStart;
        for (std::uint32_t i = 0; i < frames; ++i) {
            // Counting from 1 puts the last frame of the block exactly at the end of each ramp.
            const auto step = static_cast<float>(i + 1);
            float echo = line.read(m_delayFrames);
            if (m_fadeFrames != 0) {
                const float fresh = line.read(m_nextDelayFrames);
                // Advanced before use, so the fade ends at full weight, and held there for the
                // rest of the block. A fade of 40 frames uses 32 in one full block and 8 in the
                // next, whose other 24 frames hear only the new delay.
                fadePosition = std::min(fadePosition + 1, m_fadeFrames);
                echo += static_cast<float>(fadePosition) / static_cast<float>(m_fadeFrames) * (fresh - echo);
            }
            const float x = samples[i];
            // The line gets the input plus the fed-back echo, without gain or mix, so those two
            // never change how the repeats decay.
            line.write(DspMath::guardFeedback(x + (feedback0 + feedbackStep * step) * echo));
            samples[i] = (gain0 + gainStep * step) * (x + (mix0 + mixStep * step) * echo);
        }
        m_fadePosition = fadePosition;
    }
    // The swap waits until both channels are done; any earlier and the second would run this block
    // without the fade.
    if (m_fadeFrames != 0 && m_fadePosition >= m_fadeFrames) {
        m_delayFrames = m_nextDelayFrames;
        m_fadeFrames = m_fadePosition = 0;
    }
}
