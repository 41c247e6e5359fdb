/*
 * Records the input into two buffers while it plays windowed grains cut from them. Each process()
 * call stores the block first, then starts at most one grain when the countdown has run out,
 * replaces the block with the sum of the active grains and finally moves the play head. The write
 * position, the head and the countdown tie these steps together: grainStart() compares the first
 * two to choose a place, and startGrain() reloads the third. tempoChanged() sets the loop length
 * within the capacity allocated at construction, and restartCapture() begins a new take.
 */
#include "Classes/effects/engine/SBBeatStretcherKN.h"

#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kLoopBeats = 8.0;
constexpr float kLongestGrainAt44k = 5512.0f;  // 125 ms
constexpr std::int32_t kPingPong = 2;
constexpr const char* kHeadTexts[2] = {"Amount", "Position"};
constexpr const char* kWindowTexts[5] = {"Triangle", "Hann", "Sine", "Linear", "Tukey"};
constexpr const char* kDirectionTexts[3] = {"Forward", "Backward", "Ping Pong"};

}  // namespace

SBBeatStretcherKN::SBBeatStretcherKN(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("Stretcher");
    constexpr const char* kNames[4] = {"Amount", "Grainsize", "Distance", "Pitch"};
    constexpr float kDefaults[4] = {0.5f, 0.7f, 0.2f, 0.5f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, kDefaults[i]);
        setParameter(i, kDefaults[i]);
    }
    m_longestGrain = static_cast<std::uint32_t>(kLongestGrainAt44k * timing.sampleRateFactor());
    // Eight beats at the slowest tempo and the longest grain: no tempo needs more.
    const std::uint32_t capacity = sbFramesAtSlowestTempo(timing.sampleRate(), kLoopBeats) + m_longestGrain;
    // Must come before tempoChanged(), which limits the loop to the capacity it finds here.
    m_left.allocate(capacity);
    m_right.allocate(capacity);
    for (Grain& g : m_grains) {
        g.window.setLength(static_cast<std::int32_t>(m_longestGrain));
        g.window.setShape(static_cast<std::int32_t>(SBWindow::Shape::Sine));
    }
    tempoChanged();
    reset();
    // Joins the list last, when the buffers that bpmChanged() works on exist.
    listenForTempo(timing);
}

QB_REALTIME void SBBeatStretcherKN::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    const auto rate = static_cast<double>(m_timing.sampleRate());
    const auto v = static_cast<double>(value);
    switch (index) {
    case 0: m_amount = v; break;
    // 5 to 100 ms, below the 125 ms of the longest grain; at 44100 Hz the default 0.7 gives 3153
    // frames. Sounding grains keep the length they started with.
    case 1: m_grainSize = static_cast<std::uint32_t>(rate * 0.005 + v * rate * 0.095); break;
    case 2: m_grainDistance = rate * 0.01 + v * rate * 0.09; break;
    // Two straight lines that meet at 1: 0 gives half speed, 0.5 the recorded pitch, 0.75 gives
    // 1.5 and 1 double speed.
    case 3: m_pitch = static_cast<double>(value <= 0.5f ? value + 0.5f : 2.0f * value); break;
    default: break;
    }
}

void SBBeatStretcherKN::setOption(std::uint32_t index, std::int32_t value)
{
    switch (index) {
    case 0:
        m_headMode = value != 0 ? 1 : 0;
        // The parameter's name follows the head mode, since the same value is a slowdown in one
        // mode and a place in the other.
        setParameterNameAt(0, kHeadTexts[m_headMode]);
        break;
    case 1:
        m_windowOption = std::clamp(value, 0, SBWindow::kShapeCount - 1);
        // Reaches sounding grains too, not just the ones started later.
        for (Grain& g : m_grains) g.window.setShape(m_windowOption);
        break;
    case 2: m_direction = std::clamp(value, 0, kPingPong); break;
    default: break;
    }
}

std::int32_t SBBeatStretcherKN::getOption(std::uint32_t index) const
{
    switch (index) {
    case 0: return m_headMode;
    case 1: return m_windowOption;
    case 2: return m_direction;
    default: return 0;
    }
}

void SBBeatStretcherKN::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0: texts.insert(texts.end(), std::begin(kHeadTexts), std::end(kHeadTexts)); break;
    case 1: texts.insert(texts.end(), std::begin(kWindowTexts), std::end(kWindowTexts)); break;
    case 2: texts.insert(texts.end(), std::begin(kDirectionTexts), std::end(kDirectionTexts)); break;
    default: break;
    }
}

void SBBeatStretcherKN::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0: std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f)); break;
    case 1: std::snprintf(buffer, size, "%d ms", static_cast<int>(value * 95.0f + 5.0f)); break;
    case 2: std::snprintf(buffer, size, "%d ms", static_cast<int>(value * 90.0f + 10.0f)); break;
    case 3: std::snprintf(buffer, size, "%d", static_cast<int>(value * 24.0f - 12.0f)); break;
    default: break;
    }
}

QB_REALTIME void SBBeatStretcherKN::tempoChanged()
{
    const std::uint32_t grain = static_cast<std::uint32_t>(kLongestGrainAt44k * m_timing.sampleRateFactor());
    // What is left for the loop once one longest grain is set aside, or 0 when the buffer holds no
    // more than that grain.
    const std::uint32_t room = m_left.capacity() > grain ? m_left.capacity() - grain : 0;
    // At 22050 frames a beat the loop is 176400 frames, if there is room for them.
    const std::uint32_t loop = std::min(static_cast<std::uint32_t>(8.0f * m_timing.framesPerBeat()), room);
    if (loop == m_loopFrames && grain == m_longestGrain) return;
    m_loopFrames = loop;
    m_longestGrain = grain;
    // The extra grain length lets a grain cut just before the loop end read on past it without
    // wrapping.
    m_left.grow(m_loopFrames + m_longestGrain);
    m_right.grow(m_loopFrames + m_longestGrain);
    // The windows keep the shape option 1 chose.
    for (Grain& g : m_grains) g.window.setLength(static_cast<std::int32_t>(m_longestGrain));
    // A shorter loop may leave the head beyond its end.
    if (m_head >= static_cast<double>(m_loopFrames)) m_head = 0.0;
}

QB_REALTIME std::int32_t SBBeatStretcherKN::restartCapture()
{
    m_recording = true;
    m_head = 0.0;
    m_recordPosition = 0;
    for (Grain& g : m_grains) g.active = false;
    m_left.clear();
    m_right.clear();
    // Above normal pitch the first grain waits for material to read: pitch 2 with 4000 frames
    // gives 2000 frames of delay. Otherwise the first block can start one at once.
    m_countdown = m_pitch > 1.0 ? static_cast<std::int32_t>((m_pitch - 1.0) * static_cast<double>(m_grainSize) * 0.5) : 0;
    m_nextGrain = 0;
    m_pingPong = 0;
    return 1;
}

std::size_t SBBeatStretcherKN::activeGrains() const noexcept
{
    return static_cast<std::size_t>(std::count_if(m_grains.begin(), m_grains.end(), [](const Grain& g) { return g.active; }));
}

QB_REALTIME bool SBBeatStretcherKN::backward() const noexcept
{
    return m_direction == kPingPong ? m_pingPong != 0 : m_direction == 1;
}

QB_REALTIME double SBBeatStretcherKN::grainStart(std::uint32_t frames) const noexcept
{
    // With the take complete, any head position will do. Until then a negative result means that
    // too little has been recorded.
    const double h = m_head;
    if (!m_recording) return h;
    const auto size = static_cast<double>(m_grainSize);
    const auto r = static_cast<double>(m_recordPosition);
    const auto n = static_cast<double>(frames);
    // While recording, a grain starts far enough behind the write position to stay behind it.
    if (m_pitch > 1.0) {
        // A forward grain gains size - size / pitch frames on the recording while it plays, 2000
        // for 4000 frames at pitch 2. A backward one begins at its far end, so its whole size must
        // already be there.
        const double v = backward() ? size : static_cast<double>(static_cast<std::int64_t>(size - size / m_pitch));
        // Measured from the write position before this block: with 12000 recorded, blocks of 512
        // and the head at 10000, the distance is 1488, under 2000, so the grain starts at 8000.
        if ((r - n) - h > v) return h;
        return h > v ? h - v : -1.0;
    }
    // At normal pitch or below, a forward grain cannot catch up with the recording.
    if (!backward()) return h;
    if (r - h > size) return h;
    return h > size ? h - size : -1.0;
}

QB_REALTIME void SBBeatStretcherKN::startGrain(double at) noexcept
{
    Grain& g = m_grains[m_nextGrain];
    // If the grain in this slot still sounds, the new one is dropped, but slot, countdown and
    // direction move on as usual.
    if (!g.active) {
        const bool back = backward();
        g.length = static_cast<std::uint32_t>(static_cast<float>(m_grainSize));
        g.window.setLength(static_cast<std::int32_t>(g.length));
        g.start = static_cast<double>(static_cast<float>(at));
        g.rate = static_cast<double>(static_cast<float>(back ? -m_pitch : m_pitch));
        // The start is the lower edge in both directions; a backward grain of 4000 frames runs
        // from phase 3999 down until it falls below 0.
        g.phase = back ? static_cast<double>(g.length) - 1.0 : 0.0;
        g.active = true;
    }
    m_nextGrain = (m_nextGrain + 1) % kGrainCount;
    // Adding to the negative rest keeps the spacing free of the block size: -100 plus a distance
    // of 1234.8 gives 1134.
    m_countdown = static_cast<std::int32_t>(m_grainDistance + static_cast<double>(m_countdown));
    m_pingPong ^= 1;
}

QB_REALTIME void SBBeatStretcherKN::renderGrain(Grain& g, float* left, float* right, std::uint32_t frames) noexcept
{
    const float* recordedLeft = m_left.data();
    const float* recordedRight = m_right.data();
    const auto length = static_cast<double>(g.length);
    for (std::uint32_t j = 0; j < frames; ++j) {
        // The phase can leave the grain at either end, by direction. Returning early is fine
        // because grains are added to a block that was cleared before.
        if (g.phase >= length || g.phase < 0.0) {
            g.active = false;
            return;
        }
        const double x = g.start + g.phase;
        const auto i = static_cast<std::uint32_t>(x);
        const double f = x - static_cast<double>(i);
        const double w = static_cast<double>(g.window.valueAt(g.phase));
        // Interpolates between two recorded frames; the same phase indexes the window, so the
        // envelope stretches with the pitch.
        left[j] += static_cast<float>((recordedLeft[i] + f * (recordedLeft[i + 1] - recordedLeft[i])) * w);
        right[j] += static_cast<float>((recordedRight[i] + f * (recordedRight[i + 1] - recordedRight[i])) * w);
        g.phase += g.rate;
    }
}

QB_REALTIME void SBBeatStretcherKN::process(float* left, float* right, std::uint32_t frames)
{
    // Recording stops one frame before the end of loop plus longest grain.
    const auto end = static_cast<std::int32_t>(m_loopFrames + m_longestGrain) - 1;
    if (end <= 0) {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
        return;
    }
    // The input has to be stored before the same arrays are cleared for the output.
    for (std::uint32_t j = 0; j < frames && m_recording; ++j) {
        m_left.data()[m_recordPosition] = left[j];
        m_right.data()[m_recordPosition] = right[j];
        if (++m_recordPosition >= end) m_recording = false;
    }
    m_countdown -= static_cast<std::int32_t>(frames);
    if (m_countdown < 0) {
        const double at = grainStart(frames);
        if (at >= 0.0) startGrain(at);  // else tried again in the next block
    }
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    for (Grain& g : m_grains)
        if (g.active) renderGrain(g, left, right, frames);
    const auto loop = static_cast<double>(m_loopFrames);
    if (m_headMode == 1) {
        const auto position = static_cast<float>(m_amount);
        // The head jumps only when the value changes, to a share of what is recorded so far: 0.5
        // after 44100 frames puts it at 22050.
        if (position != m_lastPosition) {
            m_head = m_amount * std::min(static_cast<double>(m_recordPosition), loop);
            m_lastPosition = position;
        }
    } else {
        // An amount of 0 moves the head in real time, 0.5 by 256 frames for a block of 512, and 1
        // freezes it.
        m_head += static_cast<double>(frames) * (1.0 - m_amount);
    }
    // Also catches position 1 on a full take, which lands exactly on the loop length and wraps to
    // 0.
    if (m_head >= loop) m_head -= loop;
}
