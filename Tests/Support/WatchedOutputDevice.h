#pragma once
#include "Platform/Audio/AudioOutputDevice.h"

#include "Support/SystemCallWatcher.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace qbtest {

/// An output device whose render thread, paced like a sound card's, can be watched: once
/// told to, it watches the system calls of every render call (SystemCallWatcher), leaving its
/// own waits between the calls unwatched. The thread is flagged as an audio thread, so the
/// allocation counter sees it too. Started and stopped on the main thread.
class WatchedOutputDevice final : public platform::AudioOutputDevice {
public:
    WatchedOutputDevice(double rate, std::uint32_t channels, std::uint32_t framesPerBuffer);
    ~WatchedOutputDevice() override;

    std::string name() const override { return "watched"; }
    double sampleRate() const override { return _rate; }
    std::uint32_t channelCount() const override { return _channels; }
    std::uint32_t framesPerBuffer() const override { return _framesPerBuffer; }
    platform::Status start(RenderFunction render, void* context) override;
    void stop() override;
    bool isRunning() const override { return _running.load(std::memory_order_acquire); }

    /// Watches the render calls from the next one on; false when watching is unavailable.
    void startWatching() noexcept { _watchRequested.store(true, std::memory_order_release); }
    void stopWatching() noexcept { _watchRequested.store(false, std::memory_order_release); }
    /// Whether the render thread could attach its watcher (known once a watched call ran).
    bool watching() const noexcept { return _attached.load(std::memory_order_acquire); }

    std::uint64_t renderCalls() const noexcept { return _renderCalls.load(std::memory_order_acquire); }
    std::uint64_t watchedCalls() const noexcept { return _watchedCalls.load(std::memory_order_acquire); }
    const SystemCallWatcher& watcher() const noexcept { return _watcher; }

private:
    void run(RenderFunction render, void* context);

    const double _rate;
    const std::uint32_t _channels;
    const std::uint32_t _framesPerBuffer;
    std::vector<float> _buffer;
    std::thread _thread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _watchRequested{false};
    std::atomic<bool> _attached{false};
    std::atomic<std::uint64_t> _renderCalls{0};
    std::atomic<std::uint64_t> _watchedCalls{0};
    SystemCallWatcher _watcher;
};

}  // namespace qbtest
