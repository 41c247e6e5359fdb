#pragma once
#include <cstdint>

/// The levels of a matrix mixer as the main mixer sets them: crosspoints from an input bus's
/// channel to an output channel, input, output and master volumes, and the enabling of input
/// buses. Level setters only store; `applyVolumes` hands the whole set to the mixer at once.
/// Implemented by `DJTMatrixMixer` over the graph's matrix unit. Main thread.
class AudioMatrixMixer {
public:
    virtual ~AudioMatrixMixer() = default;

    virtual void setEnabledForInputBus(bool enabled, std::uint32_t bus) = 0;
    virtual void setVolumeAtInputBusChannelForOutput(float volume, std::uint32_t bus, std::uint32_t channel,
                                                     std::uint32_t output) = 0;
    virtual float volumeAtInputBusChannelForOutput(std::uint32_t bus, std::uint32_t channel, std::uint32_t output) = 0;
    /// Closes every crosspoint of the bus's two channels.
    virtual void resetVolumeForInputBus(std::uint32_t bus) = 0;
    virtual void setOutputVolumeAtOutput(float volume, std::uint32_t output) = 0;
    virtual void setInputVolumeAtInputBusChannel(float volume, std::uint32_t bus, std::uint32_t channel) = 0;
    virtual void setMasterVolume(float volume) = 0;
    /// Hands the stored levels to the mixer; they take effect at its next render cycle.
    virtual void applyVolumes() = 0;
};
