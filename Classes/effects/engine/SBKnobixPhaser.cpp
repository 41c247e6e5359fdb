/*
 * A stereo phaser: each channel runs through a chain of first-order allpass stages whose output is
 * fed back and mixed with the input. Parameter 0 sets target coefficients, controlTick() turns the
 * distance to them into per-frame steps, and process() applies these steps while it filters in
 * place. start() has to run before the first process() of a new sound, as it clears the filter
 * memory and jumps to the targets instead of gliding.
 */
#include "Classes/effects/engine/SBKnobixPhaser.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kPhaserPi = 3.1415927f;
constexpr float kPhaserDenormalGuard = 1e-10f;

// A parabolic sine of an angle in -pi..pi, refined once.
float phaserSine(float angle) noexcept
{
    // Holds only within -pi..pi. At pi/6 the parabola gives about 0.556, and the refinement brings
    // it to 0.500.
    float s = 1.2732395f * angle - 0.4052847f * angle * std::fabs(angle);
    return 0.225f * (s * std::fabs(s) - s) + s;
}

}  // namespace

SBKnobixPhaser::SBKnobixPhaser(SBSystemInfo& timing) : SBEffect(kTypeId, 5, timing), m_feedback(timing)
{
    setDisplayName("Phaser");
    constexpr const char* kNames[4] = {"Phase", "Feedback", "Depth", "Width"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    // Sets m_lowest and m_highest, which the first setParameter() below needs for its targets.
    tempoChanged();
    constexpr float kInitial[5] = {0.2f, 0.7f, 0.7f, 0.7f, 0.7f};
    for (std::uint32_t i = 0; i < 5; ++i) setParameter(i, kInitial[i]);
    // "Width" takes effect once the knob engine sends it again.
    m_widthOffset = 0.0f;
    m_stages = 3;
    m_polarity = 0;
    reset();
    listenForTempo(timing);
}

QB_REALTIME void SBKnobixPhaser::tempoChanged()
{
    m_lowest = 880.0f / m_timing.sampleRate();
    m_highest = 3200.0f / m_timing.sampleRate();
}

float SBKnobixPhaser::coefficientOf(float sine) const noexcept
{
    // Sine -1 gives m_lowest and +1 gives m_highest, so the coefficient falls as the sine rises:
    // at 44100 Hz from about 0.961 to 0.865.
    const float w = m_lowest + (m_highest - m_lowest) * (sine + 1.0f) * 0.5f;
    return (1.0f - w) / (1.0f + w);
}

void SBKnobixPhaser::computeTargets() noexcept
{
    const float p = m_values[0];
    const float o = m_widthOffset * kPhaserPi;
    const float a = p * 6.2831855f - kPhaserPi;
    float b = a + o;
    // Takes off a full turn (3 pi instead of pi) to stay within phaserSine()'s range: p = 0.9 with
    // offset 0.35 gives 1.15 pi, which becomes -0.85 pi.
    if (b >= kPhaserPi) b = p * 6.2831855f - 9.424778f + o;
    const float leftSine = phaserSine(a);
    const float rightSine = phaserSine(b);
    m_left.target.fill(coefficientOf(leftSine));
    m_right.target.fill(coefficientOf(rightSine));
}

QB_REALTIME void SBKnobixPhaser::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    switch (index) {
    case 0: computeTargets(); break;
    case 2: m_depth = value; break;
    case 3: m_widthOffset = value * 0.5f; break;
    default: break;
    }
}

void SBKnobixPhaser::setOption(std::uint32_t index, std::int32_t value)
{
    // Option value 2 means 5 stages, matching the order of the texts in optionText(); getOption()
    // takes the 3 off again.
    if (index == 0) m_stages = std::clamp(value, 0, kMaxStages - 3) + 3;
    else if (index == 1) m_polarity = value;
}

std::int32_t SBKnobixPhaser::getOption(std::uint32_t index) const
{
    return index == 0 ? m_stages - 3 : index == 1 ? m_polarity : 0;
}

void SBKnobixPhaser::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == 0) texts.insert(texts.end(), {"3 Stages", "4 Stages", "5 Stages", "6 Stages", "7 Stages", "8 Stages"});
    else if (index == 1) texts.insert(texts.end(), {"Normal", "Invert"});
}

void SBKnobixPhaser::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index <= 3) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value) * 100.0);
}

QB_REALTIME void SBKnobixPhaser::reset()
{
    for (Side* side : {&m_left, &m_right}) {
        side->state.fill(0.0f);
        side->feedback = 0.0f;
    }
}

QB_REALTIME void SBKnobixPhaser::controlTick()
{
    const float reciprocal = m_timing.controlPeriodReciprocal();
    for (Side* side : {&m_left, &m_right}) {
        for (std::int32_t j = 0; j < kMaxStages; ++j) {
            float step = (side->target[j] - side->current[j]) * reciprocal;
            // A negligible step ends the glide exactly on the target, so no rounding remainder is
            // left.
            if (step > -1e-10f && step < 1e-10f) {
                step = 0.0f;
                side->current[j] = side->target[j];
            }
            side->step[j] = step;
        }
    }
    // The factor 0.9 keeps the loop gain below 1 for settings up to 1, so the feedback dies away;
    // a setting of 0.7 gives 0.63.
    m_feedback.setTarget(static_cast<float>(0.9 * static_cast<double>(m_values[1])));
    m_feedback.controlTick();
}

QB_REALTIME std::int32_t SBKnobixPhaser::start()
{
    reset();
    for (Side* side : {&m_left, &m_right}) {
        side->current = side->target;
        side->step.fill(0.0f);
    }
    m_feedback.setTarget(static_cast<float>(0.9 * static_cast<double>(m_values[1])));
    m_feedback.jump();
    return 1;
}

float SBKnobixPhaser::runChain(Side& side, float input, float sign, float g) noexcept
{
    // Every coefficient moves, even beyond m_stages, so a stage added later by setOption() does
    // not begin with an outdated one.
    for (std::int32_t j = 0; j < kMaxStages; ++j) side.current[j] += side.step[j];
    // The feedback is the chain's output from the previous frame. The tiny offset keeps silence
    // from decaying into denormal numbers, which are slow to compute.
    float x = input + kPhaserDenormalGuard + sign * g * side.feedback;
    for (std::int32_t j = 0; j < m_stages; ++j) {
        const float c = side.current[j];
        // Uses the state before it is replaced. With c = 0.9, state 0 and x = 1, y is -0.9 and the
        // state becomes 0.19, which comes out on the next frame.
        const float y = side.state[j] - c * x;
        side.state[j] = c * y + x + kPhaserDenormalGuard;
        x = y;
    }
    side.feedback = x;
    return (input + kPhaserDenormalGuard) * 0.75f + m_depth * x;
}

QB_REALTIME void SBKnobixPhaser::process(float* left, float* right, std::uint32_t frames)
{
    const float sign = m_polarity == 0 ? 1.0f : -1.0f;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Advanced once per frame, outside runChain(), so both channels share the same gain.
        m_feedback.advance();
        const auto g = static_cast<float>(m_feedback.current);
        left[i] = runChain(m_left, left[i], sign, g);
        right[i] = runChain(m_right, right[i], sign, g);
    }
}
