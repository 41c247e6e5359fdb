/*
 * Lists folders for display or recursion, following symbolic links only while they stay inside a
 * root and do not lead back into a folder being walked. `list` and `entry` both leave the decision
 * on a path to `entryInside`; `collectFiles` calls `list` for each folder and passes down the
 * identities of the folders above it, which is how loops are found.
 */
#include "Platform/Foundation/FolderListing.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>

namespace platform {

Result<FolderListing::Identity> FolderListing::identityOf(const std::string& path)
{
    const Result<FileManager::Attributes> attributes = FileManager::attributes(path);
    if (!attributes) return attributes.error();
    return Identity{attributes->device, attributes->inode};
}

Result<std::vector<FolderListing::Entry>> FolderListing::list(const std::string& folder, const std::string& root,
                                                              const std::vector<Identity>& ancestors)
{
    std::vector<Entry> entries;
    // Too deep gives an empty list, not an error, so a walk just stops here. A chain of exactly
    // `kMaximumDepth` ancestors is still listed.
    if (ancestors.size() > kMaximumDepth) return entries;
    const Result<std::vector<std::string>> names = FileManager::contentsOfFolder(folder);
    if (!names) return names.error();
    // A root that cannot be resolved is no error here: `entryInside` then leaves out links but
    // keeps plain entries.
    const Result<std::string> resolvedRoot = FileManager::resolvingSymbolicLinks(root);
    for (const std::string& name : *names) {
        if (name.starts_with('.')) continue;
        if (std::optional<Entry> found = entryInside(paths::join(folder, name), resolvedRoot, ancestors)) entries.push_back(std::move(*found));
    }
    return entries;
}

// Unlike `list`, this does not leave out names that start with a dot.
std::optional<FolderListing::Entry> FolderListing::entry(const std::string& path, const std::string& root,
                                                         const std::vector<Identity>& ancestors)
{
    if (ancestors.size() > kMaximumDepth) return std::nullopt;
    return entryInside(path, FileManager::resolvingSymbolicLinks(root), ancestors);
}

std::vector<FolderListing::Entry> FolderListing::filesBelow(const std::string& root)
{
    std::vector<Entry> files;
    const Result<Identity> identity = identityOf(root);
    if (!identity) return files;
    // The root's own identity starts the chain, so a link back to the root is not entered.
    std::vector<Identity> ancestors{*identity};
    collectFiles(root, root, ancestors, files);
    return files;
}

void FolderListing::collectFiles(const std::string& folder, const std::string& root, std::vector<Identity>& ancestors,
                                 std::vector<Entry>& files)
{
    Result<std::vector<Entry>> entries = list(folder, root, ancestors);
    // A folder that cannot be read is passed over, and the files found elsewhere are kept.
    if (!entries) return;
    for (Entry& entry : *entries) {
        if (!entry.isFolder) {
            files.push_back(std::move(entry));
            continue;
        }
        // The chain holds only the folders above the current one, so the pop must match the push.
        // Two links to one folder side by side are therefore both walked; only a loop is cut.
        ancestors.push_back(entry.identity);
        collectFiles(entry.path, root, ancestors, files);
        ancestors.pop_back();
    }
}

std::optional<FolderListing::Entry> FolderListing::entryInside(const std::string& path, const Result<std::string>& resolvedRoot,
                                                               const std::vector<Identity>& ancestors)
{
    Entry entry;
    entry.path = path;
    const Result<FileManager::Attributes> attributes = FileManager::attributes(entry.path);
    const Result<std::string> resolved = FileManager::resolvingSymbolicLinks(entry.path);
    if (!attributes || !resolved) return std::nullopt;  // a dangling link, or gone meanwhile
    // The target decides, not where the link lies: with root "/r", a link "/r/x" to "/r/d" is kept
    // and one to "/s" is left out.
    if (attributes->isSymbolicLink && (!resolvedRoot || !FileManager::isInsideFolder(*resolved, *resolvedRoot))) return std::nullopt;
    entry.resolvedPath = *resolved;
    entry.isFolder = attributes->isFolder;
    entry.identity = {attributes->device, attributes->inode};
    // With "/r/a/up" linking to "/r", the identity of "/r" is already in the chain, so "up" is
    // dropped and recursion ends. Device and inode are compared because the paths differ.
    if (entry.isFolder && std::find(ancestors.begin(), ancestors.end(), entry.identity) != ancestors.end()) return std::nullopt;
    return entry;
}

}  // namespace platform
