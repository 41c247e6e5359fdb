#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The tags and sound facts of one audio or video file as the music library keeps them, read
/// with TagLib (FFmpeg for the containers TagLib does not know). Texts are repaired to UTF-8
/// and cut to `kLongestTag` bytes; whatever was cut or dropped is named in `warnings`, so the
/// caller logs one line for the file. Opens and reads the file: worker threads. Any thread.
struct PLATFORM_API MusicFileTags {
    /// The longest tag text kept, in bytes.
    static constexpr std::size_t kLongestTag = 4096;

    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> albumTitle;
    std::optional<std::string> albumArtist;
    std::optional<std::string> genre;
    std::optional<std::string> composer;
    std::optional<std::string> grouping;
    std::optional<std::string> comments;
    std::int64_t year = 0;
    std::int64_t trackNumber = 0;
    std::int64_t discNumber = 0;
    /// Seconds; 0 when the file does not say.
    double durationSeconds = 0.0;
    /// Kilobits per second; 0 when unknown.
    std::int64_t bitRate = 0;
    std::int64_t sampleRate = 0;
    /// What was cut or dropped, for the caller's one log line.
    std::vector<std::string> warnings;

    /// The tags of the file at `path`; an error naming the file when it is unreadable, empty,
    /// truncated or not a media file at all.
    static Result<MusicFileTags> read(const std::string& path);
    /// Whether a file with that extension (any case, without the dot) can be a library item.
    static bool isMediaExtension(std::string_view extension);
    /// Whether that extension names a movie, which the music library keeps as a music video.
    static bool isVideoExtension(std::string_view extension);
};

}  // namespace platform
