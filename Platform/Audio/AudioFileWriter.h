#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Status.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// The file types a recording can be written in.
enum class AudioFileKind : std::uint8_t {
    cafIma4,      ///< CAF holding IMA4 ADPCM (64 frames per packet)
    cafPcm16,     ///< CAF holding 16-bit big-endian PCM
    aiffPcm16,    ///< AIFF holding 16-bit big-endian PCM
    aifcIma4,     ///< AIFC holding IMA4 ADPCM
    mpeg4Aac,     ///< AAC at 256 kb/s in fragmented MPEG-4
    wavPcm16,     ///< WAV holding 16-bit little-endian PCM
};

/// Encodes non-interleaved float frames into an audio file through FFmpeg. A regular file at
/// the path is replaced: the new one is made beside it and renamed over it once its header is
/// written, so the old file is never written into; a symbolic link or anything else that is
/// not a regular file is refused. The file stays readable
/// while it is written, so a process that dies keeps its recording up to the last sync: the
/// PCM and IMA4 headers are brought up to date every `kSyncSeconds` of audio, and MPEG-4 is
/// written in fragments of at most that length. Made and used by one thread at a time (the
/// recorder's writer thread); never the render thread.
class PLATFORM_API AudioFileWriter {
public:
    static constexpr double kSyncSeconds = 2.0;
    static constexpr std::uint32_t kMaxChannels = 2;
    static constexpr std::int64_t kAacBitRate = 256000;

    /// Creates the file at `path` for `channels` channels (1 or 2) at `sampleRate`, replacing
    /// a regular file there; fails when a link or anything but a regular file is there, the
    /// folder cannot take it or the format is refused, and leaves what was there untouched.
    static Result<std::unique_ptr<AudioFileWriter>> create(const std::string& path, AudioFileKind kind,
                                                           double sampleRate, std::uint32_t channels);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    /// Appends `frames` frames, one array per channel; samples are clipped to ±1.
    Status write(const float* const* channels, std::uint32_t frames);
    /// Encodes what is left, completes the file and closes it; later writes fail. The
    /// destructor finishes an unfinished file.
    Status finish();

    const std::string& path() const noexcept;
    std::uint32_t channelCount() const noexcept;
    double sampleRate() const noexcept;
    /// Frames handed to `write` so far.
    std::uint64_t framesWritten() const noexcept;
    /// Frames handed to `write` when the file was last synced (0 before the first sync).
    std::uint64_t framesAtLastSync() const noexcept;

private:
    struct Impl;
    explicit AudioFileWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
