#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// File and folder operations on paths. Every failure comes back as an Error that names the
/// path and the fault; nothing throws. Stateless; any thread but the render thread (every
/// call does blocking I/O).
class PLATFORM_API FileManager {
public:
    /// What `attributes` reports about one path.
    struct Attributes {
        std::uint64_t sizeInBytes = 0;  ///< of the link's target for a symbolic link
        Date modificationDate;          ///< of the link's target for a symbolic link
        bool isFolder = false;          ///< also true for a link to a folder
        bool isSymbolicLink = false;    ///< the path itself is a link
        std::optional<Date> creationDate;  ///< when the file system records one
        std::uint64_t device = 0;       ///< with `inode`, the file's identity on this machine
        std::uint64_t inode = 0;
    };

    /// Whether something is at `path`, following symbolic links (a dangling link is not).
    static bool exists(const std::string& path);
    /// Whether `path` is a folder or a link to one.
    static bool isFolder(const std::string& path);
    /// Creates the folder and any missing parents; succeeds when it already is a folder.
    static VoidResult createFolder(const std::string& path);
    /// Moves a file or folder; fails, changing nothing, when anything is already at `to`.
    static VoidResult move(const std::string& from, const std::string& to);
    /// Moves an unreadable file aside as "<name>.unreadable-<n>" under the next number, so
    /// that nothing overwrites what may still be recovered from it, and removes all but the
    /// newest `keptCopies` such copies; the copy's path.
    static Result<std::string> keepAside(const std::string& path, std::size_t keptCopies);
    /// Copies a file or a folder tree (links stay links); fails when anything is at `to`.
    static VoidResult copy(const std::string& from, const std::string& to);
    /// Removes a file, a link (not its target) or a whole folder tree.
    static VoidResult remove(const std::string& path);
    /// The names in a folder, sorted, without "." and "..".
    static Result<std::vector<std::string>> contentsOfFolder(const std::string& path);
    /// Every path below a folder, relative to it, sorted; links to folders are not entered.
    static Result<std::vector<std::string>> walk(const std::string& path);
    /// Removes the regular files inside `folder` that `keep` (given each file's path) does not
    /// keep, then the folders below it that are left empty, deepest first. Nothing outside the
    /// folder is ever touched: `folder` itself must be a folder, not a link to one; links and
    /// other entries that are no regular file or folder stay as they are and are never entered;
    /// and each step is taken from the folder opened before it, so a link put in place meanwhile
    /// is not followed either. Gives how many files went; an error when `folder` cannot be opened
    /// as a folder of its own.
    static Result<std::size_t> removeFilesInside(const std::string& folder, const std::function<bool(const std::string& path)>& keep);
    /// The absolute path with every symbolic link and "." / ".." resolved; fails when
    /// the path or a link's target does not exist.
    static Result<std::string> resolvingSymbolicLinks(const std::string& path);
    /// Whether `path`, once resolved, lies inside `folder` (or is it). For paths that outside
    /// data names; false when either does not exist.
    static bool isInsideFolder(const std::string& path, const std::string& folder);
    /// Size, date and kind; a link reports its target's size, date and kind where it resolves.
    static Result<Attributes> attributes(const std::string& path);
    /// The whole file.
    static Result<Data> readFile(const std::string& path);
    /// The whole file when it holds at most `maximumBytes`; a longer one is refused, naming the
    /// file, without reading it whole.
    static Result<Data> readFile(const std::string& path, std::uint64_t maximumBytes);
    /// Writes `bytes` to a new hidden temporary file in the target's folder, flushes it to the
    /// disk, renames it over `path` and flushes the folder, so a reader sees the old or the new
    /// contents, never a part, even after a crash. Through a symbolic link the link's final
    /// target is written and the link kept. An existing file's permissions are kept; a new
    /// file gets 0666 less the umask. The one way the program writes a file.
    static VoidResult writeAtomically(const Data& bytes, const std::string& path);
    /// A new file open for reading and writing.
    struct TemporaryFile {
        int descriptor = -1;
        std::string path;
    };
    /// Creates the kind of hidden temporary file that `writeAtomically` writes, beside `path`,
    /// for a writer that renames it over `path` itself; the caller closes the descriptor.
    static Result<TemporaryFile> createTemporaryFileBeside(const std::string& path);
    /// Removes the temporary files that `writeAtomically` (or a `createTemporaryFileBeside`
    /// writer) left in `folder` when their writer
    /// died before the rename (their writing process is no longer running); gives how many.
    /// Called at start-up for the folders the program writes in.
    static std::size_t removeStaleTemporaryFiles(const std::string& folder);
};

}  // namespace platform
