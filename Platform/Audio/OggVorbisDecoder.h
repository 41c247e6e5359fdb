#pragma once
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/ByteSource.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Status.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// Decodes an Ogg Vorbis stream through libvorbisfile into non-interleaved float frames at
/// the file's own rate. Positions are PCM frames of the file. Used by one thread at a time.
class PLATFORM_API OggVorbisDecoder {
public:
    /// Opens a file; the error carries libvorbisfile's code and names the file.
    static Result<std::unique_ptr<OggVorbisDecoder>> open(const std::string& path);
    /// Opens bytes read through `source` (seekable when it reports a size).
    static Result<std::unique_ptr<OggVorbisDecoder>> open(const ByteSource& source, const std::string& name);
    ~OggVorbisDecoder();
    OggVorbisDecoder(const OggVorbisDecoder&) = delete;
    OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

    /// The current link's rate in Hz and channel count.
    double sampleRate() const noexcept;
    std::uint32_t channelCount() const noexcept;
    bool isSeekable() const noexcept;
    /// Total PCM frames of all links; negative when unknown (an unseekable stream).
    std::int64_t totalFrames() const noexcept;
    /// The PCM frame of the next frame decoded; negative on failure.
    std::int64_t tell() const noexcept;
    /// Sample-exact seek; the status carries libvorbisfile's code on failure.
    Status seek(std::int64_t frame);
    /// Decodes up to `frames` frames into every buffer of `into` (buffer i takes channel
    /// i modulo the file's channels) and writes back the frames decoded; 0 at the end.
    /// The status carries libvorbisfile's code on a decoding error.
    Status read(AudioBuffers& into, std::uint32_t& frames);

private:
    struct Impl;
    explicit OggVorbisDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
