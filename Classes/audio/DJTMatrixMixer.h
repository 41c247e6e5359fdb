#pragma once
#include "Classes/DJAudioUnits/DJAudioUnit.h"
#include "Classes/audio/AudioMatrixMixer.h"

#include <cstdint>
#include <vector>

/// The graph's matrix mixer unit behind the main mixer's `AudioMatrixMixer` interface. Keeps
/// its own copy of the unit's level array (read from the unit on first use) so that a whole
/// set of level changes reaches the unit in one `applyVolumes`. Every input bus is stereo:
/// bus b channel c is input channel 2b + c. Owned by the audio controller, which hands it the
/// new unit after a rebuild; the graph owns the unit. Main thread.
class DJTMatrixMixer final : public DJAudioUnit, public AudioMatrixMixer {
    QB_OBJECT(DJTMatrixMixer)
public:
    /// Wraps `unit` (a platform matrix mixer) and reads its dimensions.
    explicit DJTMatrixMixer(platform::AudioProcessor* unit);

    void setEnabledForInputBus(bool enabled, std::uint32_t bus) override;
    void setVolumeAtInputBusChannelForOutput(float volume, std::uint32_t bus, std::uint32_t channel,
                                             std::uint32_t output) override;
    float volumeAtInputBusChannelForOutput(std::uint32_t bus, std::uint32_t channel, std::uint32_t output) override;
    void resetVolumeForInputBus(std::uint32_t bus) override;
    void setOutputVolumeAtOutput(float volume, std::uint32_t output) override;
    void setInputVolumeAtInputBusChannel(float volume, std::uint32_t bus, std::uint32_t channel) override;
    void setMasterVolume(float volume) override;
    void applyVolumes() override;

    /// Levels on raw channel indices; input = inputs is the output-volume row, output =
    /// outputs the input-volume column. Out of range: logged, nothing changes, a read gives 0.
    void setVolumeAtInputAtOutput(float volume, std::uint32_t input, std::uint32_t output);
    float volumeAtInputAtOutput(std::uint32_t input, std::uint32_t output);
    void setInputVolumeAtInput(float volume, std::uint32_t input);

    /// Reads the unit's channel counts into the wrapper.
    bool readVolumeMatrixDimensions();
    /// A zeroed array of the matrix's size filled with the unit's levels.
    std::vector<float> readVolumeMatrix();
    /// Takes a new unit (after a rebuild) and reads its dimensions; a unit of other dimensions
    /// than the level array already read is logged and the old dimensions stay.
    void setAudioUnit(platform::AudioProcessor* unit) override;

    std::uint32_t numInputChannels() const noexcept { return m_numInputChannels; }
    std::uint32_t numOutputChannels() const noexcept { return m_numOutputChannels; }

private:
    bool hasElement(std::uint32_t input, std::uint32_t output);
    float* element(std::uint32_t input, std::uint32_t output);

    std::uint32_t m_numInputChannels = 0;
    std::uint32_t m_numOutputChannels = 0;
    std::vector<float> m_volumeMatrix;   // empty until the first level access
};
