#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// One level of a folder as a library shows it: hidden entries left out; a symbolic link
/// followed only when its target lies inside the root folder being browsed; a folder that is
/// one of the folders above it (by device and inode, so no path trick hides a cycle) left out;
/// nothing listed past `kMaximumDepth` levels. Blocks on the file system: worker threads.
/// Stateless; any thread.
class PLATFORM_API FolderListing {
public:
    /// Folders nested deeper than this below the root are not listed.
    static constexpr std::size_t kMaximumDepth = 64;

    /// A file's identity on this machine.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    struct Entry {
        std::string path;          ///< as listed, inside the folder
        std::string resolvedPath;  ///< with every link resolved
        bool isFolder = false;
        Identity identity;
    };

    /// The identity of what `path` leads to; an error naming it when nothing is there.
    static Result<Identity> identityOf(const std::string& path);
    /// The entries of `folder`, sorted by name. `ancestors` are the identities of `folder` and
    /// of every folder above it up to the root; `root` is the browsed root folder. An error
    /// names a folder that cannot be read; entries that cannot be read are left out.
    static Result<std::vector<Entry>> list(const std::string& folder, const std::string& root,
                                           const std::vector<Identity>& ancestors);
    /// The entry at `path` inside the folder whose `ancestors` are given, by the same rules as
    /// `list` (hidden ones included: the caller names it); none when the rules leave it out or
    /// nothing is there.
    static std::optional<Entry> entry(const std::string& path, const std::string& root, const std::vector<Identity>& ancestors);
    /// Every file below the folder `root` by the rules of `list`, depth first in name order: a
    /// sub-folder's files come before its next sibling. Folders that cannot be read are
    /// skipped.
    static std::vector<Entry> filesBelow(const std::string& root);

private:
    static void collectFiles(const std::string& folder, const std::string& root, std::vector<Identity>& ancestors,
                             std::vector<Entry>& files);
    static std::optional<Entry> entryInside(const std::string& path, const Result<std::string>& resolvedRoot,
                                            const std::vector<Identity>& ancestors);
};

}  // namespace platform
