/*
 * Turns stereo input into a modulated, filtered echo, replacing the input in place. The control
 * tick turns the knob values into delay targets and a gliding filter position, and the audio loop
 * then advances the delays frame by frame and reads the lines at those distances. The audio loop
 * writes filtered input plus scaled feedback back into the lines, so filtering happens before the
 * loop and not on each repeat. Tempo sets the ring length, which the read and write sides share,
 * and a start clears the lines and skips the glides.
 */
#include "Classes/effects/engine/SBFlangerT.h"

#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One row per value of option 3, pairing a resonance with the time the filter position takes to
// glide. The row number is the option value, so the order must match the texts in optionText, and
// kFlangerLastResonance must stay the index of the last row.
struct FlangerResonance {
    float resonance;
    float glideMilliseconds;
};
constexpr FlangerResonance kFlangerResonances[3] = {{0.02f, 3.0f}, {0.45f, 2.0f}, {0.83f, 1.0f}};
constexpr std::int32_t kFlangerLastResonance = 2;
constexpr double kFlangerPeakRate = 357.14285;  // a fall to 1 % in 2.8 ms
constexpr float kFlangerInputFadeStep = 1.0f / 256.0f;  // frames over which a start fades the input in
// Line values below this are silence: the feedback of a dying echo would otherwise sink into
// denormals once its input is exactly 0.
constexpr float kFlangerSilence = 1e-20f;

inline float silencedInLine(float v) noexcept { return std::fabs(v) < kFlangerSilence ? 0.0f : v; }

// A ring of `ringLength` frames read `delay` frames behind `write`, linearly interpolated.
inline float readRing(const float* samples, std::uint32_t ringLength, std::uint32_t write, float delay) noexcept
{
    const auto ring = static_cast<float>(ringLength);
    // With a ring of 1000, a write position of 10 and a delay of 20.5, this gives -10.5, which
    // wraps to 989.5. The result is then halfway between frames 989 and 990.
    float position = static_cast<float>(write) - delay;
    while (position < 0.0f) position += ring;
    while (position >= ring) position -= ring;
    auto i = static_cast<std::uint32_t>(position);
    if (i >= ringLength) i = 0;  // rounding at the very top of the ring
    const float t = position - static_cast<float>(i);
    const std::uint32_t next = i + 1 == ringLength ? 0 : i + 1;
    return samples[i] + t * (samples[next] - samples[i]);
}

}  // namespace

SBFlangerT::SBFlangerT(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing),
      m_lowPass(timing),
      m_highPass(timing),
      m_leftDelay(timing),
      m_rightDelay(timing)
{
    // The allocation must come before tempoChanged(), which limits the ring to this capacity less
    // one frame.
    const std::uint32_t capacity = sbFramesAtSlowestTempo(timing.sampleRate(), 4.0) + 1;
    m_leftLine.allocate(capacity);
    m_rightLine.allocate(capacity);
    setDisplayName("test");
    constexpr const char* kNames[4] = {"Delay Left", "Delay Right", "Feedback", "Filter"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    reset();
    tempoChanged();
    constexpr float kInitial[4] = {0.0f, 0.01f, 0.58f, 0.5f};
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, kInitial[i]);
    listenForTempo(timing);
    m_leftPeak.setRate(kFlangerPeakRate, timing.sampleRate());
    m_rightPeak.setRate(kFlangerPeakRate, timing.sampleRate());
}

// Flanger mode squares x for finer control of short delays and spans 1 to 20 ms; chorus spans 20
// to 49 ms linearly; a note period covers notes 60 to 120. The result is cut to whole frames: at
// 44100 Hz, flanger with x = 0.5 gives 5.75 ms, or 253.575 frames, returned as 253.
float SBFlangerT::delayFrames(std::int32_t mode, float x) const noexcept
{
    const float rate = m_timing.sampleRate();
    const float ms = rate * 0.001f;
    float frames = 0.0f;
    switch (mode) {
    case flanger: frames = x * x * ms * 19.0f + ms; break;
    case chorus: frames = rate * 0.02f + x * ms * 29.0f; break;
    case notePeriod: frames = rate / m_timing.noteFrequencyAt(60.0f * x + 60.0f); break;
    default: break;
    }
    return static_cast<float>(static_cast<std::uint32_t>(std::max(frames, 0.0f)));
}

void SBFlangerT::setOption(std::uint32_t index, std::int32_t value)
{
    // A preset can carry any value; the resonance keeps to its three rows.
    if (index == 3) m_options[3] = std::clamp(value, 0, kFlangerLastResonance);
    else if (index < m_options.size()) m_options[index] = value;
}

std::int32_t SBFlangerT::getOption(std::uint32_t index) const
{
    return index < m_options.size() ? m_options[index] : 0;
}

// Appends to texts without clearing it. Options 0 and 1 list two modes, although setOption also
// stores the value 2, which delayFrames treats as a note period.
void SBFlangerT::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0:
    case 1: texts.insert(texts.end(), {"Flanger", "Chorus"}); break;
    case 2: texts.insert(texts.end(), {"Normal", "Inverse"}); break;
    case 3: texts.insert(texts.end(), {"Low Q", "Mid Q", "High Q"}); break;
    default: break;
    }
}

void SBFlangerT::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    const auto v = static_cast<double>(value);
    switch (index) {
    case 0:
    case 1: {
        const std::int32_t mode = m_options[index];
        if (mode < flanger || mode > notePeriod) {
            std::snprintf(buffer, size, ".");
        } else if (mode == notePeriod) {
            if (value > 0.99f) std::snprintf(buffer, size, "Off");
            else std::snprintf(buffer, size, "%3.2f %%", v * 100.0);
        } else {
            // Shows the delay after its cut to whole frames, so a computed 5.75 ms at 44100 Hz
            // reads 5.74 ms.
            std::snprintf(buffer, size, "%3.2f ms",
                          static_cast<double>(delayFrames(mode, value) / m_timing.sampleRate() * 1000.0f));
        }
        break;
    }
    case 2: std::snprintf(buffer, size, "%3.2f", v * 100.0); break;
    case 3: std::snprintf(buffer, size, "%3.2f", v * 200.0 - 100.0); break;
    default: break;
    }
}

// The table index needs no check here because setOption clamps option 3.
float SBFlangerT::resonance() const noexcept
{
    return kFlangerResonances[m_options[3]].resonance;
}

// Moves only in the lower half of the filter value: 0.25 gives 0.25, and from 0.5 up it stays at
// 1.
float SBFlangerT::lowPassCutoff() const noexcept
{
    const float v = m_filterValue;
    return v >= 0.5f ? 1.0f : (2.0f * v) * (2.0f * v);
}

// Mirrors lowPassCutoff in the upper half: 0.75 gives 0.25. At 0.5 the low-pass is at 1 and the
// high-pass at 0, so only one cutoff moves at a time.
float SBFlangerT::highPassCutoff() const noexcept
{
    if (m_filterValue < 0.5f) return 0.0f;
    const double d = 2.0 * (static_cast<double>(m_filterValue) - 0.5);
    return static_cast<float>(d * d);
}

QB_REALTIME void SBFlangerT::tempoChanged()
{
    const auto wanted = static_cast<std::uint32_t>(m_timing.framesPerBeat() * 4.0f);
    // The lines hold four beats at the slowest tempo; the ring never outgrows them.
    m_ringLength = std::min(wanted, m_leftLine.capacity() - 1);
    // One frame more than the ring length, because process() also writes at index m_ringLength.
    m_leftLine.grow(m_ringLength + 1);
    m_rightLine.grow(m_ringLength + 1);
    // A faster tempo shortens the ring, so a write position beyond the new end is pulled back to
    // it.
    m_writePosition = std::min(m_writePosition, m_ringLength);
    m_glideTicks = m_timing.controlPeriodsPerMillisecond();
}

QB_REALTIME std::int32_t SBFlangerT::start()
{
    m_writePosition = 0;
    m_leftLine.clear();
    m_rightLine.clear();
    m_inputFade = 0.0f;  // the lines fill gently, so the first echo does not click in
    // Jumping puts both delays straight on their targets; otherwise the first frames would sweep
    // from wherever the last run left them.
    m_leftDelay.setTarget(delayFrames(m_options[0], m_values[0]));
    m_leftDelay.jump();
    m_rightDelay.setTarget(delayFrames(m_options[1], m_values[1]));
    m_rightDelay.jump();
    m_glide.jump(m_values[3]);
    m_filterValue = m_values[3];
    m_lowPass.setup(SBDirectFilter::Kind::LowPass, lowPassCutoff(), resonance());
    m_highPass.setup(SBDirectFilter::Kind::HighPass, highPassCutoff(), resonance());
    return 1;
}

QB_REALTIME void SBFlangerT::controlTick()
{
    // Targets are recomputed on each tick, so changes to a knob, a mode or the modulation reach
    // the delays without a separate notification.
    m_leftDelay.setTarget(delayFrames(m_options[0], m_values[0]));
    m_leftDelay.controlTick();
    m_rightDelay.setTarget(delayFrames(m_options[1], m_values[1]));
    m_rightDelay.controlTick();

    // Milliseconds times control periods per millisecond gives the glide length in ticks.
    // tempoChanged() caches that second factor.
    m_glide.tick(m_values[3], kFlangerResonances[m_options[3]].glideMilliseconds * m_glideTicks);
    m_filterValue = m_glide.current;
}

QB_REALTIME void SBFlangerT::process(float* left, float* right, std::uint32_t frames)
{
    m_lowPass.glideAndProcess(left, right, frames, SBDirectFilter::Kind::LowPass, lowPassCutoff(), resonance());
    m_highPass.glideAndProcess(left, right, frames, SBDirectFilter::Kind::HighPass, highPassCutoff(), resonance());

    // The factor 0.9 keeps the loop gain below 1 even with feedback at 1; the initial 0.58 gives
    // 0.522.
    const float g = (m_options[2] == 0 ? 0.9f : -0.9f) * m_values[2];  // any other value is "Inverse"
    float* const leftLine = m_leftLine.data();
    float* const rightLine = m_rightLine.data();
    // The frame loop's state in locals: the line and sample stores could alias the float members.
    const std::uint32_t ringLength = m_ringLength;
    std::uint32_t writePosition = m_writePosition;
    float inputFade = m_inputFade;
    double leftDelay = m_leftDelay.current, rightDelay = m_rightDelay.current;
    const double leftStep = m_leftDelay.step, rightStep = m_rightDelay.step;
    SBPeakFollower leftPeak = m_leftPeak, rightPeak = m_rightPeak;
    for (std::uint32_t i = 0; i < frames; ++i) {
        leftDelay += leftStep;
        rightDelay += rightStep;
        float yl = readRing(leftLine, ringLength, writePosition, static_cast<float>(leftDelay));
        float yr = readRing(rightLine, ringLength, writePosition, static_cast<float>(rightDelay));
        const double levelL = leftPeak.follow(yl);
        // Levels up to 0.2 pass unchanged, and the divisor starts at 1 there, so the gain has no
        // jump. A level of 1.0 divides by 1.8, leaving about 0.56. The reduced value feeds both
        // the line and the output.
        if (levelL + 0.8 > 1.0) yl = static_cast<float>(yl / (levelL + 0.8));
        const double levelR = rightPeak.follow(yr);
        if (levelR + 0.8 > 1.0) yr = static_cast<float>(yr / (levelR + 0.8));
        // Scales only the incoming signal, not the feedback, and reaches full level after 256
        // frames.
        if (inputFade < 1.0f) inputFade = std::min(inputFade + kFlangerInputFadeStep, 1.0f);
        // The input sample must be read here before the delayed sample overwrites it in the same
        // buffer below.
        leftLine[writePosition] = silencedInLine(inputFade * left[i] + g * yl);
        rightLine[writePosition] = silencedInLine(inputFade * right[i] + g * yr);
        writePosition = writePosition < ringLength ? writePosition + 1 : 0;
        left[i] = yl;
        right[i] = yr;
    }
    // The next block continues from these values; without the write-back, the delays, fade and
    // peak levels would fall back at each block boundary.
    m_writePosition = writePosition;
    m_inputFade = inputFade;
    m_leftDelay.current = leftDelay;
    m_rightDelay.current = rightDelay;
    m_leftPeak = leftPeak;
    m_rightPeak = rightPeak;
}
