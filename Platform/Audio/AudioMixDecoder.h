#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/ByteSource.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioFileDecoder;

/// Decodes the mix of every audio track of a file (a movie with a second sound track, say):
/// one AudioFileDecoder per track, all delivering the same client format, summed. The first
/// track sets the file format, and positions and the length count in its frames; the mix
/// lasts as long as its longest track. A track beyond the first that cannot be opened, or
/// whose data breaks, leaves the mix with one log line. Made and used by one thread at a time.
class PLATFORM_API AudioMixDecoder {
public:
    /// Opens every audio track of a file; the error is the first track's.
    static Result<std::unique_ptr<AudioMixDecoder>> open(const std::string& path);
    /// Opens every audio track of the bytes `source` reads; `name` is used in errors.
    static Result<std::unique_ptr<AudioMixDecoder>> open(const ByteSource& source, const std::string& name);
    ~AudioMixDecoder();
    AudioMixDecoder(const AudioMixDecoder&) = delete;
    AudioMixDecoder& operator=(const AudioMixDecoder&) = delete;

    /// The first track's rate and channel count.
    StreamFormat fileFormat() const noexcept;
    /// As AudioFileDecoder::setClientFormat, for every track.
    Status setClientFormat(const StreamFormat& format);
    StreamFormat clientFormat() const noexcept;
    /// The longest track's length in file frames; 0 when no container says.
    std::int64_t lengthFrames() const noexcept;
    /// The file frame of the next frame delivered.
    std::int64_t tell() const noexcept;
    /// Moves every track to a file frame (clamped at 0); seekFailed when the first cannot.
    Status seek(std::int64_t fileFrame);
    /// Decodes up to `frames` client frames of the mix into `into` and writes back how many
    /// it delivered: 0 with success once every track has ended; decodingFailed when the first
    /// track's data is broken.
    Status read(AudioBuffers& into, std::uint32_t& frames);

private:
    template <class OpenTrack>
    static Result<std::unique_ptr<AudioMixDecoder>> openTracks(const std::string& name, OpenTrack openTrack);
    explicit AudioMixDecoder(std::vector<std::unique_ptr<AudioFileDecoder>> tracks, std::string name);
    // A track's frame for a frame of the first track.
    std::int64_t trackFrame(std::size_t track, std::int64_t fileFrame) const;
    void dropTrack(std::size_t track, const char* why);

    std::vector<std::unique_ptr<AudioFileDecoder>> _tracks;
    std::string _name;
    AudioBufferStorage _scratch;   // one track's frames before they are added in
    std::int64_t _seekBase = 0;
    std::int64_t _delivered = 0;   // client frames since the last seek
};

}  // namespace platform
