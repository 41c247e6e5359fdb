/*
 * Renders audio through a caller's function into one buffer and appends it to a temporary WAV
 * file, which gets its final name once stop has completed it. start makes the file with a
 * provisional header and, unless pacing is stepped, launches a thread. That thread, or the owner
 * through renderBlocks, then repeats nextBufferFrames and renderAndWrite. The buffer and stream
 * belong to whichever thread renders, while the atomic frame count tells other threads how far it
 * has got. stop has to end the rendering before it touches the stream.
 */
#include "Platform/Audio/FileAudioDevice.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/BufferPacer.h"
#include "Platform/RealTime/DenormalFlush.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Shifting the value makes the result independent of the host's byte order: 0x1234 in 2 bytes is
// stored as 34 12.
void putLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

// The 44-byte header of a WAV file of 32-bit float samples with `dataBytes` bytes of sound.
std::array<std::uint8_t, 44> wavHeader(std::uint32_t channels, double sampleRate, std::uint32_t dataBytes)
{
    std::array<std::uint8_t, 44> header{};
    const auto rate = std::uint32_t(sampleRate);
    std::memcpy(&header[0], "RIFF", 4);
    // The RIFF size leaves out its own tag and size field, 8 bytes in all, so it is 44 - 8 = 36
    // plus the sound.
    putLittleEndian(&header[4], 36 + dataBytes, 4);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    putLittleEndian(&header[16], 16, 4);
    putLittleEndian(&header[20], 3, 2);   // IEEE float samples
    putLittleEndian(&header[22], channels, 2);
    putLittleEndian(&header[24], rate, 4);
    // Bytes per second, then bytes per frame: 4 channels at 44100 Hz give 705600 and 16.
    putLittleEndian(&header[28], rate * channels * 4, 4);
    putLittleEndian(&header[32], channels * 4, 2);
    putLittleEndian(&header[34], 32, 2);
    std::memcpy(&header[36], "data", 4);
    putLittleEndian(&header[40], dataBytes, 4);
    return header;
}

// "out.wav" gives ".", "/out.wav" gives "/" and "/a/out.wav" gives "/a", so the result can always
// be opened as a folder.
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a new hidden file beside `path` that no other file, link or writer can stand in for
// (O_EXCL); -1 with errno set when none can be made.
int openTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    static std::atomic<unsigned> made{0};
    const auto slash = path.find_last_of('/');
    // The temporary file shares the final file's folder, because rename replaces a file in one
    // step only within a single file system.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        temporaryPath = folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(made.fetch_add(1)) + "-" + std::to_string(ticks & 0xffff);
        const int descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors, such as a missing folder,
        // would come back each time.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// Makes a rename in `folder` last through a crash; file systems that cannot sync a folder
// have made it lasting already.
void syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

// Holds the output while the device runs. Destroying it does not close the stream; stop does that.
// Once set, failed stays set and makes stop discard the temporary file.
struct FileAudioDevice::File {
    std::FILE* stream = nullptr;
    std::string temporaryPath;
    bool failed = false;
};

FileAudioDevice::FileAudioDevice(std::string path, FileDevicePacing pacing, std::uint64_t frameLimit, double sampleRate,
                                 std::uint32_t channels, std::uint32_t framesPerBuffer)
    : _path(std::move(path)), _pacing(pacing), _frameLimit(frameLimit), _sampleRate(sampleRate), _channels(channels),
      _framesPerBuffer(framesPerBuffer), _buffer(std::size_t(channels) * framesPerBuffer, 0.0f)
{
}

FileAudioDevice::~FileAudioDevice() { stop(); }

// Goes through the same open as start, so it meets the same errors, and leaves a file already at
// the path untouched.
std::optional<std::string> FileAudioDevice::whyUnwritable(const std::string& path)
{
    std::string temporaryPath;
    const int descriptor = openTemporaryBeside(path, temporaryPath);
    if (descriptor < 0) return std::string(std::strerror(errno));
    ::close(descriptor);
    ::unlink(temporaryPath.c_str());
    return std::nullopt;
}

// Members are set only after the file is open, so a failed start leaves the device stopped and
// free to be started again.
Status FileAudioDevice::start(RenderFunction render, void* context)
{
    if (isRunning()) return audioStatus(AudioError::cannotDoWhileInitialized);
    if (!render) return audioStatus(AudioError::invalidProperty);
    auto file = std::make_unique<File>();
    const int descriptor = openTemporaryBeside(_path, file->temporaryPath);
    file->stream = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (!file->stream) {
        // Saved first, since close and unlink may overwrite errno before it is logged.
        const int code = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
            ::unlink(file->temporaryPath.c_str());
        }
        log("Error: cannot write the audio output file %@: %s", _path, std::strerror(code));
        return audioStatus(AudioError::deviceUnavailable);
    }
    // Reserves the first 44 bytes so that samples follow them; stop writes the real sizes over
    // this header.
    const auto header = wavHeader(_channels, _sampleRate, 0);
    std::fwrite(header.data(), 1, header.size(), file->stream);
    _file = std::move(file);
    _render = render;
    _context = context;
    _framesWritten.store(0, std::memory_order_release);
    _stopRequested.store(false, std::memory_order_release);
    _running.store(true, std::memory_order_release);
    // Comes last because the new thread reads the file, render function and flags set above.
    if (_pacing != FileDevicePacing::stepped) _thread = std::thread([this] { run(); });
    return Status();
}

// With a limit of 1000 and buffers of 512 the results are 512, 488 and then 0. The inner min keeps
// the unsigned subtraction from wrapping.
std::uint32_t FileAudioDevice::nextBufferFrames() const noexcept
{
    if (_frameLimit == 0) return _framesPerBuffer;
    const std::uint64_t written = _framesWritten.load(std::memory_order_relaxed);
    return std::uint32_t(std::min<std::uint64_t>(_framesPerBuffer, _frameLimit - std::min(written, _frameLimit)));
}

// The buffer holds _framesPerBuffer frames, so frames must not exceed that. The render function
// must not call stop: on the device's own thread that would be a join with itself, and in stepped
// pacing the stream would be gone before the write below.
void FileAudioDevice::renderAndWrite(std::uint32_t frames)
{
    {
        // Only the pull is render code; writing the file below is this thread's own work.
        const rt::AudioThreadScope audioThread;
        const rt::DenormalFlushScope flushDenormals;
        _render(_context, _buffer.data(), frames, _channels);
    }
    const std::size_t samples = std::size_t(frames) * _channels;
    // A failed write is remembered, not returned, and its frames still count, so the limit is
    // reached and waiters are released.
    if (std::fwrite(_buffer.data(), sizeof(float), samples, _file->stream) != samples) _file->failed = true;
    _framesWritten.fetch_add(frames, std::memory_order_acq_rel);
}

void FileAudioDevice::run()
{
    Thread::setCurrentName(Thread::nameForClass("FileAudioDevice"));
    BufferPacer pacer(_sampleRate, _framesPerBuffer);
    while (!_stopRequested.load(std::memory_order_acquire)) {
        // At the frame limit the thread stays alive without rendering, and stop is still needed to
        // complete the file.
        if (const std::uint32_t frames = nextBufferFrames()) {
            renderAndWrite(frames);
            if (_pacing == FileDevicePacing::unpaced) continue;
        } else if (_pacing == FileDevicePacing::unpaced) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));   // idles until stopped
            continue;
        }
        // A late buffer costs nothing here: the file keeps every frame.
        pacer.waitForNextBuffer();
    }
}

Status FileAudioDevice::renderBlocks(std::size_t blocks, RunLoopDriver* driver)
{
    if (_pacing != FileDevicePacing::stepped || !isRunning()) return audioStatus(AudioError::notInitialized);
    const MonotonicTime start = driver ? driver->now() : MonotonicTime();
    const std::uint64_t firstFrame = framesWritten();
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::uint32_t frames = nextBufferFrames();
        if (frames == 0) break;
        renderAndWrite(frames);
        // The target is worked out from the total frames since the call began, so rounding does
        // not add up over blocks: at 44100 Hz, two blocks of 512 end 1024 / 44100 s, about 23.2
        // ms, after start.
        if (driver) driver->runUntil(start + secondsToDuration(double(framesWritten() - firstFrame) / _sampleRate));
        // What ran may have stopped the graph, and with it this device.
        if (!isRunning()) return audioStatus(AudioError::notInitialized);
    }
    return Status();
}

bool FileAudioDevice::waitUntilLimitReached(double timeoutSeconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Without a frame limit there is nothing to reach, so the call lasts until the timeout and
    // returns false.
    while (_frameLimit == 0 || framesWritten() < _frameLimit) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// May be called repeatedly, as the destructor does after an explicit stop: with no file left it
// returns early. The join guarantees that no write is under way when the header is rewritten.
void FileAudioDevice::stop()
{
    _stopRequested.store(true, std::memory_order_release);
    if (_thread.joinable()) _thread.join();
    _running.store(false, std::memory_order_release);
    if (!_file) return;
    const std::uint64_t dataBytes = _framesWritten.load() * _channels * 4;
    // WAV sizes are 32-bit. The cap leaves room for the 36 that wavHeader adds, so longer
    // recordings get a limited size field and not a wrapped one.
    const auto header = wavHeader(_channels, _sampleRate, std::uint32_t(std::min<std::uint64_t>(dataBytes, 0xFFFFFFD0u)));
    // On the disk before the rename, so that a crash leaves the old file or the whole new one.
    bool ok = !_file->failed && std::fseek(_file->stream, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), _file->stream) == header.size() &&
              std::fflush(_file->stream) == 0 && ::fsync(::fileno(_file->stream)) == 0;
    // fclose stands before ok so that the stream is closed even after an earlier step failed.
    ok = std::fclose(_file->stream) == 0 && ok;
    if (!ok || std::rename(_file->temporaryPath.c_str(), _path.c_str()) != 0) {
        log("Error: cannot write audio output file %@ (errno=%d)", _path, errno);
        ::unlink(_file->temporaryPath.c_str());
    } else {
        syncFolder(folderOf(_path));
    }
    _file.reset();
}

}  // namespace platform
