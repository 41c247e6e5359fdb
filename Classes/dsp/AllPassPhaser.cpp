/*
 * Sweeps a chain of first-order all-passes with a low-frequency oscillator and mixes the result
 * with the input, for two channels at once. The setters store targets that process picks up at its
 * start; it then works in short control blocks. Within a block the coefficients and levels run in
 * straight lines between their values at its two ends, and sanitizeState cleans the channel state
 * afterwards. prepare must come before process, because the sample rate is a divisor throughout.
 */
#include "Classes/dsp/AllPassPhaser.h"

#include "Classes/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace {
// Corners are kept below this share of the sample rate, where tan() stays well-behaved.
constexpr double kMaxCornerFractionOfRate = 0.45;

// The left and the right channel's values in lanes 0 and 1 of one SSE register (lanes 2 and 3
// run along unused): both chains go through one instruction, each lane rounding as the scalar
// operation would.
using ChannelPair = float __attribute__((vector_size(16)));

// DspMath::guardFeedback lane by lane.
ChannelPair guardedFeedback(ChannelPair v) noexcept {
    const ChannelPair magnitude = v < 0.0f ? -v : v;
    const ChannelPair ceiling = v < 0.0f ? -DspMath::kFeedbackCeiling : DspMath::kFeedbackCeiling;
    const ChannelPair zero{};
    // NaN fails the `<=` in the return below and so takes this lane, where it becomes 0; infinity
    // takes it too and becomes the ceiling with its sign.
    const ChannelPair limited = v != v ? zero : ceiling;  // NaN becomes 0
    const ChannelPair flushed = magnitude < DspMath::kDenormalFloor ? zero : v;
    return magnitude <= DspMath::kFeedbackCeiling ? flushed : limited;
}
}  // namespace

AllPassPhaser::AllPassPhaser() noexcept
    : m_gain(1.0f), m_dry(1.0f), m_wet(1.0f), m_feedback(0.0f), m_depth(0.5f), m_phaseCycles(0.0f) {}

// Ends with reset so that playing starts at the set values instead of gliding up from earlier
// ones.
void AllPassPhaser::prepare(double sampleRateHz) noexcept {
    m_sampleRateHz = sampleRateHz;
    m_oscillator.prepare(sampleRateHz);
    const auto glideFrames = static_cast<std::uint32_t>(kGlideSeconds * sampleRateHz);
    for (SmoothedParameter* p : {&m_gain, &m_dry, &m_wet, &m_feedback, &m_depth, &m_phaseCycles})
        p->setRampFrames(glideFrames);
    reset();
}

void AllPassPhaser::setGainDb(float gainDb) noexcept {
    m_gain.setTarget(DspMath::decibelsToGain(DspMath::clamp(gainDb, kMinGainDb, kMaxGainDb)));
}

void AllPassPhaser::setDryPercent(float percent) noexcept {
    m_dry.setTarget(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f);
}

// Negative values invert the chain's output in the mix, which moves the notches to where the peaks
// were.
void AllPassPhaser::setWetPercent(float percent) noexcept {
    m_wet.setTarget(DspMath::clamp(percent, -100.0f, 100.0f) * 0.01f);
}

// All-passes leave the level of every frequency alone, so the loop's gain is the feedback value
// itself and this clamp is what bounds it.
void AllPassPhaser::setFeedbackPercent(float percent) noexcept {
    m_feedback.setTarget(DspMath::clamp(percent * 0.01f, -kMaxEffectiveFeedback, kMaxEffectiveFeedback));
}

void AllPassPhaser::setStages(int stages) noexcept {
    m_stages.store(std::clamp(stages, 0, kMaxStages), std::memory_order_release);
}

QB_REALTIME void AllPassPhaser::setDepthPercent(float percent) noexcept {
    m_depth.setTarget(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f);
}

QB_REALTIME void AllPassPhaser::setRateHz(float rateHz) noexcept {
    // A rate that is not finite is dropped and the last one stays; it would otherwise spoil the
    // oscillator's phase for good.
    if (std::isfinite(rateHz))
        m_rateHz.store(DspMath::clamp(rateHz, 0.0f, kMaxRateHz), std::memory_order_release);
}

void AllPassPhaser::setPhasePercent(float percent) noexcept {
    m_phaseCycles.setTarget(DspMath::clamp(percent, 0.0f, 100.0f) * 0.01f);
}

QB_REALTIME void AllPassPhaser::reset() noexcept {
    m_state[0] = {};
    m_state[1] = {};
    m_oscillator.reset();
    // Brought level with the requested count, so the next process call has no switched stages to
    // clear.
    m_activeStages = m_stages.load(std::memory_order_acquire);
    for (SmoothedParameter* p : {&m_gain, &m_dry, &m_wet, &m_feedback, &m_depth, &m_phaseCycles})
        p->snapToTarget();
}

QB_REALTIME float AllPassPhaser::allPassCoefficient(double phaseCycles, double depth, Shape shape) const noexcept {
    const double sweep = 0.5 * (LowFrequencyOscillator::valueAt(phaseCycles, shape) + 1.0);  // 0..1
    // The corner rises in octaves, so equal sweep steps sound equally large; at depth 0 it rests
    // at the lowest corner. The cap keeps it below half the sample rate, where tan() has its pole:
    // at 48000 Hz it is 21600 Hz.
    const double corner = std::min(kLowestCornerHz * std::exp2(kSweepOctaves * depth * sweep),
                                   kMaxCornerFractionOfRate * m_sampleRateHz);
    const double t = std::tan(DspMath::kPi * corner / m_sampleRateHz);
    // Since t is positive, the result lies between -1 and 1, which a stable all-pass needs. At the
    // cap t is about 6.31 and the coefficient about 0.73.
    return static_cast<float>((t - 1.0) / (t + 1.0));
}

QB_REALTIME void AllPassPhaser::process(float* left, float* right, std::uint32_t frames) noexcept {
    for (SmoothedParameter* p : {&m_gain, &m_dry, &m_wet, &m_feedback, &m_depth, &m_phaseCycles})
        p->latchTarget();
    const int stages = m_stages.load(std::memory_order_acquire);
    // Clears just the stages between the old and the new count: going from 8 to 4 or from 4 to 8
    // clears stages 4 to 7, and an unchanged count clears none.
    for (int c = 0; c < 2; ++c)  // stages switched off start from silence when they come back
        std::fill(m_state[c].stages.begin() + std::min(stages, m_activeStages),
                  m_state[c].stages.begin() + std::max(stages, m_activeStages), 0.0f);
    m_activeStages = stages;
    const double rateHz = m_rateHz.load(std::memory_order_acquire);
    const Shape shape = m_shape.load(std::memory_order_acquire);
    // With zero frames the loop does not run, so processControlBlock can divide by its frame
    // count.
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        processControlBlock(left + done, right + done, n, rateHz, shape);
        // Run after each block, so a broken value in the state does not outlast the block it arose
        // in.
        sanitizeState();
        done += n;
    }
}

QB_REALTIME void AllPassPhaser::processControlBlock(float* left, float* right, std::uint32_t frames, double rateHz,
                                        Shape shape) noexcept {
    const auto perFrame = 1.0f / static_cast<float>(frames);
    const auto [gain0, gainStep] = m_gain.advanceRamp(frames);
    const auto [dry0, dryStep] = m_dry.advanceRamp(frames);
    const auto [wet0, wetStep] = m_wet.advanceRamp(frames);
    const auto [feedback0, feedbackStep] = m_feedback.advanceRamp(frames);
    // The value must be read before advance, which moves the parameter on; the pair gives the
    // depth at the block's start and end. The phase lead below follows the same order.
    const double depth0 = m_depth.value();
    const double depth1 = m_depth.advance(frames);
    const double lead0 = m_phaseCycles.value();
    const double lead1 = m_phaseCycles.advance(frames);
    const double phase0 = m_oscillator.phaseCycles();
    // The end phase is worked out from the start phase, not read back: 48 frames at 1 Hz and 48000
    // Hz add 0.001 cycle.
    const double phase1 = phase0 + rateHz * static_cast<double>(frames) / m_sampleRateHz;
    m_oscillator.advance(frames, rateHz);

    // Both channels run in one pass, in two lanes; the stages' state in locals for the block.
    const float coefficientL0 = allPassCoefficient(phase0, depth0, shape);
    const float coefficientL1 = allPassCoefficient(phase1, depth1, shape);
    // The right channel reads the same oscillator ahead by the phase setting; at 0 both channels
    // sweep together.
    const float coefficientR0 = allPassCoefficient(phase0 + lead0, depth0, shape);
    const float coefficientR1 = allPassCoefficient(phase1 + lead1, depth1, shape);
    const ChannelPair coefficient0{coefficientL0, coefficientR0, 0.0f, 0.0f};
    const ChannelPair coefficientStep{(coefficientL1 - coefficientL0) * perFrame,
                                      (coefficientR1 - coefficientR0) * perFrame, 0.0f, 0.0f};
    const int activeStages = m_activeStages;
    float* const stagesL = m_state[0].stages.data();
    float* const stagesR = m_state[1].stages.data();
    ChannelPair z[kMaxStages];
    for (int s = 0; s < activeStages; ++s) z[s] = ChannelPair{stagesL[s], stagesR[s], 0.0f, 0.0f};
    ChannelPair chainOutput{m_state[0].feedback, m_state[1].feedback, 0.0f, 0.0f};
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Counting from 1 makes the last frame land on the block's end values, where the next
        // block starts.
        const auto step = static_cast<float>(i + 1);
        const ChannelPair a = coefficient0 + coefficientStep * step;
        const float feedback = feedback0 + feedbackStep * step;
        const ChannelPair x{left[i], right[i], 0.0f, 0.0f};
        // The feedback is the chain's output of the previous frame, carried across blocks in
        // m_state. It is limited here, before it can enter the stages.
        ChannelPair v = guardedFeedback(x + feedback * chainOutput);
        // First-order all-passes, transposed: y = a·v + z, z' = v − a·y. Two stages at a time
        // take their second output as a²·v + (a·z1 + z2), the same sum grouped otherwise: the
        // feedback makes every frame wait for the chain's end, and this halves its length.
        const ChannelPair aa = a * a;
        int s = 0;
        for (; s + 1 < activeStages; s += 2) {
            const ChannelPair y1 = a * v + z[s];
            // Needs the old z[s], so both outputs are computed before either state is overwritten.
            const ChannelPair y2 = aa * v + (a * z[s] + z[s + 1]);
            z[s] = v - a * y1;
            z[s + 1] = y1 - a * y2;
            v = y2;
        }
        // An odd count leaves one stage over for the pairs; with no stages at all, v passes
        // through unchanged.
        if (s < activeStages) {
            const ChannelPair y = a * v + z[s];
            z[s] = v - a * y;
            v = y;
        }
        // Taken before the wet level and the gain, so neither of them alters the feedback loop.
        chainOutput = v;
        const float gain = gain0 + gainStep * step;
        const float dry = dry0 + dryStep * step;
        const float wet = wet0 + wetStep * step;
        const ChannelPair out = gain * (dry * x + wet * v);
        left[i] = out[0];
        right[i] = out[1];
    }
    for (int s = 0; s < activeStages; ++s) {
        stagesL[s] = z[s][0];
        stagesR[s] = z[s][1];
    }
    const float feedbackL = chainOutput[0], feedbackR = chainOutput[1];
    m_state[0].feedback = feedbackL;
    m_state[1].feedback = feedbackR;
}

QB_REALTIME void AllPassPhaser::sanitizeState() noexcept {
    for (ChannelState& state : m_state) {
        bool finite = std::isfinite(state.feedback);
        // Stages beyond the active ones were cleared in process and need no check.
        for (int s = 0; s < m_activeStages; ++s) {
            finite = finite && std::isfinite(state.stages[s]);
            state.stages[s] = DspMath::flushDenormal(state.stages[s]);
        }
        // One broken value feeds the following stages and the feedback, so the whole channel
        // starts again from silence; the other channel keeps its state.
        if (!finite)
            state = {};
        else
            state.feedback = DspMath::flushDenormal(state.feedback);
    }
}
