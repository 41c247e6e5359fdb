/*
 * Plays each channel's recent input backwards in segments, out of a ring into which it records the
 * input minus the fed-back output. process() runs both channels on one shared write position and
 * advances it after both. processFrame() starts a new segment once a channel's countdown has run
 * out, and only then takes up the channel's length. setParameter() and setOption() renew that
 * length, tempoChanged() sets how much of the ring is in use, and start() empties it for a silent
 * first pass.
 */
#include "Classes/effects/engine/SBReverseDelayV.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::int32_t kReverseFreeMode = 2;
constexpr double kReverseRingBeats = 6.0;

// The result is 64 frames plus `fade` times what half the segment has beyond 128: 4000 frames at
// 0.25 give 0.25 * 1872 + 64 = 532. A fade of 1 gives half the segment less 64, so from 256 frames
// up the two fades do not meet.
std::int32_t reverseFadeLength(float fade, std::int32_t frames) noexcept
{
    return static_cast<std::int32_t>(std::fmaf(fade, static_cast<float>(frames / 2 - 128), 64.0f));
}

}  // namespace

SBReverseDelayV::SBReverseDelayV(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing), m_feedback(timing)
{
    const std::uint32_t capacity = sbFramesAtSlowestTempo(timing.sampleRate(), kReverseRingBeats);
    // The buffers have to exist before tempoChanged(), which limits the ring to their capacity.
    for (Channel& channel : m_channels) channel.buffer.allocate(capacity);
    setDisplayName("Reverse Delay");
    constexpr const char* kNames[4] = {"Time Left", "Time Right", "Feedback", "Fade"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    tempoChanged();
    constexpr float kInitial[4] = {0.1f, 0.2f, 0.5f, 0.25f};
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, kInitial[i]);
    listenForTempo(timing);
}

std::uint32_t SBReverseDelayV::lengthFrames(std::int32_t mode, float x) const noexcept
{
    if (mode == kReverseFreeMode) {
        const float a = 88.0f * m_timing.sampleRateFactor();
        // A straight line from `a` at 0 to one beat at 1: with 22,050 frames a beat and `a` = 88,
        // x = 0.5 gives 21,962 * 0.5 + 88 = 11,069 frames.
        return static_cast<std::uint32_t>(std::max(0.0f, std::fmaf(m_timing.framesPerBeat() - a, x, a)));
    }
    return mode == 0 || mode == 1 ? rateFrames(mode, m_timing, x) : 0;
}

QB_REALTIME void SBReverseDelayV::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    if (index < 2) m_channels[index].length = lengthFrames(m_channels[index].mode, value);
}

void SBReverseDelayV::setOption(std::uint32_t index, std::int32_t value)
{
    if (index < 2) m_channels[index].mode = value;
    // Sending the stored value again recomputes the length under the new mode.
    if (hasParameter(index)) setParameter(index, m_values[index]);
}

std::int32_t SBReverseDelayV::getOption(std::uint32_t index) const
{
    return index < 2 ? m_channels[index].mode : 0;
}

void SBReverseDelayV::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index < 2) texts.insert(texts.end(), {"Sync", "SyncTP", "Free"});
}

void SBReverseDelayV::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index < 2) {
        const std::int32_t mode = m_channels[index].mode;
        if (mode != kReverseFreeMode) rateText(mode, value, buffer, size);
        else if (value > 0.99f) std::snprintf(buffer, size, "Off");
        else std::snprintf(buffer, size, "%3.2f", static_cast<double>(value) * 100.0);
    } else if (index < 4) {
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(value) * 100.0);
    }
}

QB_REALTIME void SBReverseDelayV::controlTick()
{
    m_feedback.setTarget(m_values[2]);
    m_feedback.controlTick();
}

QB_REALTIME void SBReverseDelayV::tempoChanged()
{
    const auto wanted = static_cast<std::uint32_t>(m_timing.framesPerBeat() * static_cast<float>(kReverseRingBeats));
    for (Channel& channel : m_channels) {
        // A countdown of 0 ends the running segment, so the next frame starts a new one inside the
        // resized ring.
        channel.countdown = 0;
        channel.readPosition = 0.0;
        // The buffers hold six beats at the slowest tempo; the ring never outgrows them.
        m_bufferLength = channel.buffer.grow(wanted);
    }
    if (m_writePosition >= m_bufferLength) m_writePosition = 0;
}

QB_REALTIME std::int32_t SBReverseDelayV::start()
{
    m_feedback.jump();
    m_writePosition = 0;
    for (Channel& channel : m_channels) {
        channel.buffer.clear();
        channel.countdown = 0;
        channel.readPosition = 0.0;
        channel.fadeLength = 64;
    }
    m_firstPass = true;
    return 1;
}

float SBReverseDelayV::processFrame(Channel& channel, float input, float feedback, bool fadeFromFullLength) noexcept
{
    const auto w = static_cast<std::int32_t>(m_writePosition);
    if (channel.countdown > 0) {
        --channel.countdown;
    } else {
        const auto length = static_cast<std::int32_t>(std::min(channel.length, m_bufferLength));
        channel.countdown = length;
        // The first segment after a start plays what has not been recorded yet: silence.
        const bool unrecorded = m_firstPass && w < length;
        if (unrecorded) {
            // Cutting the silent segment to the frames missing up to `length` puts the next start
            // where a full segment has been recorded: at w = 1000 with a length of 4000 it counts
            // 3000. The position -1 wraps below to the ring's last frame, still zero from start().
            channel.countdown = length - w;
            channel.readPosition = -1.0;
        } else {
            // Started at 4001 with a length of 4000, a segment reads frames 4001 down to 1 while
            // recording goes on upwards from 4001.
            channel.readPosition = w;
        }
        channel.segmentLength = channel.countdown;
        channel.fadeLength = reverseFadeLength(m_values[3], unrecorded && fadeFromFullLength ? length : channel.countdown);
    }
    if (channel.readPosition < 0.0) channel.readPosition += m_bufferLength;

    const float* samples = channel.buffer.data();
    const auto position = static_cast<float>(channel.readPosition);
    auto i = static_cast<std::uint32_t>(position);
    if (i >= m_bufferLength) i = 0;
    const float t = position - static_cast<float>(i);
    const std::uint32_t next = i + 1 == m_bufferLength ? 0 : i + 1;
    const float sample = samples[i] + t * (samples[next] - samples[i]);

    const std::int32_t elapsed = channel.segmentLength - channel.countdown;
    const auto fadeLength = static_cast<float>(channel.fadeLength);
    // With a segment of 4000 and a fade length of 532, 266 frames elapsed give 0.5 and a countdown
    // of 133 gives 0.25.
    float envelope = 1.0f;
    if (elapsed < channel.fadeLength) envelope = static_cast<float>(elapsed) / fadeLength;
    else if (channel.countdown < channel.fadeLength) envelope = static_cast<float>(channel.countdown) / fadeLength;
    const float y = sample * envelope;

    // The echoes of silence die out to zero, not to a denormal that the feedback keeps.
    const float written = std::clamp(input - feedback * y, -1.0f, 1.0f);
    channel.buffer.data()[m_writePosition] = std::fabs(written) < 1e-20f ? 0.0f : written;
    channel.readPosition -= 1.0;
    return y;
}

QB_REALTIME void SBReverseDelayV::process(float* left, float* right, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        m_feedback.advance();
        const auto f = static_cast<float>(m_feedback.current);
        left[i] = processFrame(m_channels[0], left[i], f, false);
        right[i] = processFrame(m_channels[1], right[i], f, true);
        if (++m_writePosition >= m_bufferLength) {
            m_writePosition = 0;
            // Once round the ring no frame is left unrecorded, so a segment may start at any write
            // position.
            m_firstPass = false;
        }
    }
}
