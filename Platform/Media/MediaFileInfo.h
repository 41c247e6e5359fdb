#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <optional>
#include <string>

namespace platform {

/// What an audio or movie file says about itself: its common tags, its length and its first
/// sound stream's rates, read through FFmpeg. Tags are repaired to UTF-8 and cut to
/// `kLongestTag` bytes, so a hostile file cannot hand over megabytes of text. Every call opens
/// the file, does blocking work and closes it: worker threads only. Any thread.
struct PLATFORM_API MediaFileInfo {
    /// The longest tag text kept, in bytes.
    static constexpr std::size_t kLongestTag = 4096;
    /// Embedded pictures larger than this are ignored.
    static constexpr std::size_t kLargestArtwork = 16 * 1024 * 1024;

    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> genre;
    std::optional<std::string> comment;
    /// Seconds; 0 when the file does not say.
    double durationSeconds = 0.0;
    /// Of the first sound stream, when there is one.
    std::optional<double> sampleRate;
    /// The first sound stream's estimated data rate in bits per second, when known and above 0.
    std::optional<double> bitsPerSecond;
    /// Sound streams and picture streams (cover art not counted).
    int audioTrackCount = 0;
    int videoTrackCount = 0;

    /// The facts of the file at `path`; the error names the file and the fault.
    static Result<MediaFileInfo> read(const std::string& path);
    /// The bytes of the file's first embedded picture (cover art); an error naming the file
    /// when it has none, or only one larger than `kLargestArtwork`.
    static Result<Data> readArtwork(const std::string& path);
};

}  // namespace platform
