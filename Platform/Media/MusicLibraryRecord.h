#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Media/MusicFileTags.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// The folders the music library index covers: the user's music folder, whose files are the
/// music library's items, and the program's own documents folder, kept for the file search.
enum class MusicLibraryRoot : std::int32_t { music = 0, documents = 1 };

/// One indexed file as the index stores it. A plain value; any thread.
struct PLATFORM_API MusicLibraryRecord {
    /// Media-type bits of the items: music, and music video for movies in the music folder.
    static constexpr std::uint64_t kMediaTypeMusic = 0x1;
    static constexpr std::uint64_t kMediaTypeMusicVideo = 0x800;

    /// Never 0; made from the root and the path inside it, so a rebuilt index gives the same.
    std::uint64_t persistentID = 0;
    MusicLibraryRoot root = MusicLibraryRoot::music;
    /// Inside the root, '/'-separated, no leading slash.
    std::string relativePath;
    std::int64_t fileSize = 0;
    /// Nanoseconds since 1970, as the file system states it.
    std::int64_t modificationTime = 0;
    std::uint64_t mediaType = kMediaTypeMusic;
    MusicFileTags tags;
    /// Seconds since 1970 when the file first reached the index.
    double addedDate = 0.0;

    /// The persistent identifier of the file at `relativePath` in `root`: a 64-bit hash of both,
    /// never 0.
    static std::uint64_t persistentIDFor(MusicLibraryRoot root, std::string_view relativePath);
    /// The text a search looks through, folded (lower case, no accents): the tags' texts and the
    /// file's name.
    std::string searchText() const;
    /// The file's name without its folders.
    std::string fileName() const;
};

}  // namespace platform
