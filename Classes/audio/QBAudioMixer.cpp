/*
 * Keeps matrix-mixer levels in one flat float array and measures input levels for display. The
 * setters and getters turn a bus and channel into a row through rowOf and then reach the element,
 * with out-of-range indexes ending in a no-op or 0. Input volumes, output volumes and the master
 * share the array with the crosspoints, so the bounds checks also keep one kind of level from
 * overwriting another. Metering is separate: the render thread fills the meters in measureInputs,
 * and an atomic flag per bus decides whether they are filled and read.
 */
#include "Classes/audio/QBAudioMixer.h"

#include "Classes/DJAudioUnits/QBAudioRenderer.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Meter slots per bus, whatever the input channel count. Channel 1 of bus 3 uses slot 3 × 2 + 1 =
// 7.
constexpr std::uint32_t kMeteredChannels = 2;

}  // namespace

const platform::ClassInfo& QBAudioMixer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBAudioMixer>("QBAudioMixer", platform::Object::staticClassInfo());
    return info;
}

// rows() and columns() read the counts, so those members must stay declared before m_volumeMatrix.
// Two stereo buses into two outputs give 5 × 3 = 15 levels. Even with zero counts one element
// remains, which the back() calls rely on.
QBAudioMixer::QBAudioMixer(std::uint32_t inputBusCount, std::uint32_t inputChannelCount, std::uint32_t outputChannelCount,
                           std::uint32_t maxFramesToRender)
    : m_inputBusCount(inputBusCount),
      m_inputChannelCount(inputChannelCount),
      m_outputChannelCount(outputChannelCount),
      m_maxFramesToRender(maxFramesToRender),
      m_inputEnabled(inputBusCount, true),
      m_volumeMatrix(std::size_t(rows()) * columns(), 0.0f),
      m_meterAmplitudes(std::make_unique<platform::LevelMeter[]>(std::size_t(inputBusCount) * kMeteredChannels)),
      m_enableMetering(std::make_unique<std::atomic<bool>[]>(inputBusCount))
{
    for (std::uint32_t bus = 0; bus < m_inputBusCount; ++bus) m_enableMetering[bus].store(false, std::memory_order_relaxed);
    setDefaultVolumeMatrix();
}

std::uint32_t QBAudioMixer::rowOf(std::uint32_t bus, std::uint32_t channel) const noexcept
{
    // rows() is one past the last row, so level() turns it into null. The outputs row, rows() - 1,
    // is not returned for an input.
    if (bus >= m_inputBusCount || channel >= m_inputChannelCount) return rows();
    return channel + bus * m_inputChannelCount;
}

float* QBAudioMixer::level(std::uint32_t row, std::uint32_t column) noexcept
{
    if (row >= rows() || column >= columns()) return nullptr;
    // Row by row: with 3 columns, row 4 and column 1 give element 13.
    return &m_volumeMatrix[std::size_t(row) * columns() + column];
}

// One stereo bus into two outputs ends up as 1 0 1, 0 1 1, 1 1 1, read row by row.
void QBAudioMixer::setDefaultVolumeMatrix()
{
    std::fill(m_volumeMatrix.begin(), m_volumeMatrix.end(), 0.0f);
    const std::uint32_t outputsRow = rows() - 1;
    for (std::uint32_t bus = 0; bus < m_inputBusCount; ++bus)
        for (std::uint32_t channel = 0; channel < m_inputChannelCount; ++channel) {
            const std::uint32_t row = rowOf(bus, channel);
            // The channel test matters when a bus has more channels than there are outputs: the
            // column at m_outputChannelCount holds input volumes, not a route.
            if (float* crosspoint = level(row, channel); crosspoint && channel < m_outputChannelCount) *crosspoint = 1.0f;
            *level(row, m_outputChannelCount) = 1.0f;
        }
    // Opens just the outputs that a default route reaches. With mono buses and two outputs, output
    // 1 stays at 0.
    for (std::uint32_t output = 0; output < std::min(m_inputChannelCount, m_outputChannelCount); ++output)
        *level(outputsRow, output) = 1.0f;
    m_volumeMatrix.back() = 1.0f;
}

void QBAudioMixer::setEnabledForInputBus(bool enabled, std::uint32_t bus)
{
    // Changes the flag alone; the bus's levels stay as they were.
    if (bus < m_inputBusCount) m_inputEnabled[bus] = enabled;
}

void QBAudioMixer::setVolumeAtInputBusChannelForOutput(float volume, std::uint32_t bus, std::uint32_t channel,
                                                       std::uint32_t output)
{
    // level() would accept output == m_outputChannelCount, since that column exists, and the write
    // would land on the channel's input volume.
    if (output >= m_outputChannelCount) return;
    if (float* crosspoint = level(rowOf(bus, channel), output)) *crosspoint = volume;
}

float QBAudioMixer::volumeAtInputBusChannelForOutput(std::uint32_t bus, std::uint32_t channel, std::uint32_t output)
{
    if (output >= m_outputChannelCount) return 0.0f;
    const float* crosspoint = level(rowOf(bus, channel), output);
    return crosspoint ? *crosspoint : 0.0f;
}

// Clears the routes of the first two channels and leaves their input volumes alone, so the bus is
// heard again only after its routes are set.
void QBAudioMixer::resetVolumeForInputBus(std::uint32_t bus)
{
    for (std::uint32_t channel = 0; channel < std::min(m_inputChannelCount, 2u); ++channel)
        for (std::uint32_t output = 0; output < m_outputChannelCount; ++output)
            setVolumeAtInputBusChannelForOutput(0.0f, bus, channel, output);
}

void QBAudioMixer::setOutputVolumeAtOutput(float volume, std::uint32_t output)
{
    if (output < m_outputChannelCount) *level(rows() - 1, output) = volume;
}

void QBAudioMixer::setInputVolumeAtInputBusChannel(float volume, std::uint32_t bus, std::uint32_t channel)
{
    if (float* input = level(rowOf(bus, channel), m_outputChannelCount)) *input = volume;
}

// Setting 0.5 stores 0.125, and masterVolume() returns that stored cube. Passing it back in would
// cube it again.
void QBAudioMixer::setMasterVolume(float volume) { m_volumeMatrix.back() = volume * volume * volume; }

float QBAudioMixer::inputVolumeAtInputBusChannel(std::uint32_t bus, std::uint32_t channel) const
{
    const std::uint32_t row = rowOf(bus, channel);
    // The test against rows() - 1 rejects both rowOf's out-of-range value and the outputs row.
    return row < rows() - 1 ? m_volumeMatrix[std::size_t(row) * columns() + m_outputChannelCount] : 0.0f;
}

float QBAudioMixer::outputVolumeAtOutput(std::uint32_t output) const
{
    return output < m_outputChannelCount ? m_volumeMatrix[std::size_t(rows() - 1) * columns() + output] : 0.0f;
}

void QBAudioMixer::setMeteringEnabledOnBus(bool enabled, std::uint32_t bus) noexcept
{
    if (bus >= m_inputBusCount) return;
    // The flag drops before the meters are cleared; the other way round, the next render cycle
    // could fill them again.
    m_enableMetering[bus].store(enabled, std::memory_order_release);
    if (!enabled)
        for (std::uint32_t channel = 0; channel < kMeteredChannels; ++channel)
            m_meterAmplitudes[bus * kMeteredChannels + channel].reset();
}

float QBAudioMixer::currentMeteringValueForChannelOnBus(std::uint32_t channel, std::uint32_t bus) const
{
    if (bus >= m_inputBusCount) throw std::invalid_argument(platform::format("Bus %u out of bounds %u", bus, m_inputBusCount));
    if (channel >= kMeteredChannels)
        throw std::invalid_argument(platform::format("Channel %u out of bounds %u", channel, kMeteredChannels));
    if (!m_enableMetering[bus].load(std::memory_order_acquire)) return 0.0f;
    const float decibels = m_meterAmplitudes[bus * kMeteredChannels + channel].averagePowerDecibels();
    // Turns decibels into amplitude: -20 dB gives 10^-1 = 0.1. The floor is mapped to exactly 0,
    // which the power alone would not reach.
    return decibels <= platform::LevelMeter::kFloorDecibels ? 0.0f : std::pow(10.0f, 0.05f * decibels);
}

QB_REALTIME void QBAudioMixer::measureInputs(QBAudioRenderer& renderer, std::uint32_t frames) noexcept
{
    // The renderer may have fewer buses than the mixer, or more, so the smaller count bounds the
    // loop.
    const std::uint32_t buses = std::min(m_inputBusCount, renderer.inputBusCount());
    const std::uint32_t measured = std::min(frames, QBAudioRenderer::kBusFrames);
    for (std::uint32_t bus = 0; bus < buses; ++bus) {
        if (!m_enableMetering[bus].load(std::memory_order_acquire)) continue;
        const platform::AudioBuffers& input = renderer.inputBufferList(bus);
        const bool silent = renderer.inputIsSilence(bus);
        for (std::uint32_t channel = 0; channel < kMeteredChannels; ++channel) {
            platform::LevelMeter& meter = m_meterAmplitudes[bus * kMeteredChannels + channel];
            // Resetting keeps an old level from lingering. A mono input therefore reads 0 on
            // channel 1.
            if (silent || channel >= input.count()) meter.reset();
            else meter.measure(input.channel(channel), measured);
        }
    }
}
