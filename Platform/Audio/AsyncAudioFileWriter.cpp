/*
 * Moves audio from a render callback to a file through a ring that a second thread empties in
 * blocks. writeAsync advances _written and drainOnce advances _read; both counters only grow, and
 * their difference is what the ring holds. The file and _status are used by the writer thread
 * while it runs, and finish turns to them only after it has let that thread go, so neither has a
 * lock.
 */
#include "Platform/Audio/AsyncAudioFileWriter.h"

#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

namespace platform {

namespace {
// Frames the writer moves to the file in one step.
constexpr std::uint32_t kBlockFrames = 4096;
}  // namespace

Result<std::unique_ptr<AsyncAudioFileWriter>> AsyncAudioFileWriter::create(const std::string& path,
                                                                           AudioFileKind kind, double sampleRate,
                                                                           std::uint32_t channels, Options options)
{
    auto file = AudioFileWriter::create(path, kind, sampleRate, channels);
    if (!file) return file.error();
    return std::unique_ptr<AsyncAudioFileWriter>(new AsyncAudioFileWriter(std::move(file.value()), std::move(options)));
}

// Rounding up to a power of two lets a mask replace the modulo: 10 seconds at 44100 Hz is 441000
// frames, which becomes 524288. A request below one second counts as one second.
AsyncAudioFileWriter::AsyncAudioFileWriter(std::unique_ptr<AudioFileWriter> file, Options options)
    : _file(std::move(file)),
      _options(std::move(options)),
      _path(_file->path()),
      _channels(_file->channelCount()),
      _capacity(std::bit_ceil(std::uint64_t(std::ceil(std::max(1.0, _options.ringSeconds) * _file->sampleRate())))),
      _ring(std::size_t(_capacity) * _channels, 0.0f),
      _scratch(_channels, std::vector<float>(kBlockFrames, 0.0f))
{
    // Started last, because run uses the ring and the scratch blocks at once.
    _thread = std::make_unique<Thread>("AsyncAudioFileWriter", [this] { run(); });
}

AsyncAudioFileWriter::~AsyncAudioFileWriter() { finish(); }

QB_REALTIME void AsyncAudioFileWriter::writeAsync(const float* const* channels, std::uint32_t frames, float gain) noexcept
{
    const std::uint64_t written = _written.load(std::memory_order_relaxed);
    // The acquire pairs with the release in drainOnce, so slots counted as free have already been
    // copied out.
    const std::uint64_t used = written - _read.load(std::memory_order_acquire);
    // A block goes in whole or not at all: 512 frames with room for 500 add 512 to _lost and leave
    // the ring untouched.
    if (frames > _capacity - used) {
        _lost.fetch_add(frames, std::memory_order_acq_rel);
        return;
    }
    const std::uint64_t mask = _capacity - 1;
    for (std::uint32_t c = 0; c < _channels; ++c) {
        const float* from = channels[c];
        for (std::uint32_t i = 0; i < frames; ++i)
            _ring[std::size_t(((written + i) & mask) * _channels + c)] = from[i] * gain;
    }
    // Published after the samples are stored, so the writer thread never reads a slot that is
    // still being filled.
    _written.store(written + frames, std::memory_order_release);
}

bool AsyncAudioFileWriter::drainOnce()
{
    const std::uint64_t read = _read.load(std::memory_order_relaxed);
    const std::uint64_t available = _written.load(std::memory_order_acquire) - read;
    if (available == 0) return false;
    const auto frames = std::uint32_t(std::min<std::uint64_t>(available, kBlockFrames));
    const std::uint64_t mask = _capacity - 1;
    for (std::uint32_t c = 0; c < _channels; ++c)
        for (std::uint32_t i = 0; i < frames; ++i)
            _scratch[c][i] = _ring[std::size_t(((read + i) & mask) * _channels + c)];
    // The space is given back before the file write, so a slow disk holds up one scratch block and
    // not the ring's slots.
    _read.store(read + frames, std::memory_order_release);
    if (_options.beforeWrite) _options.beforeWrite();
    // After the first failure blocks are still drained, but they count as lost.
    if (_status.ok()) {
        const float* pointers[AudioFileWriter::kMaxChannels] = {};
        for (std::uint32_t c = 0; c < _channels; ++c) pointers[c] = _scratch[c].data();
        _status = _file->write(pointers, frames);
        if (_status.ok()) {
            _fileFrames.store(_file->framesWritten(), std::memory_order_release);
            _syncedFrames.store(_file->framesAtLastSync(), std::memory_order_release);
            return true;
        }
    }
    _lost.fetch_add(frames, std::memory_order_acq_rel);   // a failed file takes nothing more
    return true;
}

void AsyncAudioFileWriter::run()
{
    for (;;) {
        while (drainOnce()) {}
        std::unique_lock lock(_stopLock);
        if (_stopRequested) break;
        _stopSignal.wait_for(lock, std::chrono::duration<double>(kPollSeconds), [this] { return _stopRequested; });
    }
    // Frames queued between the last empty drain and the stop request are picked up here.
    while (drainOnce()) {}
}

Status AsyncAudioFileWriter::finish()
{
    if (_finished) return _status;
    _finished = true;
    {
        const std::lock_guard lock(_stopLock);
        _stopRequested = true;
    }
    _stopSignal.notify_one();
    // Must come before the file is finished, since run may still be writing its last blocks.
    _thread.reset();
    const Status closed = _file->finish();
    if (_status.ok()) _status = closed;
    return _status;
}

}  // namespace platform
