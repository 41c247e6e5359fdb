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

/// Decodes an Ogg Vorbis stream through FFmpeg's Ogg demuxer and Vorbis decoder into
/// non-interleaved float frames. A chained stream is read link by link, each with its own
/// channel count and rate, all delivered in the first link's format; positions are frames
/// of that format. Links that cannot be read are skipped. Used by one thread at a time.
class PLATFORM_API OggVorbisDecoder {
public:
    /// Links read at most; a stream with more fails to open.
    static constexpr std::size_t kMaxLinks = 1024;

    /// Opens a file; the error, of the domain "OVErrorDomain", carries a non-zero code and
    /// names the file and the fault.
    static Result<std::unique_ptr<OggVorbisDecoder>> open(const std::string& path);
    /// Opens bytes read through `source`: seekable, link by link, when it reports a size;
    /// otherwise read straight through.
    static Result<std::unique_ptr<OggVorbisDecoder>> open(const ByteSource& source, const std::string& name);
    ~OggVorbisDecoder();
    OggVorbisDecoder(const OggVorbisDecoder&) = delete;
    OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

    /// The rate in Hz and channel count of the delivered frames (the first link's).
    double sampleRate() const noexcept;
    std::uint32_t channelCount() const noexcept;
    bool isSeekable() const noexcept;
    /// Total frames of all links; negative when unknown (an unseekable stream).
    std::int64_t totalFrames() const noexcept;
    /// The frame of the next frame decoded.
    std::int64_t tell() const noexcept;
    /// Sample-exact seek within 0…totalFrames(); seekFailed outside or when unseekable.
    Status seek(std::int64_t frame);
    /// Decodes up to `frames` frames into every buffer of `into` (buffer i takes channel
    /// i modulo the delivered channels) and writes back the frames decoded; 0 at the end.
    /// decodingFailed when the data is broken.
    Status read(AudioBuffers& into, std::uint32_t& frames);

private:
    struct Impl;
    explicit OggVorbisDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
