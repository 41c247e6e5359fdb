#pragma once
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/ByteSource.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Status.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// Decodes one audio stream of a file (the best one, or the track asked for) (WAV, AIFF/AIFC, CAF, MP3, AAC/M4A, ALAC, FLAC,
/// the sound of movies…) through FFmpeg into non-interleaved float frames of a client format
/// (any rate, converted by the program's SampleRateConverter; any channel count; a mono file
/// fills every client channel alike). Positions
/// are file frames at the file's own rate, counted from the first real sample, so encoder
/// priming never shows; where the encoder's tag (MP3's LAME tag) or the container (MPEG-4's
/// edit list) states the frames the encoder was given, that is the length and the end padding
/// never shows either. Seeks are sample-exact. Made and used by one thread at a time.
///
/// What a file states is bounded before anything is made from it: files whose rate lies
/// outside kMinSampleRate…kMaxSampleRate, with more than kMaxChannels channels, or whose
/// length no file of their size can hold, fail to open; a decoded frame outside the bounds
/// counts as broken data. Memory stays bounded too: a long decoded frame is converted a
/// slice at a time, as reads ask for it.
class PLATFORM_API AudioFileDecoder {
public:
    /// Hears frames at the rate they were decoded at (after the channel mix), before they are
    /// converted to the client's rate: `channels` arrays of `frames` samples.
    using DecodedFramesObserver = void (*)(void* context, const float* const* channels, std::uint32_t channelCount,
                                           std::uint32_t frames, double sampleRate);

    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 768000;
    static constexpr int kMaxChannels = 64;

    /// Opens a file; the error names the file and the fault.
    static Result<std::unique_ptr<AudioFileDecoder>> open(const std::string& path);
    /// Opens bytes read through `source`; `name` is used in errors. With `container` (an
    /// FFmpeg demuxer name such as "ogg") the bytes are read as that container only.
    static Result<std::unique_ptr<AudioFileDecoder>> open(const ByteSource& source, const std::string& name,
                                                          const char* container = nullptr);
    /// As open, for audio track `track` of the file (counted among its audio streams from 0)
    /// instead of the best one.
    static Result<std::unique_ptr<AudioFileDecoder>> openTrack(const std::string& path, int track);
    static Result<std::unique_ptr<AudioFileDecoder>> openTrack(const ByteSource& source, const std::string& name,
                                                               int track);
    ~AudioFileDecoder();
    AudioFileDecoder(const AudioFileDecoder&) = delete;
    AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

    /// The file's own rate and channel count.
    StreamFormat fileFormat() const noexcept;
    /// The audio tracks (streams) the file holds, this one among them.
    int audioTrackCount() const noexcept;
    /// The codec's short name ("mp3", "aac", "pcm_s16le", …).
    std::string codecName() const;
    /// Sets the rate and channel count of delivered frames and seeks to the current position
    /// again; formatNotSupported for an interleaved or empty format.
    Status setClientFormat(const StreamFormat& format);
    StreamFormat clientFormat() const noexcept;
    /// The length in file frames; 0 when the container does not say.
    std::int64_t lengthFrames() const noexcept;
    /// The file frame of the next frame delivered.
    std::int64_t tell() const noexcept;
    /// Moves to a file frame (clamped at 0); seekFailed when the file cannot seek there.
    Status seek(std::int64_t fileFrame);
    /// Decodes up to `frames` client frames into `into` (one buffer per client channel) and
    /// writes back how many it delivered: 0 with success at the end of the stream,
    /// decodingFailed when the data is broken.
    Status read(AudioBuffers& into, std::uint32_t& frames);
    /// Hands every frame that is converted to the client's rate to `observer` first, as reads
    /// decode it (frames the client rate needs no conversion for are not handed over); null
    /// stops it. On the thread that reads.
    void setDecodedFramesObserver(DecodedFramesObserver observer, void* context) noexcept;

private:
    struct Impl;
    explicit AudioFileDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
