/*
 * Brings the index in line with the files on disk for one root. scan() loads what the index knows,
 * walks the folder, and compares the two by path, size and modification time; tags are read only
 * for files that are new or changed. Differences go to the writer's queue, so they may not be
 * committed yet when scan() returns; MusicLibraryIndexWriter::waitUntilWritten() waits for that.
 * For the music root, playlists are then compared by identifier and time, and their lines are
 * turned into the identifiers of the files they name.
 */
#include "Platform/Media/MusicLibraryScanner.h"

#include "Platform/Foundation/FolderListing.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Media/MusicLibraryIndexReader.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace platform {
namespace {

// The size and the time are those of the resolved file, while both paths keep the name under which
// the walk found it.
struct FoundFile {
    std::string path;
    std::string relativePath;
    std::int64_t size = 0;
    std::int64_t modified = 0;
};

std::string loweredExtension(const std::string& path)
{
    std::string extension = paths::extension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool isPlaylist(const std::string& extension) { return extension == "m3u" || extension == "m3u8"; }

/// Every media file and playlist under `root`, depth first, in name order.
void walk(const std::string& folder, const std::string& root, std::vector<FolderListing::Identity>& ancestors,
          std::vector<FoundFile>& media, std::vector<FoundFile>& playlists, const std::atomic<bool>& cancelled)
{
    if (cancelled.load(std::memory_order_acquire) || ancestors.size() > FolderListing::kMaximumDepth) return;
    Result<std::vector<FolderListing::Entry>> entries = FolderListing::list(folder, root, ancestors);
    if (!entries) {
        log("Warning: %s; its files are not indexed", entries.error().description().c_str());
        return;
    }
    for (const FolderListing::Entry& entry : *entries) {
        if (entry.isFolder) {
            // ancestors holds the folders from the root down to the one being listed, so push and
            // pop must stay paired around the recursion; otherwise finished siblings would pass
            // for parents and count towards the depth limit.
            ancestors.push_back(entry.identity);
            walk(entry.path, root, ancestors, media, playlists, cancelled);
            ancestors.pop_back();
            continue;
        }
        const std::string extension = loweredExtension(entry.path);
        const bool playlist = isPlaylist(extension);
        if (!playlist && !MusicFileTags::isMediaExtension(extension)) continue;
        struct stat facts {};
        // The resolved path is examined, so a link is judged by its target; what is gone or is not
        // a regular file is passed over.
        if (::stat(entry.resolvedPath.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) continue;
        // The cut drops the root and one slash: with root "/m", "/m/a/b.mp3" becomes "a/b.mp3".
        // This needs a root without a trailing slash, which scan() sees to. Seconds and
        // nanoseconds join into one number: 5 s and 7 ns give 5000000007.
        FoundFile file{entry.path, entry.path.substr(root.size() + 1), static_cast<std::int64_t>(facts.st_size),
                       static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec};
        (playlist ? playlists : media).push_back(std::move(file));
    }
}

/// The path inside `root` that an M3U line names, or empty when it names none inside it.
std::string entryInside(std::string line, const std::string& playlistFolder, const std::string& root)
{
    if (line.starts_with("file://")) {
        const URL url = URL::fromString(line);
        if (!url.isFileURL()) return {};
        line = url.path();
    }
    // A relative line counts from the playlist's own folder. In "/m/lists" with root "/m",
    // "../a/b.mp3" becomes "/m/a/b.mp3" and then "a/b.mp3"; "../../x.mp3" becomes "/x.mp3", which
    // relative to the root starts with ".." and is refused.
    std::filesystem::path path(line);
    if (path.is_relative()) path = std::filesystem::path(playlistFolder) / path;
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(root);
    if (relative.empty() || *relative.begin() == ".." || relative.is_absolute()) return {};
    // A link inside the folder may still lead out of it.
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, failed);
    const std::filesystem::path realRoot = std::filesystem::weakly_canonical(root, failed);
    if (failed) return {};
    const std::filesystem::path inside = real.lexically_relative(realRoot);
    if (inside.empty() || *inside.begin() == "..") return {};
    // The path as written is returned, not the one with links resolved, because files are indexed
    // under the path the walk found and the identifier is a hash of that path.
    return relative.generic_string();
}

/// The playlist's entries that are files inside `root`, in order; logs one line for a
/// playlist that cannot be read.
std::optional<std::vector<std::uint64_t>> readPlaylist(const FoundFile& file, const std::string& root)
{
    if (file.size > MusicLibraryScanner::kLargestPlaylist) {
        log("Warning: %s: a playlist larger than 16 MiB is not read", file.path.c_str());
        return std::nullopt;
    }
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        log("Warning: %s: the playlist cannot be read", file.path.c_str());
        return std::nullopt;
    }
    std::vector<std::uint64_t> items;
    const std::string folder = paths::deletingLastComponent(file.path);
    std::string line;
    while (std::getline(in, line)) {
        if (items.empty() && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        // This comes after the trimming, so a line of nothing but blanks or a carriage return is
        // skipped too. Lines starting with # are M3U comments and directives.
        if (line.empty() || line.front() == '#') continue;
        const std::string relative = entryInside(line, folder, root);
        if (!relative.empty()) items.push_back(MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, relative));
    }
    return items;
}

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

MusicLibraryScanner::MusicLibraryScanner(std::string indexPath, MusicLibraryIndexWriter& writer)
    : _indexPath(std::move(indexPath)), _writer(writer)
{
}

Result<MusicLibraryScanner::Summary> MusicLibraryScanner::scan(const Root& root, const std::atomic<bool>& cancelled,
                                                               const ProgressHandler& progress)
{
    Result<MusicLibraryIndexReader> reader = MusicLibraryIndexReader::open(_indexPath);
    if (!reader) return reader.error();
    Result<std::unordered_map<std::string, MusicLibraryIndexReader::FileState>> known = reader->fileStates(root.kind);
    if (!known) return known.error();

    std::vector<FoundFile> media, playlists;
    std::error_code missing;
    // Normalizing and trimming give one spelling of the root, "/m/x/.." becoming "/m", so the
    // relative paths match the keys stored by earlier scans.
    std::string folder = std::filesystem::path(root.folder).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (std::filesystem::is_directory(folder, missing)) {
        Result<FolderListing::Identity> identity = FolderListing::identityOf(folder);
        std::vector<FolderListing::Identity> ancestors;
        if (identity) ancestors.push_back(*identity);
        walk(folder, folder, ancestors, media, playlists, cancelled);
    }
    // A cancelled walk has seen only some of the files. Going on would take the others for deleted
    // and remove them from the index, so nothing is queued.
    if (cancelled.load(std::memory_order_acquire)) return Summary{};

    Summary summary;
    std::unordered_set<std::string> seen;
    const double now = secondsNow();
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (cancelled.load(std::memory_order_acquire)) return summary;
        const FoundFile& file = media[i];
        // Noted before the tags are read, so a file that is present but unreadable is not removed
        // a second time by the loop over known files.
        seen.insert(file.relativePath);
        const auto found = known->find(file.relativePath);
        if (found != known->end() && found->second.fileSize == file.size && found->second.modificationTime == file.modified) {
            ++summary.unchanged;
        } else if (Result<MusicFileTags> tags = MusicFileTags::read(file.path); !tags) {
            ++summary.skipped;
            // An unreadable file has no row and is tried again on each scan; _reported keeps the
            // warning to once per path, size and time, so it returns only when the file changes.
            if (_reported.emplace(file.path, file.size, file.modified).second)
                log("Warning: %s; the file is not indexed", tags.error().description().c_str());
            if (found != known->end()) _writer.remove(found->second.persistentID);
        } else {
            if (!tags->warnings.empty() && _reported.emplace(file.path, file.size, file.modified).second) {
                std::string said;
                for (const std::string& warning : tags->warnings) said += (said.empty() ? "" : "; ") + warning;
                log("Warning: %s: %s", file.path.c_str(), said.c_str());
            }
            MusicLibraryRecord record;
            record.root = root.kind;
            record.relativePath = file.relativePath;
            record.persistentID = MusicLibraryRecord::persistentIDFor(root.kind, file.relativePath);
            record.fileSize = file.size;
            record.modificationTime = file.modified;
            const bool video = MusicFileTags::isVideoExtension(loweredExtension(file.path));
            record.mediaType = video ? MusicLibraryRecord::kMediaTypeMusicVideo : MusicLibraryRecord::kMediaTypeMusic;
            tags->warnings.clear();
            record.tags = std::move(*tags);
            // A changed file keeps the date it was first added. New files share the one time taken
            // before the loop, so those found by the same scan carry the same date.
            record.addedDate = found != known->end() ? found->second.addedDate : now;
            _writer.write(std::move(record));
            ++summary.written;
        }
        if (progress) progress(i + 1, media.size());
    }
    // What the index knew and the walk did not find is gone or was moved; a moved file was written
    // above under its new path and so has a new identifier.
    for (const auto& [relativePath, state] : *known) {
        if (seen.count(relativePath)) continue;
        _writer.remove(state.persistentID);
        ++summary.removed;
    }

    if (root.kind == MusicLibraryRoot::music) {
        Result<std::vector<MusicLibraryIndexReader::Playlist>> stored = reader->playlists();
        if (!stored) return stored.error();
        std::unordered_set<std::uint64_t> present;
        for (const FoundFile& file : playlists) {
            const std::uint64_t id = MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, file.relativePath);
            present.insert(id);
            // A playlist counts as unchanged when its identifier, hence its path, and its
            // modification time both match a stored one; then the file is not opened.
            const auto same = std::find_if(stored->begin(), stored->end(), [&](const auto& playlist) {
                return playlist.persistentID == id && playlist.modificationTime == file.modified;
            });
            if (same != stored->end()) continue;
            std::optional<std::vector<std::uint64_t>> items = readPlaylist(file, folder);
            // No value means the file could not be read, unlike an empty list, which is written as
            // an empty playlist. Its identifier is already in present, so the stored version
            // stays.
            if (!items) continue;
            _writer.write(MusicLibraryIndexWriter::Playlist{id, file.relativePath, paths::deletingExtension(paths::lastComponent(file.path)),
                                                            file.modified, std::move(*items)});
            ++summary.playlists;
        }
        for (const auto& playlist : *stored)
            if (!present.count(playlist.persistentID)) _writer.removePlaylist(playlist.persistentID);
    }
    return summary;
}

}  // namespace platform
