#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Media/MusicLibraryRecord.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>

namespace platform {

class MusicLibraryIndexWriter;

/// Brings the index in line with one folder tree: files that are new or changed (by size and
/// modification time) have their tags read and written, files that went are removed; in the
/// music folder, M3U playlists become the library's playlists with the entries that lie
/// inside the folder. Bad files never stop it: each is skipped, or indexed without the tag
/// that was cut, with one log line naming it (once per version of the file). Folders are
/// walked as FolderListing lists them: hidden entries left out, links followed inside the
/// root only, cycles caught. Owned by the library's scanning thread; blocks on the files.
class PLATFORM_API MusicLibraryScanner {
public:
    struct Root {
        MusicLibraryRoot kind = MusicLibraryRoot::music;
        std::string folder;
    };
    struct Summary {
        std::size_t written = 0;  ///< new and changed files
        std::size_t removed = 0;
        std::size_t unchanged = 0;
        std::size_t skipped = 0;  ///< bad files
        std::size_t playlists = 0;
    };
    /// Scanning thread: files done so far and the files found, after each file.
    using ProgressHandler = std::function<void(std::size_t done, std::size_t total)>;

    MusicLibraryScanner(std::string indexPath, MusicLibraryIndexWriter& writer);

    /// Scans `root`; stops early, writing nothing more, once `cancelled` is set. An error when
    /// the index cannot be read; a missing root folder empties the root's part of the index.
    Result<Summary> scan(const Root& root, const std::atomic<bool>& cancelled, const ProgressHandler& progress = {});

    /// The longest playlist file read, in bytes.
    static constexpr std::int64_t kLargestPlaylist = 16 * 1024 * 1024;

private:
    std::string _indexPath;
    MusicLibraryIndexWriter& _writer;
    /// Bad files already logged, by path, size and modification time.
    std::set<std::tuple<std::string, std::int64_t, std::int64_t>> _reported;
};

}  // namespace platform
