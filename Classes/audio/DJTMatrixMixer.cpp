/*
 * Keeps a copy of a matrix mixer's levels, lets the setters change it, and hands it back whole
 * when the volumes are applied. The copy is filled from the unit on first use, so levels nobody
 * sets keep the unit's values. It is stored row by row with one row more than there are inputs and
 * one column more than there are outputs: the last column holds input volumes, the last row output
 * volumes, and their corner the master volume. Enabling a bus bypasses the copy and goes straight
 * to the unit.
 */
#include "Classes/audio/DJTMatrixMixer.h"

#include "Classes/DJAudioUnits/DJAudioStatus.h"
#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/MatrixMixer.h"
#include "Platform/Audio/MixerParameter.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

const platform::ClassInfo& DJTMatrixMixer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTMatrixMixer>("DJTMatrixMixer", DJAudioUnit::staticClassInfo());
    return info;
}

namespace {

// Gives null both for a null unit and for a unit that is not a matrix mixer, so callers need one
// test for the two cases.
platform::MatrixMixer* matrixOf(platform::AudioProcessor* unit)
{
    return dynamic_cast<platform::MatrixMixer*>(unit);
}

}  // namespace

DJTMatrixMixer::DJTMatrixMixer(platform::AudioProcessor* unit) : DJAudioUnit(unit)
{
    if (unit) readVolumeMatrixDimensions();
}

bool DJTMatrixMixer::readVolumeMatrixDimensions()
{
    platform::MatrixMixer* matrix = matrixOf(audioUnit());
    if (!matrix) return noUnit();
    matrix->dimensions(m_numInputChannels, m_numOutputChannels);
    return djRecordStatus(err, platform::Status());
}

std::vector<float> DJTMatrixMixer::readVolumeMatrix()
{
    // Four inputs and two outputs make 5 × 3 = 15 levels. If the read fails or returns another
    // size, the result is zeros in this size, which still fits the index calculation.
    std::vector<float> levels(std::size_t(m_numInputChannels + 1) * (m_numOutputChannels + 1), 0.0f);
    platform::MatrixMixer* matrix = matrixOf(audioUnit());
    if (!matrix) {
        noUnit();
        return levels;
    }
    std::vector<float> read;
    if (djRecordStatus(err, matrix->levels(read)) && read.size() == levels.size())
        std::copy(read.begin(), read.end(), levels.begin());
    return levels;
}

void DJTMatrixMixer::setAudioUnit(platform::AudioProcessor* unit)
{
    if (unit == audioUnit()) return;
    DJAudioUnit::setAudioUnit(unit);
    platform::MatrixMixer* matrix = matrixOf(unit);
    if (!matrix) {
        noUnit();
        return;
    }
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    matrix->dimensions(inputs, outputs);
    // Stored levels suit only a matrix of the same shape, because the column count is part of each
    // index. With equal dimensions they are kept, and reach the new unit at the next applyVolumes.
    if (!m_volumeMatrix.empty() && (inputs != m_numInputChannels || outputs != m_numOutputChannels)) {
        platform::log("Error: setting new mixer audio unit with different dimensions: %dx%d != %dx%d", inputs, outputs,
                      m_numInputChannels, m_numOutputChannels);
        return;
    }
    m_numInputChannels = inputs;
    m_numOutputChannels = outputs;
}

bool DJTMatrixMixer::hasElement(std::uint32_t input, std::uint32_t output)
{
    if (m_volumeMatrix.empty()) {
        if (m_numInputChannels == 0 && m_numOutputChannels == 0) readVolumeMatrixDimensions();
        m_volumeMatrix = readVolumeMatrix();
    }
    // The bounds are inclusive because index m_numInputChannels is the output volume row and index
    // m_numOutputChannels the input volume column.
    if (input <= m_numInputChannels && output <= m_numOutputChannels) return true;
    platform::log("Error: accessing invalid matrix mixer element %d/%d (mixer channels: %d/%d)", input, output,
                  m_numInputChannels, m_numOutputChannels);
    return false;
}

float* DJTMatrixMixer::element(std::uint32_t input, std::uint32_t output)
{
    if (!hasElement(input, output)) return nullptr;
    // With two outputs a row is three levels long, so input 2 at output 1 is element 2 × 3 + 1 =
    // 7.
    return &m_volumeMatrix[std::size_t(input) * (m_numOutputChannels + 1) + output];
}

void DJTMatrixMixer::setVolumeAtInputAtOutput(float volume, std::uint32_t input, std::uint32_t output)
{
    if (float* level = element(input, output)) *level = volume;
}

float DJTMatrixMixer::volumeAtInputAtOutput(std::uint32_t input, std::uint32_t output)
{
    const float* level = element(input, output);
    return level ? *level : 0.0f;
}

void DJTMatrixMixer::setInputVolumeAtInput(float volume, std::uint32_t input)
{
    // The last column: with two outputs, input 3 has its volume at 3 × 3 + 2 = 11.
    setVolumeAtInputAtOutput(volume, input, m_numOutputChannels);
}

void DJTMatrixMixer::setEnabledForInputBus(bool enabled, std::uint32_t bus)
{
    platform::AudioProcessor* unit = audioUnit();
    if (!unit) {
        noUnit();
        return;
    }
    // This is a parameter of the unit, not a stored level, so it needs no applyVolumes.
    djRecordStatus(err, unit->setParameter(platform::MixerParameter::enable, platform::AudioScope::input, bus,
                                           enabled ? 1.0f : 0.0f));
}

void DJTMatrixMixer::setVolumeAtInputBusChannelForOutput(float volume, std::uint32_t bus, std::uint32_t channel,
                                                         std::uint32_t output)
{
    // Each bus takes two successive inputs, so bus 1, channel 1 is input 3.
    setVolumeAtInputAtOutput(volume, 2 * bus + channel, output);
}

float DJTMatrixMixer::volumeAtInputBusChannelForOutput(std::uint32_t bus, std::uint32_t channel, std::uint32_t output)
{
    return volumeAtInputAtOutput(2 * bus + channel, output);
}

void DJTMatrixMixer::resetVolumeForInputBus(std::uint32_t bus)
{
    // The loop limit is needed before any element access could have read it; at 0 outputs the loop
    // would do nothing.
    if (m_numInputChannels == 0 && m_numOutputChannels == 0) readVolumeMatrixDimensions();
    for (std::uint32_t output = 0; output < m_numOutputChannels; ++output)
        for (std::uint32_t channel = 0; channel < 2; ++channel)
            setVolumeAtInputBusChannelForOutput(0.0f, bus, channel, output);
}

void DJTMatrixMixer::setOutputVolumeAtOutput(float volume, std::uint32_t output)
{
    // The last row: with four inputs and two outputs, output 1 is element 4 × 3 + 1 = 13.
    setVolumeAtInputAtOutput(volume, m_numInputChannels, output);
}

void DJTMatrixMixer::setInputVolumeAtInputBusChannel(float volume, std::uint32_t bus, std::uint32_t channel)
{
    setInputVolumeAtInput(volume, 2 * bus + channel);
}

void DJTMatrixMixer::setMasterVolume(float volume)
{
    // The corner is the last element, number 14 of 0 to 14 in that example.
    setVolumeAtInputAtOutput(volume, m_numInputChannels, m_numOutputChannels);
}

void DJTMatrixMixer::applyVolumes()
{
    platform::MatrixMixer* matrix = matrixOf(audioUnit());
    if (!matrix) {
        noUnit();
        return;
    }
    // If no level was touched yet, the unit's own levels are read and handed back, rather than an
    // empty set.
    if (m_volumeMatrix.empty()) m_volumeMatrix = readVolumeMatrix();
    djRecordStatus(err, matrix->setLevels(m_volumeMatrix));
}
