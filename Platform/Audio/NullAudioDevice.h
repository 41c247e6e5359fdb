#pragma once
#include "Platform/Audio/AudioOutputDevice.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

/// How the null device calls its render function.
enum class NullDevicePacing : std::uint8_t {
    realTime,   // its own thread, one buffer per buffer duration
    offline,    // no thread: the owner calls renderOffline
};

/// An output device that plays nowhere: its own thread pulls one buffer per buffer
/// duration and drops it, so the graph runs in real time without a sound card, and counts
/// the buffers it could not render in time. Offline, the owner pulls it as fast as it likes. Owned by the output unit; main thread.
class PLATFORM_API NullAudioDevice final : public AudioOutputDevice {
public:
    /// One late buffer: how long its render took, and how long after the moment it was due
    /// the thread woke to render it. Together they outlasted one buffer's duration.
    struct LateBuffer {
        std::int64_t number = 0;   // from 0 at the last start
        std::chrono::nanoseconds render{0};
        std::chrono::nanoseconds wakeDelay{0};
    };
    /// Late buffers recorded after each start; later ones are only counted.
    static constexpr std::size_t kRecordedLateBuffers = 64;

    explicit NullAudioDevice(NullDevicePacing pacing = NullDevicePacing::realTime, double sampleRate = 44100.0,
                             std::uint32_t channels = 4, std::uint32_t framesPerBuffer = 512);
    ~NullAudioDevice() override;

    std::string name() const override { return "null"; }
    double sampleRate() const override { return _sampleRate; }
    std::uint32_t channelCount() const override { return _channels; }
    Status start(RenderFunction render, void* context) override;
    void stop() override;
    bool isRunning() const override { return _running.load(std::memory_order_acquire); }
    std::uint32_t framesPerBuffer() const override { return _framesPerBuffer; }

    /// Offline pacing: pulls `frames` frames on the calling thread, flagged as an audio
    /// thread, in buffers of the device's size. Refused unless started offline.
    Status renderOffline(std::uint64_t frames);
    /// Frames pulled since the device was made. Any thread.
    std::uint64_t framesRendered() const noexcept { return _framesRendered.load(std::memory_order_acquire); }
    /// Real-time pacing: buffers whose render ended after the moment the next buffer was due,
    /// where a sound card would have run dry. Any thread.
    std::uint64_t lateBuffers() const noexcept { return _lateBuffers.load(std::memory_order_acquire); }
    /// Real-time pacing: the number, from 0 at the last start, of the first late buffer; -1
    /// while none came late. Tells a late start from a late buffer mid-run. Any thread.
    std::int64_t firstLateBuffer() const noexcept { return _firstLateBuffer.load(std::memory_order_acquire); }
    /// Real-time pacing: the first kRecordedLateBuffers late buffers since the last start, in
    /// order. Any thread.
    std::vector<LateBuffer> lateBufferRecords() const;
    /// Real-time pacing: the longest render and the longest wake delay since the last start.
    /// Any thread.
    std::chrono::nanoseconds longestRender() const noexcept
    {
        return std::chrono::nanoseconds(_longestRenderNs.load(std::memory_order_acquire));
    }
    std::chrono::nanoseconds longestWakeDelay() const noexcept
    {
        return std::chrono::nanoseconds(_longestWakeDelayNs.load(std::memory_order_acquire));
    }

private:
    void run();
    void pullOneBuffer(std::uint32_t frames) noexcept;
    /// The pacing thread's record of one buffer; allocates nothing.
    void noteBuffer(std::int64_t number, std::int64_t renderNs, std::int64_t wakeDelayNs, bool late) noexcept;

    const NullDevicePacing _pacing;
    const double _sampleRate;
    const std::uint32_t _channels;
    const std::uint32_t _framesPerBuffer;
    std::vector<float> _buffer;
    RenderFunction _render = nullptr;
    void* _context = nullptr;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopRequested{false};
    std::atomic<std::uint64_t> _framesRendered{0};
    std::atomic<std::uint64_t> _lateBuffers{0};
    std::atomic<std::int64_t> _firstLateBuffer{-1};
    // Each record's fields: number, render, wake delay (ns); written once per start, then
    // published by the count.
    std::array<std::array<std::atomic<std::int64_t>, 3>, kRecordedLateBuffers> _lateRecords{};
    std::atomic<std::size_t> _lateRecordCount{0};
    std::atomic<std::int64_t> _longestRenderNs{0};
    std::atomic<std::int64_t> _longestWakeDelayNs{0};
    std::thread _thread;
};

}  // namespace platform
