#include "Platform/Audio/FileAudioDevice.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/AudioThreadScope.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/Log.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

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
    putLittleEndian(&header[4], 36 + dataBytes, 4);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    putLittleEndian(&header[16], 16, 4);
    putLittleEndian(&header[20], 3, 2);   // IEEE float samples
    putLittleEndian(&header[22], channels, 2);
    putLittleEndian(&header[24], rate, 4);
    putLittleEndian(&header[28], rate * channels * 4, 4);
    putLittleEndian(&header[32], channels * 4, 2);
    putLittleEndian(&header[34], 32, 2);
    std::memcpy(&header[36], "data", 4);
    putLittleEndian(&header[40], dataBytes, 4);
    return header;
}

}  // namespace

struct FileAudioDevice::File {
    std::FILE* stream = nullptr;
    std::string temporaryPath;
    bool failed = false;
};

FileAudioDevice::FileAudioDevice(std::string path, std::uint64_t frameLimit, double sampleRate, std::uint32_t channels,
                                 std::uint32_t framesPerBuffer)
    : _path(std::move(path)), _frameLimit(frameLimit), _sampleRate(sampleRate), _channels(channels),
      _framesPerBuffer(framesPerBuffer), _buffer(std::size_t(channels) * framesPerBuffer, 0.0f)
{
}

FileAudioDevice::~FileAudioDevice() { stop(); }

Status FileAudioDevice::start(RenderFunction render, void* context)
{
    if (isRunning()) return audioStatus(AudioError::cannotDoWhileInitialized);
    if (!render) return audioStatus(AudioError::invalidProperty);
    auto file = std::make_unique<File>();
    file->temporaryPath = _path + ".partial-" + std::to_string(::getpid());
    file->stream = std::fopen(file->temporaryPath.c_str(), "wb");
    if (!file->stream) {
        log("Error: cannot write audio output file %@ (errno=%d)", _path, errno);
        return audioStatus(AudioError::deviceUnavailable);
    }
    const auto header = wavHeader(_channels, _sampleRate, 0);
    std::fwrite(header.data(), 1, header.size(), file->stream);
    _file = std::move(file);
    _render = render;
    _context = context;
    _framesWritten.store(0, std::memory_order_release);
    _stopRequested.store(false, std::memory_order_release);
    _running.store(true, std::memory_order_release);
    _thread = std::thread([this] { run(); });
    return Status();
}

void FileAudioDevice::run()
{
    Thread::setCurrentName(Thread::nameForClass("FileAudioDevice"));
    while (!_stopRequested.load(std::memory_order_acquire)) {
        const std::uint64_t written = _framesWritten.load(std::memory_order_relaxed);
        if (_frameLimit != 0 && written >= _frameLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const auto frames = _frameLimit == 0 ? _framesPerBuffer
                                             : std::uint32_t(std::min<std::uint64_t>(_framesPerBuffer, _frameLimit - written));
        {
            // Only the pull is render code; writing the file below is this thread's own work.
            const rt::AudioThreadScope audioThread;
            _render(_context, _buffer.data(), frames, _channels);
        }
        const std::size_t samples = std::size_t(frames) * _channels;
        if (std::fwrite(_buffer.data(), sizeof(float), samples, _file->stream) != samples) _file->failed = true;
        _framesWritten.store(written + frames, std::memory_order_release);
    }
}

bool FileAudioDevice::waitUntilLimitReached(double timeoutSeconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (_frameLimit == 0 || framesWritten() < _frameLimit) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void FileAudioDevice::stop()
{
    _stopRequested.store(true, std::memory_order_release);
    if (_thread.joinable()) _thread.join();
    _running.store(false, std::memory_order_release);
    if (!_file) return;
    const std::uint64_t dataBytes = _framesWritten.load() * _channels * 4;
    const auto header = wavHeader(_channels, _sampleRate, std::uint32_t(std::min<std::uint64_t>(dataBytes, 0xFFFFFFD0u)));
    bool ok = !_file->failed && std::fseek(_file->stream, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), _file->stream) == header.size();
    ok = std::fclose(_file->stream) == 0 && ok;
    if (!ok || std::rename(_file->temporaryPath.c_str(), _path.c_str()) != 0) {
        log("Error: cannot write audio output file %@ (errno=%d)", _path, errno);
        std::remove(_file->temporaryPath.c_str());
    }
    _file.reset();
}

}  // namespace platform
