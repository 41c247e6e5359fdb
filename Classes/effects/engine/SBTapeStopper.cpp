/*
 * Records the input into a buffer of up to four beats and plays it back at a changing speed,
 * starting over with each cycle. process writes an input frame before it reads, so a fresh cycle,
 * with both positions at 0 and the speed at 1, opens on the live signal. cycleFrames turns the
 * size into a length, and readIncrement bends the linear speed into the read step. A cycle length
 * of 0 means the tape is not restarted.
 */
#include "Classes/effects/engine/SBTapeStopper.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t kTapeFadeFrames = 64;
constexpr float kTapeFadeStep = 0.015625f;  // 1 / 64

const SBRateTable* tapeRateTable(std::int32_t sizeMode) noexcept
{
    return sizeMode == 0 ? &SBRateTable::ratesStraightOff() : sizeMode == 1 ? &SBRateTable::ratesDottedOff() : nullptr;
}

std::size_t tapeRowIndex(const SBRateTable& table, float v) noexcept
{
    // Adding 0.5 rounds to the nearest row: in a table of 9 rows, 0.44 gives 4.02 and picks row 4.
    const auto index = static_cast<std::int32_t>(v * static_cast<float>(table.rowCount - 1) + 0.5f);
    return static_cast<std::size_t>(std::clamp(index, 0, table.rowCount - 1));
}

float freeMilliseconds(float v) noexcept
{
    return (1.0f - v) * 490.0f + 10.0f;
}

}  // namespace

SBTapeStopper::SBTapeStopper(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    const std::uint32_t capacity = sbFramesAtSlowestTempo(timing.sampleRate(), 4.0) + 1;
    for (SBSampleBuffer& buffer : m_buffers) buffer.allocate(capacity);
    setDisplayName("TapeStopper");
    constexpr const char* kNames[4] = {"Size", "Slow Down", "Down Slope", "Up Slope"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
    reset();
    // Must follow the allocation, since the bar length is capped by the buffers' capacity.
    tempoChanged();
    setParameter(0, 0.44f);
    setParameter(2, 0.23f);
    setParameter(1, 0.0f);
    setParameter(3, 0.0f);
    listenForTempo(timing);
}

std::uint32_t SBTapeStopper::cycleFrames() const noexcept
{
    const float v = m_values[0];
    if (const SBRateTable* table = tapeRateTable(m_sizeMode))
        return static_cast<std::uint32_t>(table->rows[tapeRowIndex(*table, v)].beats *
                                          static_cast<double>(m_timing.framesPerBeat()));
    if (m_sizeMode == 2) return static_cast<std::uint32_t>(freeMilliseconds(v) * m_timing.framesPerMillisecond());
    return 0;
}

// Bends speed v by slope a; speeds 0 and 1 map to themselves whatever a is. At v = 0.5 the step is
// 0.875 for a = 0, 0.5 for a = 0.5 and 0.875 for a = 1. Below 0 the curves part: v = -1 steps back
// 7 frames at a = 0 but 1 frame at a = 1.
double SBTapeStopper::readIncrement(double v, double a) noexcept
{
    if (a <= 0.5) {
        const double d = 1.0 - (1.0 - v) * (1.0 - v) * (1.0 - v);
        return d + 2.0 * a * (v - d);
    }
    return v + 2.0 * (a - 0.5) * (v - v * v * v);
}

void SBTapeStopper::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == 0) m_sizeMode = value;
    else if (index == 1) m_stopMode = value;
    else return;
    setParameter(index, m_values[index]);
}

std::int32_t SBTapeStopper::getOption(std::uint32_t index) const
{
    return index == 0 ? m_sizeMode : index == 1 ? m_stopMode : 0;
}

void SBTapeStopper::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == 0) texts.insert(texts.end(), {"Sync", "SyncTP", "Free"});
    else if (index == 1) texts.insert(texts.end(), {"Stop", "Scratch", "Manual"});
}

void SBTapeStopper::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index == 0) {
        // Uses the same row choice as cycleFrames, so the label names the length that is played.
        if (const SBRateTable* table = tapeRateTable(m_sizeMode))
            std::snprintf(buffer, size, "%s", table->rows[tapeRowIndex(*table, value)].label);
        else if (m_sizeMode == 2) std::snprintf(buffer, size, "%2.0f ms", static_cast<double>(freeMilliseconds(value)));
        else std::snprintf(buffer, size, ".");
    } else if (index <= 3) {
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(value) * 100.0);
    }
}

QB_REALTIME void SBTapeStopper::tempoChanged()
{
    const auto wanted = static_cast<std::uint32_t>(4.0f * m_timing.framesPerBeat());
    // The buffers hold a bar at the slowest tempo; the bar never outgrows them.
    m_barFrames = std::min(wanted, m_buffers[0].capacity() - 1);
    // The size asked for is at most the first buffer's capacity, because the bar was capped one
    // frame below it.
    for (SBSampleBuffer& buffer : m_buffers) buffer.grow(m_barFrames + 1);
}

void SBTapeStopper::beginCycle(std::uint32_t length) noexcept
{
    m_cycleLength = length;
    m_cyclePosition = 0;
    m_recordPosition = 0;
    m_readPosition = 0.0;
    m_speed = 1.0;
    m_rising = false;
}

QB_REALTIME std::int32_t SBTapeStopper::start()
{
    beginCycle(cycleFrames());
    m_dcBlockers = {};
    m_firstCycle = true;
    for (SBSampleBuffer& buffer : m_buffers) buffer.clear();
    return 1;
}

void SBTapeStopper::DcBlocker::run(float* samples, std::uint32_t frames) noexcept
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float x = samples[i];
        const float difference = x - previousInput;
        // Repeating a sample, as a stopped tape does, makes the difference 0, and the output then
        // decays by a factor of 0.998 per frame instead of holding an offset.
        previousOutput = static_cast<float>(static_cast<double>(difference) + 0.998 * static_cast<double>(previousOutput));
        previousInput = x;
        samples[i] = previousOutput;
    }
}

QB_REALTIME void SBTapeStopper::process(float* left, float* right, std::uint32_t frames)
{
    const std::uint32_t nextLength = cycleFrames();
    const float s = m_values[1];
    // Speed change per frame: with s = 0 the speed moves 0.025 a beat, taking 40 beats from 1 to
    // 0; with s = 1 it moves 16 a beat, taking a sixteenth of a beat.
    const double k = (15.975 * static_cast<double>(s * s) + 0.025) / static_cast<double>(m_timing.framesPerBeat());
    const std::uint32_t bar = m_barFrames;
    float* bufferL = m_buffers[0].data();
    float* bufferR = m_buffers[1].data();
    const double floor = m_stopMode == stopMode ? 0.0 : -1.0;

    for (std::uint32_t n = 0; n < frames; ++n) {
        // Input past the end of the bar is dropped until the next cycle rewinds the recording.
        if (m_recordPosition < bar) {
            bufferL[m_recordPosition] = left[n];
            bufferR[m_recordPosition] = right[n];
            ++m_recordPosition;
        }
        float g = 1.0f;
        if (m_cycleLength == 0) {
            if (nextLength != 0) m_cycleLength = nextLength;
            if (m_readPosition >= bar) {
                left[n] = right[n] = 0.0f;
                if (nextLength != 0) beginCycle(nextLength);
                continue;
            }
            // Braking once through the bar with no cycle: the bar's end fades out.
            if (m_readPosition > bar - kTapeFadeFrames)
                g = 1.0f - static_cast<float>(static_cast<std::uint32_t>(m_readPosition) - (bar - kTapeFadeFrames)) *
                               kTapeFadeStep;
        }

        const auto p = static_cast<float>(m_readPosition);
        const auto i = std::min(static_cast<std::uint32_t>(p), bar - 1);
        const std::uint32_t j = i + 1 >= bar ? 0 : i + 1;
        const float t = p - static_cast<float>(i);
        float outL = bufferL[i] + t * (bufferL[j] - bufferL[i]);
        float outR = bufferR[i] + t * (bufferR[j] - bufferR[i]);

        const double slope = m_rising ? m_values[3] : m_values[2];
        m_readPosition += m_stopMode == manualMode ? static_cast<double>(s) : readIncrement(m_speed, slope);

        m_speed += m_rising ? k : -k;
        // In stop mode the speed rests at 0; otherwise it falls to -1 and turns upwards. Manual
        // mode still tracks this speed but reads at s.
        if (m_speed < floor) {
            m_speed = floor;
            if (m_stopMode != stopMode) m_rising = true;
        } else if (m_speed > 1.0) {
            m_rising = false;
        }

        if (m_readPosition >= bar) {
            // Turns the speed round at the bar's end; in stop mode the floor lifts the -0.25 to 0
            // on the next frame.
            m_readPosition = static_cast<float>(bar - 1);
            m_rising = false;
            m_speed = -0.25;
        } else if (m_readPosition < 0.0) {
            m_readPosition = 0.0;
            m_rising = true;
            m_speed = 0.25;
        }

        const std::uint32_t c = m_cycleLength, position = m_cyclePosition;
        // The length test keeps the unsigned subtraction from wrapping. With c = 1000 the fade
        // starts after position 936 and reaches 1/64 at 999.
        if (c >= kTapeFadeFrames && position > c - kTapeFadeFrames)
            g *= 1.0f - static_cast<float>(position - (c - kTapeFadeFrames)) * kTapeFadeStep;
        // The first cycle skips the fade-in because its opening frame is the live input at full
        // level.
        if (position < kTapeFadeFrames && !m_firstCycle) g *= static_cast<float>(position) * kTapeFadeStep;
        left[n] = outL * g;
        right[n] = outR * g;

        if (c != 0 && ++m_cyclePosition >= c) {
            // A new size takes hold here, at the cycle's end, and a length of 0 switches the
            // restarts off.
            beginCycle(nextLength);
            m_firstCycle = false;
        }
    }
    m_dcBlockers[0].run(left, frames);
    m_dcBlockers[1].run(right, frames);
}
