#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/LevelMeter.h"
#include "Platform/RealTime/TripleBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

/// A matrix mixer unit: every input channel reaches every output channel through a
/// crosspoint level. The level array has (input channels + 1) rows and (output channels + 1)
/// columns, row by row; the last column holds the input channel volumes, the last row the
/// output volumes and the last element the master volume:
///   out[o] = master × outputVolume[o] × Σ over enabled buses' channels i of
///            inputVolume[i] × level[i][o] × in[i].
/// Input channels are numbered bus by bus. New levels take effect at the next cycle.
/// Metering (parameter postAveragePower, element = input or output channel) measures each
/// input channel after its input volume and each output after its output and master volume.
/// Owned by its graph; configured on the main thread, rendered on the audio thread, which takes
/// new levels through a triple buffer and so never waits for, or wakes, the main thread.
class PLATFORM_API MatrixMixer final : public AudioProcessor {
public:
    static constexpr std::uint32_t kMaxInputBuses = 16;

    MatrixMixer();
    ~MatrixMixer() override;

    /// Total input and output channel counts: the level array's rows and columns minus one.
    /// Main thread.
    void dimensions(std::uint32_t& inputChannels, std::uint32_t& outputChannels) const noexcept;
    /// Replaces the whole level array; it must have the size of the dimensions. Refused before
    /// initialising. Main thread; the render thread takes it at its next cycle.
    Status setLevels(std::span<const float> levels);
    /// Copies the level array last set into `levels` (resized to fit). Main thread.
    Status levels(std::vector<float>& levels) const;

    Status setParameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float value) override;
    Status parameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float& value) const override;
    /// Metering of one input bus (input scope) or of the output (output scope, element 0).
    Status setMeteringEnabled(AudioScope scope, std::uint32_t element, bool enabled);
    Status reset() override;

protected:
    Status didInitialize() override;
    void willUninitialize() override;
    QB_REALTIME Status process(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus, std::uint32_t frames,
                               AudioBuffers& io) noexcept override;

private:
    std::uint32_t inputChannelCount() const noexcept;

    std::uint32_t _inputChannels = 0;     // fixed while initialised
    std::uint32_t _outputChannels = 0;
    std::vector<std::uint32_t> _firstChannelOfBus;
    mutable std::mutex _levelLock;        // between setting threads; the render thread never takes it
    std::vector<float> _levels;           // the levels last set
    std::unique_ptr<rt::TripleBuffer<std::vector<float>>> _levelExchange;   // set → render thread
    std::unique_ptr<std::atomic<bool>[]> _enabled;
    std::unique_ptr<std::atomic<bool>[]> _busMetering;
    std::atomic<bool> _outputMetering{false};
    std::unique_ptr<LevelMeter[]> _inputMeters;
    std::unique_ptr<LevelMeter[]> _outputMeters;
    std::vector<AudioBufferStorage> _scratch;
    AudioBufferStorage _product;          // one channel: an input channel after its volume
};

}  // namespace platform
