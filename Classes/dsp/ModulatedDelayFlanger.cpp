/*
 * Sweeps the read position of two delay lines with one shared oscillator. Setters clamp their
 * values and hand them over as targets or atomics, which process() picks up at the start of a
 * call. It then splits the call into control blocks, working out the delay at both ends of each
 * and interpolating frame by frame between them. prepare() has to run before processing, since it
 * sizes the lines and converts the delay to frames.
 */
#include "Classes/dsp/ModulatedDelayFlanger.h"

#include "Classes/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

ModulatedDelayFlanger::ModulatedDelayFlanger() noexcept
    : m_gain(1.0f),
      m_dry(1.0f),
      m_feedforward(1.0f),
      m_feedback(0.0f),
      m_delayFrames(static_cast<float>(0.0025 * 44100.0)),
      m_depth(0.5f),
      m_phaseCycles(0.0f) {}

void ModulatedDelayFlanger::prepare(double sampleRateHz) {
    // Stored first because setDelayMs() below converts with it.
    m_sampleRateHz = sampleRateHz;
    // The sweep reaches twice the longest base delay at full depth.
    const auto maxFrames = static_cast<std::uint32_t>(std::ceil(2.0 * kMaxDelayMs * 0.001 * sampleRateHz)) + 1;
    for (DelayLine& line : m_lines)
        line.prepare(maxFrames);
    m_oscillator.prepare(sampleRateHz);
    const auto glideFrames = static_cast<std::uint32_t>(kGlideSeconds * sampleRateHz);
    for (SmoothedParameter* p : {&m_gain, &m_dry, &m_feedforward, &m_feedback, &m_delayFrames, &m_depth, &m_phaseCycles})
        p->setRampFrames(glideFrames);
    // The frame count depends on the rate: 2.5 ms is 110.25 frames at 44100 Hz but 120 at 48000
    // Hz. Done before reset(), which then jumps to the new value instead of gliding from the old
    // one.
    setDelayMs(m_delayMs.load(std::memory_order_acquire));
    reset();
}

void ModulatedDelayFlanger::setGainDb(float gainDb) noexcept {
    m_gain.setTarget(DspMath::decibelsToGain(DspMath::clamp(gainDb, kMinGainDb, kMaxGainDb)));
}

void ModulatedDelayFlanger::setDryPercent(float percent) noexcept {
    m_dry.setTarget(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f);
}

void ModulatedDelayFlanger::setFeedforwardPercent(float percent) noexcept {
    m_feedforward.setTarget(DspMath::clamp(percent, -100.0f, 100.0f) * 0.01f);
}

QB_REALTIME void ModulatedDelayFlanger::setFeedbackPercent(float percent) noexcept {
    // Scaled first, then clamped once, so 100 % becomes 0.97 and -100 % becomes -0.97.
    m_feedback.setTarget(DspMath::clamp(percent * 0.01f, -kMaxEffectiveFeedback, kMaxEffectiveFeedback));
}

QB_REALTIME void ModulatedDelayFlanger::setDelayMs(float delayMs) noexcept {
    // NaN and infinity leave the earlier delay in place; a bad value stored here would come back
    // at the next prepare().
    if (!std::isfinite(delayMs))
        return;
    const float clamped = DspMath::clamp(delayMs, 0.0f, kMaxDelayMs);
    m_delayMs.store(clamped, std::memory_order_release);
    m_delayFrames.setTarget(static_cast<float>(clamped * 0.001 * m_sampleRateHz));
}

void ModulatedDelayFlanger::setDepthPercent(float percent) noexcept {
    m_depth.setTarget(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f);
}

QB_REALTIME void ModulatedDelayFlanger::setRateHz(float rateHz) noexcept {
    if (std::isfinite(rateHz))
        m_rateHz.store(DspMath::clamp(rateHz, 0.0f, kMaxRateHz), std::memory_order_release);
}

void ModulatedDelayFlanger::setPhasePercent(float percent) noexcept {
    // The percentage becomes cycles: 25 % is a lead of 0.25, a quarter cycle.
    m_phaseCycles.setTarget(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f);
}

QB_REALTIME void ModulatedDelayFlanger::reset() noexcept {
    for (DelayLine& line : m_lines)
        line.reset();
    m_oscillator.reset();
    for (SmoothedParameter* p : {&m_gain, &m_dry, &m_feedforward, &m_feedback, &m_delayFrames, &m_depth, &m_phaseCycles})
        p->snapToTarget();
}

QB_REALTIME void ModulatedDelayFlanger::process(float* left, float* right, std::uint32_t frames) noexcept {
    for (SmoothedParameter* p : {&m_gain, &m_dry, &m_feedforward, &m_feedback, &m_delayFrames, &m_depth, &m_phaseCycles})
        p->latchTarget();
    // Loaded once, so a setter running meanwhile cannot change the waveform or rate between the
    // control blocks of one call.
    const double rateHz = m_rateHz.load(std::memory_order_acquire);
    const Shape shape = m_shape.load(std::memory_order_acquire);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        processControlBlock(left + done, right + done, n, rateHz, shape);
        done += n;
    }
}

// Needs at least one frame, as the delay step divides by the count; the loop in process() never
// passes 0.
QB_REALTIME void ModulatedDelayFlanger::processControlBlock(float* left, float* right, std::uint32_t frames, double rateHz,
                                                Shape shape) noexcept {
    const auto [gain0, gainStep] = m_gain.advanceRamp(frames);
    const auto [dry0, dryStep] = m_dry.advanceRamp(frames);
    const auto [feedforward0, feedforwardStep] = m_feedforward.advanceRamp(frames);
    const auto [feedback0, feedbackStep] = m_feedback.advanceRamp(frames);
    // value() has to come before advance(), which moves the parameter on: the pair gives the
    // ramp's start and end for this block.
    const double base0 = m_delayFrames.value();
    const double base1 = m_delayFrames.advance(frames);
    const double depth0 = m_depth.value();
    const double depth1 = m_depth.advance(frames);
    const double lead0 = m_phaseCycles.value();
    const double lead1 = m_phaseCycles.advance(frames);
    const double phase0 = m_oscillator.phaseCycles();
    // Left unwrapped, since valueAt() takes any phase. The start phase is read before the
    // oscillator advances, so both ends belong to this block.
    const double phase1 = phase0 + rateHz * static_cast<double>(frames) / m_sampleRateHz;
    m_oscillator.advance(frames, rateHz);

    float* channels[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        // Only the right channel gets the lead; the left follows the oscillator itself.
        const double startLead = c == 0 ? 0.0 : lead0;
        const double endLead = c == 0 ? 0.0 : lead1;
        // A base of 100 frames at depth 0.5 swings between 50 and 150 frames; at full depth it
        // reaches 0 and 200, the double that prepare() allows for.
        const double delay0 = base0 * (1.0 + depth0 * LowFrequencyOscillator::valueAt(phase0 + startLead, shape));
        const double delay1 = base1 * (1.0 + depth1 * LowFrequencyOscillator::valueAt(phase1 + endLead, shape));
        const double delayStep = (delay1 - delay0) / static_cast<double>(frames);
        DelayLine& line = m_lines[c];
        float* samples = channels[c];
        for (std::uint32_t i = 0; i < frames; ++i) {
            // Counting from 1 makes the last frame land on the end values, from which the next
            // block starts, so no step is heard at the seam.
            const auto step = static_cast<float>(i + 1);
            // Read before this frame's write, so the line holds only earlier frames here.
            const float delayed = line.read(delay0 + delayStep * static_cast<double>(i + 1));
            const float x = samples[i];
            // The line takes the input before gain and dry level, so those two shape the output
            // without changing the feedback loop.
            line.write(DspMath::guardFeedback(x + (feedback0 + feedbackStep * step) * delayed));
            samples[i] = (gain0 + gainStep * step) *
                         ((dry0 + dryStep * step) * x + (feedforward0 + feedforwardStep * step) * delayed);
        }
    }
}
