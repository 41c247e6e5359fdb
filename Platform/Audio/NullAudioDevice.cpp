/*
 * Stands in for a sound card by calling a render function into a buffer that nobody plays. With
 * real-time pacing, start() spawns a thread whose loop pulls one buffer, notes its timing and
 * waits on a BufferPacer; offline, start() only arms the device and the owner drives the same pull
 * through renderOffline(). The counters that other threads read are atomics, and the table of late
 * buffers is published by its count. A pull needs a start() before it, because that is where the
 * render function is set.
 */
#include "Platform/Audio/NullAudioDevice.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/BufferPacer.h"
#include "Platform/RealTime/DenormalFlush.h"
#include "Platform/Foundation/Thread.h"

#include <algorithm>

namespace platform {

NullAudioDevice::NullAudioDevice(NullDevicePacing pacing, double sampleRate, std::uint32_t channels,
                                 std::uint32_t framesPerBuffer)
    : _pacing(pacing), _sampleRate(sampleRate), _channels(channels), _framesPerBuffer(framesPerBuffer),
      _buffer(std::size_t(channels) * framesPerBuffer, 0.0f)
{
}

NullAudioDevice::~NullAudioDevice() { stop(); }

Status NullAudioDevice::start(RenderFunction render, void* context)
{
    if (isRunning()) return audioStatus(AudioError::cannotDoWhileInitialized);
    if (!render) return audioStatus(AudioError::invalidProperty);
    // These plain members are written before the thread is made, and creating a std::thread makes
    // them visible to run(). The late-buffer records and longest times begin afresh here, while
    // _framesRendered and _lateBuffers carry on across restarts.
    _render = render;
    _context = context;
    _stopRequested.store(false, std::memory_order_release);
    _firstLateBuffer.store(-1, std::memory_order_release);
    _lateRecordCount.store(0, std::memory_order_release);
    _longestRenderNs.store(0, std::memory_order_release);
    _longestWakeDelayNs.store(0, std::memory_order_release);
    _running.store(true, std::memory_order_release);
    if (_pacing == NullDevicePacing::realTime) _thread = std::thread([this] { run(); });
    return Status();
}

void NullAudioDevice::stop()
{
    _stopRequested.store(true, std::memory_order_release);
    // Joining before _running is cleared means no render call is still under way once the device
    // reads as stopped, so start() may then replace _render and _context. The loop looks at the
    // flag once per buffer, so this can wait for a render and its pause. Offline there is no
    // thread to join.
    if (_thread.joinable()) _thread.join();
    _running.store(false, std::memory_order_release);
}

void NullAudioDevice::pullOneBuffer(std::uint32_t frames) noexcept
{
    // `frames` must not exceed _framesPerBuffer: the buffer holds channels times that many floats,
    // 4 * 512 = 2048 by default.
    _render(_context, _buffer.data(), frames, _channels);
    _framesRendered.fetch_add(frames, std::memory_order_acq_rel);
}

void NullAudioDevice::run()
{
    Thread::setCurrentName(Thread::nameForClass("NullAudioDevice"));  // before the thread turns real-time
    // The I/O thread stands above the feeders and the key-lock workers, which are real-time
    // too: below them it waits behind their work and its buffers come late.
    Thread::requestRealtimePriority(1.0);   // logs one line when refused
    const rt::AudioThreadScope audioThread;
    const rt::DenormalFlushScope flushDenormals;
    BufferPacer pacer(_sampleRate, _framesPerBuffer);
    using Clock = BufferPacer::Clock;
    const auto nanoseconds = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); };
    for (std::int64_t number = 0; !_stopRequested.load(std::memory_order_acquire); ++number) {
        const Clock::time_point due = pacer.deadline();
        // Both clock readings are taken before the pacer waits, so the pause counts neither as
        // render time nor as wake delay.
        const Clock::time_point woke = Clock::now();
        pullOneBuffer(_framesPerBuffer);
        const Clock::time_point rendered = Clock::now();
        const bool inTime = pacer.waitForNextBuffer();
        noteBuffer(number, nanoseconds(rendered - woke), nanoseconds(woke - due), !inTime);
    }
}

void NullAudioDevice::noteBuffer(std::int64_t number, std::int64_t renderNs, std::int64_t wakeDelayNs, bool late) noexcept
{
    // Only this thread writes them: a plain comparison, then a store.
    if (renderNs > _longestRenderNs.load(std::memory_order_relaxed)) _longestRenderNs.store(renderNs, std::memory_order_release);
    if (wakeDelayNs > _longestWakeDelayNs.load(std::memory_order_relaxed))
        _longestWakeDelayNs.store(wakeDelayNs, std::memory_order_release);
    if (!late) return;
    _lateBuffers.fetch_add(1, std::memory_order_acq_rel);
    std::int64_t none = -1;
    // Succeeds only while the value is still -1, so later late buffers leave the first number
    // alone.
    _firstLateBuffer.compare_exchange_strong(none, number, std::memory_order_acq_rel);
    const std::size_t recorded = _lateRecordCount.load(std::memory_order_relaxed);
    if (recorded == kRecordedLateBuffers) return;
    auto& record = _lateRecords[recorded];
    record[0].store(number, std::memory_order_relaxed);
    record[1].store(renderNs, std::memory_order_relaxed);
    record[2].store(wakeDelayNs, std::memory_order_relaxed);
    // The release store comes after the three fields, so a reader that acquires this count finds
    // every record below it complete.
    _lateRecordCount.store(recorded + 1, std::memory_order_release);
}

std::vector<NullAudioDevice::LateBuffer> NullAudioDevice::lateBufferRecords() const
{
    std::vector<LateBuffer> records(_lateRecordCount.load(std::memory_order_acquire));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& record = _lateRecords[i];
        records[i] = {record[0].load(std::memory_order_relaxed), std::chrono::nanoseconds(record[1].load(std::memory_order_relaxed)),
                      std::chrono::nanoseconds(record[2].load(std::memory_order_relaxed))};
    }
    return records;
}

Status NullAudioDevice::renderOffline(std::uint64_t frames)
{
    if (_pacing != NullDevicePacing::offline || !isRunning()) return audioStatus(AudioError::notInitialized);
    const rt::AudioThreadScope audioThread;
    const rt::DenormalFlushScope flushDenormals;
    while (frames > 0) {
        // With 512-frame buffers, 1200 frames are pulled as 512, 512 and 176.
        const auto slice = std::uint32_t(std::min<std::uint64_t>(frames, _framesPerBuffer));
        pullOneBuffer(slice);
        frames -= slice;
    }
    return Status();
}

}  // namespace platform
