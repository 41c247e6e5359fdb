/*
 * Calls a render function on a thread of its own, once per buffer period, and arms the system call
 * watcher just around that call. start() raises _running and launches the thread; stop() clears it
 * and joins. A request to watch is only a flag, which the render thread picks up at the top of its
 * next period, so the watcher is attached, armed and detached on that one thread.
 */
#include "Support/WatchedOutputDevice.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"

#include <chrono>

namespace qbtest {

WatchedOutputDevice::WatchedOutputDevice(double rate, std::uint32_t channels, std::uint32_t framesPerBuffer)
    : _rate(rate), _channels(channels), _framesPerBuffer(framesPerBuffer), _buffer(std::size_t(channels) * framesPerBuffer)
{
}

// A std::thread destroyed while still joinable would terminate the program.
WatchedOutputDevice::~WatchedOutputDevice() { stop(); }

platform::Status WatchedOutputDevice::start(RenderFunction render, void* context)
{
    if (isRunning()) return platform::audioStatus(platform::AudioError::cannotDoWhileInitialized);
    // Set before the thread exists, since run() leaves its loop as soon as it reads false.
    _running.store(true, std::memory_order_release);
    _thread = std::thread([this, render, context] { run(render, context); });
    return platform::Status();
}

void WatchedOutputDevice::stop()
{
    _running.store(false, std::memory_order_release);
    if (_thread.joinable()) _thread.join();
}

void WatchedOutputDevice::run(RenderFunction render, void* context)
{
    const platform::rt::AudioThreadScope audioThread;
    // The time one buffer lasts: 441 frames at 44100 Hz give 10 ms.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(_framesPerBuffer) / _rate));
    auto deadline = std::chrono::steady_clock::now();
    while (_running.load(std::memory_order_acquire)) {
        const bool watch = _watchRequested.load(std::memory_order_acquire);
        // A failed attach is tried again each period while the request stands; until it succeeds
        // the calls run unarmed and count only in _renderCalls.
        if (watch && !_attached.load(std::memory_order_relaxed)) _attached.store(_watcher.attach(), std::memory_order_release);
        if (!watch && _attached.load(std::memory_order_relaxed)) {
            _watcher.detach();
            _attached.store(false, std::memory_order_release);
        }
        const bool armed = watch && _attached.load(std::memory_order_relaxed);
        if (armed) _watcher.arm();
        render(context, _buffer.data(), _framesPerBuffer, _channels);
        if (armed) _watcher.disarm();
        _renderCalls.fetch_add(1, std::memory_order_acq_rel);
        if (armed) _watchedCalls.fetch_add(1, std::memory_order_acq_rel);
        deadline += period;
        const auto now = std::chrono::steady_clock::now();
        if (deadline < now) deadline = now;   // a late call starts the pace anew, as a card would
        std::this_thread::sleep_until(deadline);
    }
    // The loop can end while still attached, so the thread detaches before it exits.
    _watcher.detach();
    _attached.store(false, std::memory_order_release);
}

}  // namespace qbtest
