#pragma once
#include "Classes/audio/AudioMatrixMixer.h"

#include "Platform/Audio/LevelMeter.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QBAudioRenderer;

/// A software holder of matrix-mixer levels: the same level array as the graph's matrix
/// unit, (input channels + 1) rows by (output channels + 1) columns, row by row; an input
/// bus b's channel c is input channel c + b × channels per bus. Each row's last column is
/// the input channel's volume, the last row holds the output volumes and its last element
/// the master volume. It mixes nothing itself: the renderer sampler keeps its volume here.
/// Each bus can be metered: the render thread measures the buses the renderer pulled and
/// publishes each channel's level, which any thread reads. Levels on the main thread.
class QBAudioMixer : public platform::Object, public AudioMatrixMixer {
    QB_OBJECT(QBAudioMixer)
public:
    /// Every bus enabled, every input channel c at full level into output c (when there is
    /// one), every output and the master at 1.
    QBAudioMixer(std::uint32_t inputBusCount, std::uint32_t inputChannelCount, std::uint32_t outputChannelCount,
                 std::uint32_t maxFramesToRender);

    std::uint32_t inputBusCount() const noexcept { return m_inputBusCount; }
    std::uint32_t inputChannelCount() const noexcept { return m_inputChannelCount; }
    std::uint32_t outputChannelCount() const noexcept { return m_outputChannelCount; }
    std::uint32_t maxFramesToRender() const noexcept { return m_maxFramesToRender; }

    /// The levels set at creation.
    void setDefaultVolumeMatrix();

    // AudioMatrixMixer: indexes outside the mixer change nothing and read 0.
    void setEnabledForInputBus(bool enabled, std::uint32_t bus) override;
    void setVolumeAtInputBusChannelForOutput(float volume, std::uint32_t bus, std::uint32_t channel,
                                             std::uint32_t output) override;
    float volumeAtInputBusChannelForOutput(std::uint32_t bus, std::uint32_t channel, std::uint32_t output) override;
    void resetVolumeForInputBus(std::uint32_t bus) override;
    void setOutputVolumeAtOutput(float volume, std::uint32_t output) override;
    void setInputVolumeAtInputBusChannel(float volume, std::uint32_t bus, std::uint32_t channel) override;
    /// Stores the cube of `volume`, as the platform's matrix unit takes it.
    void setMasterVolume(float volume) override;
    /// Nothing to hand over: the levels are read where they are kept.
    void applyVolumes() override {}

    /// Turns the meter of `bus` on or off (off forgets its reading); a bus past the count is
    /// ignored. Any thread.
    void setMeteringEnabledOnBus(bool enabled, std::uint32_t bus) noexcept;
    /// The level of `channel` (0 left, 1 right) of `bus` in the last metered cycle, as the
    /// amplitude of its average power: 0 for silence and while the bus is not metered. Any
    /// thread. Throws std::invalid_argument for a bus past the count or a channel above 1.
    float currentMeteringValueForChannelOnBus(std::uint32_t channel, std::uint32_t bus) const;
    /// Measures the metered buses as `renderer`'s last pass of `frames` frames left them.
    /// Render thread, right after the renderer's renderInputs; allocates nothing, never waits.
    QB_REALTIME void measureInputs(QBAudioRenderer& renderer, std::uint32_t frames) noexcept;

    bool isInputEnabled(std::uint32_t bus) const noexcept { return bus < m_inputBusCount && m_inputEnabled[bus]; }
    float inputVolumeAtInputBusChannel(std::uint32_t bus, std::uint32_t channel) const;
    float outputVolumeAtOutput(std::uint32_t output) const;
    float masterVolume() const noexcept { return m_volumeMatrix.back(); }
    const std::vector<float>& volumeMatrix() const noexcept { return m_volumeMatrix; }

private:
    /// The row of bus `bus`'s channel `channel`; none (the row count) outside the mixer.
    std::uint32_t rowOf(std::uint32_t bus, std::uint32_t channel) const noexcept;
    std::uint32_t rows() const noexcept { return m_inputBusCount * m_inputChannelCount + 1; }
    std::uint32_t columns() const noexcept { return m_outputChannelCount + 1; }
    float* level(std::uint32_t row, std::uint32_t column) noexcept;

    const std::uint32_t m_inputBusCount;
    const std::uint32_t m_inputChannelCount;
    const std::uint32_t m_outputChannelCount;
    const std::uint32_t m_maxFramesToRender;
    std::vector<bool> m_inputEnabled;
    std::vector<float> m_volumeMatrix;
    /// Two per bus, left and right; written by the render thread.
    std::unique_ptr<platform::LevelMeter[]> m_meterAmplitudes;
    std::unique_ptr<std::atomic<bool>[]> m_enableMetering;
};
