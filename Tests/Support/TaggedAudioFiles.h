#pragma once

#include <string>

namespace qbtest {

/// Tiny audio files for the music library's tests and benches: a short silent template per
/// format ("mp3", "flac", "m4a", "mp4", "ogg"), encoded once per process with FFmpeg, copied and
/// tagged with TagLib. Any thread (the templates are made under a lock).
class TaggedAudioFiles {
public:
    struct Tags {
        std::string title;
        std::string artist;
        std::string album;
        std::string genre;
        std::string comment{};
        unsigned year = 0;
        unsigned track = 0;
    };
    /// The template of `extension`; empty when FFmpeg could not make it.
    static const std::string& templateFile(const std::string& extension);
    /// Copies the template of `path`'s extension to `path` (making its folders) and writes
    /// `tags` into the copy; false when either failed.
    static bool write(const std::string& path, const Tags& tags);
};

}  // namespace qbtest
