#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioOutputDevice.h"
#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/RealTime/TripleBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SampleRateConverter;

/// The output unit: pulls its input element (the render format, four channels unless set
/// otherwise) in slices of at most 4,096 frames for each device buffer, routes the input
/// channels to the device's channels through its channel map and, when the device runs at
/// another rate, converts to that rate. Unless given a device, it plays the audio session's
/// current route and follows it when it changes. Owned by its graph; configured and started
/// on the main thread; renders on the device's audio thread; moved to a new route on the
/// session's thread.
class PLATFORM_API OutputProcessor final : public AudioProcessor, public AudioSessionClient {
public:
    /// The largest slice pulled from the graph per call.
    static constexpr std::uint32_t kMaxSliceFrames = 4096;
    /// Called at the start of every slice, before anything is pulled. Render thread.
    using CycleHook = void (*)(void* context) noexcept;

    OutputProcessor();
    ~OutputProcessor() override;

    /// Uses `device` from the next start instead of the session's route; refused while
    /// running. Main thread.
    Status setDevice(std::unique_ptr<AudioOutputDevice> device);
    /// The device in use: the one given, else the one the session opened at the last start.
    AudioOutputDevice* device() const noexcept { return _device.get(); }

    /// Device channel d plays input channel map[d]; -1 leaves it silent. Channels past the
    /// map play nothing. Any thread but the render thread; the whole map applies from the
    /// next device buffer.
    Status setChannelMap(const std::vector<std::int32_t>& map);
    /// The map in use.
    std::vector<std::int32_t> channelMap() const;

    /// Starts the device (initialising the unit if needed), opening the session's route unless
    /// a device was given. Main thread.
    Status start();
    /// Stops the device; returns after its last render call. Main thread.
    void stop();

    // AudioSessionClient (session thread)
    void sessionRouteDidChange() override;
    bool sessionStreamHasFailed() const override;
    std::vector<std::string> sessionPortUIDs() const override;
    bool isRunning() const noexcept { return _running.load(std::memory_order_acquire); }
    /// Share of each buffer's duration spent rendering in the last buffer, 0 to 1. Any thread.
    float cpuLoad() const noexcept { return _cpuLoad.load(std::memory_order_relaxed); }
    /// Installs the function run before every slice (the graph's update point). Main
    /// thread, while stopped.
    void setCycleHook(CycleHook hook, void* context) noexcept;

protected:
    Status didInitialize() override;
    void willUninitialize() override;
    QB_REALTIME Status process(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus, std::uint32_t frames,
                               AudioBuffers& io) noexcept override;

private:
    static constexpr std::size_t kMaxDeviceChannels = 16;

    static void deviceRender(void* context, float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept;
    static bool pullForConverter(void* context, AudioBuffers& into, std::uint32_t frames) noexcept;
    /// Fits the converter and slice storage to the device; the device must be stopped.
    Status prepareForDevice();
    QB_REALTIME void renderDevice(float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept;
    QB_REALTIME void renderSlice(AudioBuffers& into, std::uint32_t frames) noexcept;
    QB_REALTIME void interleave(const AudioBuffers& from, std::uint32_t frames, float* to, std::uint32_t channels) noexcept;

    mutable std::mutex _deviceLock;   // main and session thread; never the render thread
    std::unique_ptr<AudioOutputDevice> _device;
    bool _deviceFromSession = false;
    std::vector<std::string> _portUIDs;
    AudioSession::OutputRequest _asked;   // what the session's device was opened with
    std::unique_ptr<SampleRateConverter> _converter;
    AudioBufferStorage _slice;
    using ChannelMap = std::array<std::int32_t, kMaxDeviceChannels>;
    mutable std::mutex _channelMapLock;   // between setting threads; never the render thread
    ChannelMap _channelMap;               // the map last set
    rt::TripleBuffer<ChannelMap> _channelMapExchange;   // set → render thread, whole
    std::atomic<bool> _running{false};
    std::atomic<float> _cpuLoad{0.0f};
    CycleHook _hook = nullptr;
    void* _hookContext = nullptr;
    double _sampleTime = 0.0;   // render thread
};

}  // namespace platform
