#pragma once
#include "Platform/Audio/ByteSource.h"
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <optional>

namespace platform {

/// The encoder's account of an MP3 file, from the Xing/Info frame that leads its audio and
/// the LAME extension that follows the Xing fields: how many frames the file holds, how many
/// samples of silence the encoder put before the music (its delay) and after it (padding to
/// fill the last frame). Read from the file's first bytes; any thread.
struct PLATFORM_API Mp3InfoTag {
    /// Bytes searched for the first frame after the ID3v2 tags.
    static constexpr std::int64_t kSearchBytes = 65536;

    std::int64_t audioFrames = 0;     // MPEG frames after the Info frame
    int samplesPerFrame = 0;          // 1,152 for MPEG-1, 576 for MPEG-2 and 2.5
    int sampleRate = 0;
    int encoderDelay = 0;             // samples
    int endPadding = 0;               // samples

    /// The samples the encoder was given.
    std::int64_t encodedSamples() const noexcept
    {
        return audioFrames * samplesPerFrame - encoderDelay - endPadding;
    }

    /// The tag of the file `source` reads, when its first frame carries a frame count and
    /// delays; nothing otherwise (no Info frame, no LAME extension, bytes cut short).
    static std::optional<Mp3InfoTag> read(const ByteSource& source);
};

}  // namespace platform
