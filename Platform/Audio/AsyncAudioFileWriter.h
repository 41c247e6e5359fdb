#pragma once
#include "Platform/Audio/AudioFileWriter.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Status.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Thread;

/// Records from the render thread without touching its deadline: `writeAsync` only copies
/// the frames into a lock-free single-producer ring, allocated at creation, and a writer
/// thread of its own ("com.corvandine.AsyncAudioFileWriter") encodes them into an
/// AudioFileWriter. Frames that find the ring full (a stalled disk) are counted, never lost
/// silently. Made and finished on the main thread; `writeAsync` from one render thread.
class PLATFORM_API AsyncAudioFileWriter {
public:
    /// The ring holds at least this much audio.
    static constexpr double kRingSeconds = 10.0;
    /// The writer looks at the ring this often; the render thread never wakes it.
    static constexpr double kPollSeconds = 0.01;

    struct Options {
        double ringSeconds = kRingSeconds;
        /// Run on the writer thread before each write to the file (tests stall it here).
        std::function<void()> beforeWrite;
    };

    /// Creates the file (see AudioFileWriter::create) and starts the writer thread.
    static Result<std::unique_ptr<AsyncAudioFileWriter>> create(const std::string& path, AudioFileKind kind,
                                                                double sampleRate, std::uint32_t channels,
                                                                Options options);
    static Result<std::unique_ptr<AsyncAudioFileWriter>> create(const std::string& path, AudioFileKind kind,
                                                                double sampleRate, std::uint32_t channels)
    {
        return create(path, kind, sampleRate, channels, Options());
    }
    /// Finishes the file when `finish` was not called.
    ~AsyncAudioFileWriter();
    AsyncAudioFileWriter(const AsyncAudioFileWriter&) = delete;
    AsyncAudioFileWriter& operator=(const AsyncAudioFileWriter&) = delete;

    /// Queues `frames` frames, one array per file channel, scaled by `gain` (the caller's
    /// buffers stay as they are). Render thread: wait-free, no allocation, no system call;
    /// frames that do not fit are counted in lostFrames().
    QB_REALTIME void writeAsync(const float* const* channels, std::uint32_t frames, float gain = 1.0f) noexcept;
    /// Writes everything queued, completes the file and stops the thread; the first failure
    /// of the file, if any. Later calls give the same answer.
    Status finish();

    const std::string& path() const noexcept { return _path; }
    std::uint32_t channelCount() const noexcept { return _channels; }
    /// Frames the ring took, and frames it had no room for (or that a failed file could not
    /// take). Any thread.
    std::uint64_t framesQueued() const noexcept { return _written.load(std::memory_order_acquire); }
    std::uint64_t lostFrames() const noexcept { return _lost.load(std::memory_order_acquire); }
    /// Frames the file took so far: the file's syncs (AudioFileWriter::kSyncSeconds) count
    /// these, not the frames queued. Any thread.
    std::uint64_t framesWritten() const noexcept { return _fileFrames.load(std::memory_order_acquire); }
    /// Frames the file had taken at its last sync. Any thread.
    std::uint64_t framesSynced() const noexcept { return _syncedFrames.load(std::memory_order_acquire); }
    /// Frames the ring holds. Any thread.
    std::uint64_t capacityFrames() const noexcept { return _capacity; }

private:
    AsyncAudioFileWriter(std::unique_ptr<AudioFileWriter> file, Options options);
    void run();
    // Moves what the ring holds into the file; false when it held nothing.
    bool drainOnce();

    std::unique_ptr<AudioFileWriter> _file;
    Options _options;
    const std::string _path;
    const std::uint32_t _channels;
    const std::uint64_t _capacity;   // frames, a power of two
    std::vector<float> _ring;        // interleaved
    std::vector<std::vector<float>> _scratch;   // writer thread: one block per channel
    alignas(64) std::atomic<std::uint64_t> _written{0};
    std::atomic<std::uint64_t> _lost{0};
    std::atomic<std::uint64_t> _fileFrames{0};
    std::atomic<std::uint64_t> _syncedFrames{0};
    alignas(64) std::atomic<std::uint64_t> _read{0};
    std::mutex _stopLock;
    std::condition_variable _stopSignal;
    bool _stopRequested = false;
    bool _finished = false;
    Status _status;
    std::unique_ptr<Thread> _thread;
};

}  // namespace platform
