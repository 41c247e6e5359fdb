#pragma once
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class DriftCorrectedRing;

/// Plays one graph to several devices at once, their channels side by side in route order:
/// the first device pulls the graph and plays its own channels, and every further device plays
/// its channels from a ring with drift correction, so its own clock never stalls the graph
/// and its underruns are counted silence. Owned by the output unit; main or session thread.
class PLATFORM_API MultiRouteAudioDevice final : public AudioOutputDevice {
public:
    /// The largest buffer the first device is pulled in at once; longer ones are pulled in parts.
    static constexpr std::uint32_t kMaxPullFrames = 4096;
    /// How many frames a ring aims to hold, at least.
    static constexpr std::uint32_t kMinimumRingTarget = 1024;

    /// Spans `devices` (at least two), in order.
    static Result<std::unique_ptr<MultiRouteAudioDevice>> make(std::vector<std::unique_ptr<AudioOutputDevice>> devices);
    ~MultiRouteAudioDevice() override;

    std::string name() const override;
    double sampleRate() const override;
    std::uint32_t channelCount() const override { return _channels; }
    Status start(RenderFunction render, void* context) override;
    void stop() override;
    bool isRunning() const override { return _running.load(std::memory_order_acquire); }
    std::uint32_t framesPerBuffer() const override;
    /// Any of the devices died.
    bool hasFailed() const override;

    /// The devices, in route order.
    const AudioOutputDevice& device(std::size_t index) const { return *_devices[index]; }
    std::size_t deviceCount() const noexcept { return _devices.size(); }
    /// Silences and overruns of the rings feeding the devices after the first. Any thread.
    std::uint64_t underruns() const noexcept;
    std::uint64_t overruns() const noexcept;

private:
    struct Follower {
        MultiRouteAudioDevice* owner = nullptr;
        std::size_t index = 0;   // of the device it feeds
    };
    explicit MultiRouteAudioDevice(std::vector<std::unique_ptr<AudioOutputDevice>> devices);
    static void leaderRender(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept;
    static void followerRender(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept;
    QB_REALTIME void renderLeader(float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept;

    std::vector<std::unique_ptr<AudioOutputDevice>> _devices;
    std::vector<std::uint32_t> _firstChannel;            // of each device in the span
    std::vector<std::unique_ptr<DriftCorrectedRing>> _rings;   // [i] feeds device i; [0] is unused
    std::vector<Follower> _followers;
    std::vector<float> _span;                             // kMaxPullFrames × _channels, interleaved
    std::uint32_t _channels = 0;
    RenderFunction _render = nullptr;
    void* _context = nullptr;
    std::atomic<bool> _running{false};
};

}  // namespace platform
