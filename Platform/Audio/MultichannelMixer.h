#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/LevelMeter.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace platform {

/// A mixer unit: sums its enabled input buses, each scaled by its volume, into one output
/// and scales the sum by the output volume. Volume changes ramp over one cycle. Metering
/// (parameters postAveragePower and postPeakLevel) measures each input after its volume and
/// the output after its volume. Owned by its graph; parameters on the main thread, render
/// on the audio thread.
class PLATFORM_API MultichannelMixer final : public AudioProcessor {
public:
    /// The most input buses a mixer takes.
    static constexpr std::uint32_t kMaxInputBuses = 64;

    MultichannelMixer();
    ~MultichannelMixer() override;

    Status setParameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float value) override;
    Status parameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float& value) const override;
    Status reset() override;
    /// Turns metering on or off for the whole unit. Any thread.
    void setMeteringEnabled(bool enabled) noexcept { _metering.store(enabled, std::memory_order_release); }
    bool isMeteringEnabled() const noexcept { return _metering.load(std::memory_order_acquire); }

protected:
    Status didInitialize() override;
    void willUninitialize() override;
    QB_REALTIME Status process(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus, std::uint32_t frames,
                               AudioBuffers& io) noexcept override;

private:
    struct BusState {
        std::atomic<float> volume{1.0f};
        std::atomic<bool> enabled{true};
        float appliedVolume = 1.0f;   // render thread only: where the last ramp ended
        std::array<LevelMeter, 2> meters;
    };
    QB_REALTIME static void mixInto(float* out, const float* in, std::uint32_t frames, float from, float to) noexcept;
    const LevelMeter* meterFor(AudioScope scope, std::uint32_t element, std::uint32_t channel) const noexcept;

    std::unique_ptr<std::array<BusState, kMaxInputBuses>> _buses;
    BusState _output;
    std::vector<AudioBufferStorage> _scratch;
    std::atomic<bool> _metering{false};
};

}  // namespace platform
