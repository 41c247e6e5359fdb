/*
 * Records the input and puts a loop of that recording in its place. tempoChanged() fixes how much
 * may be recorded and start() sets playback going; until then process() leaves the sound as it is.
 * Each process() call stores the whole block first and reads the loop second, because input and
 * output share the same arrays. On the last frame of a loop it calls endLoop(), which may begin a
 * new take, adopt a changed length and choose where and in which direction reading goes on. Size
 * and trigger changes therefore wait for a loop end, while controlTick() turns a new amp target
 * into a step per frame.
 */
#include "Classes/effects/engine/SBTriggerLooper.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kRecordBeats = 4.0;
constexpr float kFadeStep = 1.0f / static_cast<float>(SBTriggerLooper::kFadeFrames);
constexpr const char* kSizeTexts[4] = {"Sync", "Sync TP", "Free", "Sync X"};
constexpr const char* kDirectionTexts[3] = {"Forward", "Backward", "PingPong"};

}  // namespace

SBTriggerLooper::SBTriggerLooper(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("TriggerLooper");
    constexpr const char* kNames[4] = {"Size", "Swing", "Trigger", "Amp"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.5f);
    }
    // The buffers must exist before tempoChanged() runs below, because it limits the recording to
    // the capacity of m_left.
    const std::uint32_t frames = sbFramesAtSlowestTempo(timing.sampleRate(), kRecordBeats);
    m_left.allocate(frames);
    m_right.allocate(frames);
    reset();
    tempoChanged();
    setParameter(0, 0.5f);
    setParameter(1, 0.5f);
    setParameter(3, 1.0f);
    listenForTempo(timing);
}

QB_REALTIME double SBTriggerLooper::targetLengthFor(float x) const noexcept
{
    const auto beat = static_cast<double>(m_timing.framesPerBeat());
    switch (m_sizeMode) {
    case sync:
    case syncX: {
        const SBRateTable& rates = SBRateTable::ratesStraight();
        const double beats = rates.rows[static_cast<std::size_t>(rateRowIndex(rates, x))].beats;
        return static_cast<double>(static_cast<float>(beats * beat));
    }
    case syncTriplets: {
        const SBRateTable& rates = SBRateTable::ratesDotted();
        const double beats = rates.rows[static_cast<std::size_t>(rateRowIndex(rates, x))].beats;
        return std::trunc(beats * beat);
    }
    // At x = 0 this is 88 frames, where an unswung loop starts its 44-frame fade out at frame 44;
    // at x = 1 it is one beat. With 22,050 frames a beat, x = 0.5 gives 11,069.
    default: return 88.0 + static_cast<double>(x) * (beat - 88.0);
    }
}

QB_REALTIME void SBTriggerLooper::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    switch (index) {
    case 0: m_target = targetLengthFor(value); break;
    case 2:
        if (value != m_lastTrigger) {
            // Only a rise through one half asks for a capture. Holding the trigger on, or moving
            // it within the upper half, asks for nothing more.
            if (m_lastTrigger < 0.5f && value >= 0.5f) m_capturePending = true;
            m_lastTrigger = value;
        }
        break;
    case 3: m_ampTarget = static_cast<double>(value); break;
    default: break;
    }
}

void SBTriggerLooper::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == 0)
        m_sizeMode = std::clamp(value, 0, 3);
    else if (index == 3)
        m_playback = std::clamp(value, 0, 2);
    else
        return;
    // Sending the stored value again recomputes m_target under the new size mode. For option 3 it
    // only repeats the amp target.
    setParameter(index, m_values[index]);
}

std::int32_t SBTriggerLooper::getOption(std::uint32_t index) const
{
    return index == 0 ? m_sizeMode : index == 3 ? m_playback : 0;
}

void SBTriggerLooper::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == 0) texts.insert(texts.end(), std::begin(kSizeTexts), std::end(kSizeTexts));
    if (index == 3) texts.insert(texts.end(), std::begin(kDirectionTexts), std::end(kDirectionTexts));
}

void SBTriggerLooper::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    switch (index) {
    case 0:
        if (m_sizeMode == freeLength) {
            // Whole milliseconds, rounded down: 11,069 frames at 44,100 Hz are 250.997 ms and read
            // "250 ms".
            const double ms = std::trunc(targetLengthFor(value) / static_cast<double>(m_timing.sampleRate()) * 1000.0);
            if (ms < 1000.0)
                std::snprintf(buffer, size, "%2.0f ms", ms);
            else
                std::snprintf(buffer, size, "%2.2f s", ms / 1000.0);
        } else {
            const SBRateTable& rates = m_sizeMode == syncTriplets ? SBRateTable::ratesDotted() : SBRateTable::ratesStraight();
            std::snprintf(buffer, size, "%s", rates.rows[static_cast<std::size_t>(rateRowIndex(rates, value))].label);
        }
        break;
    case 1:
    case 3: std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f)); break;
    case 2: std::snprintf(buffer, size, "%s", value >= 0.5f ? "On" : "Off"); break;
    default: break;
    }
}

QB_REALTIME void SBTriggerLooper::reset()
{
    m_length = m_target = 400.0;
    m_running = false;
    m_write = 0;
}

QB_REALTIME void SBTriggerLooper::controlTick()
{
    // process() adds this step on every frame. A step too small to matter ends the ramp exactly on
    // its target, so that rounding leaves no remainder behind.
    m_ampStep = (m_ampTarget - m_ampCurrent) * static_cast<double>(m_timing.controlPeriodReciprocal());
    if (m_ampStep > -1e-8 && m_ampStep < 1e-8) {
        m_ampStep = 0.0;
        m_ampCurrent = m_ampTarget;
    }
}

QB_REALTIME void SBTriggerLooper::tempoChanged()
{
    // Four beats at the slowest tempo fit the buffers; a faster tempo only records less.
    m_capacity = std::min(static_cast<std::uint32_t>(m_timing.framesPerBeat() * static_cast<float>(kRecordBeats)),
                          m_left.capacity());
    m_left.grow(m_capacity);
    m_right.grow(m_capacity);
    // process() stores at m_write before it tests the limit, so the index has to lie below the new
    // capacity. A take that had got further goes on from the start of the buffers.
    if (m_write >= m_capacity) m_write = 0;
}

QB_REALTIME void SBTriggerLooper::computeFadeStart(bool firstOfPair) noexcept
{
    // Swing is read once per pair, so what the first loop gains the second loses. For a length of
    // 1,000 and a swing of 0.5 the loops last 1,250 and 750 frames. The lower limit keeps the
    // second loop at 88 frames or more.
    if (firstOfPair) m_swing = m_values[1];
    const double swing = static_cast<double>(m_swing) * m_length / 2.0;
    m_fadeStart = firstOfPair ? m_length - kFadeFrames + swing : std::max(m_length - kFadeFrames - swing, static_cast<double>(kFadeFrames));
}

QB_REALTIME std::int32_t SBTriggerLooper::start()
{
    m_position = 0.0;
    m_fadingOut = false;
    m_fade = 1.0f;
    m_length = m_target;
    m_capturePending = true;
    m_recording = true;
    m_write = 0;
    // A trigger that is already on at the start does not count as a rise.
    m_lastTrigger = m_values[2];
    m_pairFlag = false;
    computeFadeStart(true);
    m_read = 0;
    m_direction = 1;
    m_ampCurrent = m_ampTarget;
    m_ampStep = 0.0;
    m_ticks = 0;
    m_sinceTick = 0.0;
    m_running = true;
    return 1;
}

QB_REALTIME void SBTriggerLooper::endLoop(const float* left, const float* right, std::uint32_t from,
                                          std::uint32_t frames) noexcept
{
    bool captured = false;
    if (m_capturePending) {
        // A fresh take from this frame on.
        m_recording = true;
        m_capturePending = false;
        // The block from this frame on is still input, as process() has not yet written its output
        // there. Later blocks continue the take at m_write.
        const std::uint32_t n = std::min(frames - from, m_capacity);
        std::copy_n(left + from, n, m_left.data());
        std::copy_n(right + from, n, m_right.data());
        m_write = n;
        captured = true;
    }
    // Subtracting keeps the fraction of a frame. A loop of 1,000.5 frames ends at position 1,001
    // and leaves 0.5, so the next one takes 1,000 frames and the average holds.
    m_position -= m_fadeStart + kFadeFrames;
    bool takeOver = false;
    if (m_target != m_length) {
        if (m_sizeMode != syncX) {
            takeOver = true;
        } else if (m_pairFlag) {
            // In this mode the length changes only after the second loop of a pair. A shorter one
            // is taken at once; a longer one waits until the ticks since the start are a multiple
            // of its own pair, 64 for a length of one beat.
            const double tick = static_cast<double>(m_timing.framesPerBeat()) / 32.0;
            const auto pairTicks = static_cast<std::uint32_t>(2.0 * m_target / tick);
            takeOver = m_target <= m_length || pairTicks == 0 || m_ticks % pairTicks == 0;
        }
        if (takeOver) {
            m_length = m_target;
            m_position = m_sinceTick;  // the loop stays on the 1/32-beat grid
        }
    }
    // A new length opens a new pair. m_pairFlag is set while the second loop of a pair plays.
    const bool first = takeOver || m_pairFlag;
    m_pairFlag = !first;
    m_fadingOut = false;
    computeFadeStart(first);
    const auto last = static_cast<std::int32_t>(m_fadeStart + kFadeFrames - 1);
    // A fresh take plays forwards, because its end has not been recorded yet.
    const bool backwards = !captured && (m_playback == backward || (m_playback == pingPong && m_direction > 0));
    m_direction = backwards ? -1 : 1;
    m_read = backwards ? last : 0;
}

QB_REALTIME void SBTriggerLooper::process(float* left, float* right, std::uint32_t frames)
{
    if (!m_running || m_capacity == 0) return;
    // A capture asked for while the current take is shorter than a loop is dropped. This also
    // clears the request that start() sets, since that take already begins at the first frame.
    if (m_capturePending && m_recording && static_cast<double>(m_write) < m_length) m_capturePending = false;
    if (m_recording) {
        for (std::uint32_t j = 0; j < frames && m_recording; ++j) {
            m_left.data()[m_write] = left[j];
            m_right.data()[m_write] = right[j];
            if (m_write + 1 >= m_capacity) {
                m_recording = false;
                m_write = m_capacity;
            } else {
                ++m_write;
            }
        }
    }
    const float* loopLeft = m_left.data();
    const float* loopRight = m_right.data();
    const double tick = static_cast<double>(m_timing.framesPerBeat()) / 32.0;
    const auto lastFrame = static_cast<std::int32_t>(m_capacity) - 1;
    for (std::uint32_t j = 0; j < frames; ++j) {
        const float inLeft = left[j], inRight = right[j];
        m_ampCurrent += m_ampStep;
        const float gain = static_cast<float>(static_cast<double>(m_fade) * m_ampCurrent);
        const std::int32_t at = std::clamp(m_read, 0, lastFrame);  // never past the recording
        left[j] = gain * loopLeft[at];
        right[j] = gain * loopRight[at];
        m_fade = std::min(m_fade + (m_fadingOut ? -kFadeStep : kFadeStep), 1.0f);
        if ((m_sinceTick += 1.0) >= tick) {
            ++m_ticks;
            m_sinceTick -= tick;
        }
        m_read = at + m_direction;
        m_position += 1.0;
        if (m_position > m_fadeStart) m_fadingOut = true;
        if (m_position >= m_fadeStart + kFadeFrames) {
            left[j] = inLeft;  // the capture takes this frame's input
            right[j] = inRight;
            // The output is worked out before endLoop(), which may overwrite the loop buffers with
            // the new take.
            const float outLeft = gain * loopLeft[at], outRight = gain * loopRight[at];
            endLoop(left, right, j, frames);
            left[j] = outLeft;
            right[j] = outRight;
        }
    }
}
