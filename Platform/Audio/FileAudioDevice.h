#pragma once
#include "Platform/Audio/AudioOutputDevice.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class RunLoopDriver;

/// How the file device calls its render function.
enum class FileDevicePacing : std::uint8_t {
    realTime,   // its own thread, one buffer per buffer duration, as a sound card plays
    stepped,    // no thread: the owner renders each buffer with renderBlocks
    unpaced,    // its own thread, as fast as it can
};

/// An output device that writes what it pulls from the graph to a WAV file of 32-bit float
/// samples. The file is written to a new hidden file beside its final name (made
/// exclusively, so no planted file or link can stand in for it), and the header's sizes are
/// written, the file flushed to the disk and moved into place when the device stops, so a
/// crash never leaves a half-written file under that name. Owned by the output unit; main
/// thread.
class PLATFORM_API FileAudioDevice final : public AudioOutputDevice {
public:
    /// Writes to `path`; with a frame limit the device pulls that many frames and then
    /// idles until stopped.
    explicit FileAudioDevice(std::string path, FileDevicePacing pacing = FileDevicePacing::realTime,
                             std::uint64_t frameLimit = 0, double sampleRate = 44100.0, std::uint32_t channels = 4,
                             std::uint32_t framesPerBuffer = 512);
    ~FileAudioDevice() override;

    /// Why no file can be made at `path` (the system's words: "No such file or directory"),
    /// none when one can; tries it with a hidden file it removes again.
    static std::optional<std::string> whyUnwritable(const std::string& path);

    std::string name() const override { return "file:" + _path; }
    double sampleRate() const override { return _sampleRate; }
    std::uint32_t channelCount() const override { return _channels; }
    /// Opens the file and, unless stepped, starts the writer thread; fails when the file
    /// cannot be made.
    Status start(RenderFunction render, void* context) override;
    /// Stops the thread, completes the WAV header and moves the file into place.
    void stop() override;
    bool isRunning() const override { return _running.load(std::memory_order_acquire); }
    std::uint32_t framesPerBuffer() const override { return _framesPerBuffer; }

    /// Stepped pacing: renders `blocks` buffers of framesPerBuffer() frames (fewer at the
    /// frame limit) on the calling thread, flagged as an audio thread, and writes each. With a
    /// driver, after each buffer the driver's clock moves on to the audio time written and
    /// what came due on its loop runs, so timers run at audio time. Refused unless started
    /// stepped; ends early, refused, when the work run stopped the device. Main thread.
    Status renderBlocks(std::size_t blocks, RunLoopDriver* driver = nullptr);
    /// Frames written so far. Any thread.
    std::uint64_t framesWritten() const noexcept { return _framesWritten.load(std::memory_order_acquire); }
    /// Blocks until the frame limit has been written (true) or `timeoutSeconds` passed. Main thread.
    bool waitUntilLimitReached(double timeoutSeconds) const;
    const std::string& path() const noexcept { return _path; }

private:
    struct File;
    void run();
    /// The frames of the next buffer: 0 once the frame limit is written.
    std::uint32_t nextBufferFrames() const noexcept;
    /// Pulls and writes one buffer of `frames` frames. The thread that renders.
    void renderAndWrite(std::uint32_t frames);

    const std::string _path;
    const FileDevicePacing _pacing;
    const std::uint64_t _frameLimit;
    const double _sampleRate;
    const std::uint32_t _channels;
    const std::uint32_t _framesPerBuffer;
    std::vector<float> _buffer;
    std::unique_ptr<File> _file;
    RenderFunction _render = nullptr;
    void* _context = nullptr;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopRequested{false};
    std::atomic<std::uint64_t> _framesWritten{0};
    std::thread _thread;
};

}  // namespace platform
