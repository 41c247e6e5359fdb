#pragma once
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Platform/Foundation/FolderListing.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FolderEntriesWatcher;
}
class KWCFileSystemMediaObject;
class KWCFileSystemSource;

/// The type identifier of a folder group.
inline constexpr std::string_view KWCFileSystemFolderGroupTypeIdentifier = "com.corvandine.FileSystem.FolderGroup";

/// One folder of the file-system source: its sub-folders as child groups and its files of the
/// source's allowed types as file media objects, each listed on demand on the folder queue
/// (five at a time) and applied on the main thread; with roll-up both are listed at once and
/// the group also answers the files of every folder below it. Listings follow a link only
/// when it stays inside the root folder, leave out a folder that is one of its own ancestors
/// (by device and inode) and stop at FolderListing's depth. While the group exists it follows
/// its folder's entries on disk: a file written or moved in is added at the end, a new folder
/// becomes a child group, a deleted entry leaves. Its identifier is the folder URL's string.
/// Main thread.
class KWCFileSystemFolderGroup : public KWCMutableMediaGroup {
    QB_OBJECT(KWCFileSystemFolderGroup)
public:
    static inline const platform::Key kLoadingMediaGroups{"loadingMediaGroups"};
    using MediaObjectsByURL = std::map<platform::URL, platform::Ref<KWCFileSystemMediaObject>>;

    KWCFileSystemFolderGroup() = default;
    /// A group for `folderURL` found in `parent` (none for a root folder) of `source`.
    KWCFileSystemFolderGroup(const platform::URL& folderURL, const platform::Ref<KWCFileSystemFolderGroup>& parent,
                             const platform::Ref<KWCFileSystemSource>& source);
    /// Stops following the folder, cancels the listings and unregisters its files from the
    /// source.
    ~KWCFileSystemFolderGroup() override;

    const platform::URL& folderURL() const noexcept { return _folderURL; }
    platform::Ref<KWCFileSystemSource> fileSystemSource() const;
    /// The name set, else the folder's name; a ".localized" one is looked up in the main
    /// bundle's texts and shown without that ending when they do not know it.
    std::string name() const override;

    /// Queue a listing of the sub-folders, or of the files.
    void loadMediaGroups();
    void loadMediaObjects();
    bool isLoadingMediaGroups() const noexcept { return _loadingMediaGroups; }
    bool isLoadingMediaObjects() const noexcept { return _loadingMediaObjects; }
    bool isLoading() const override { return _loadingMediaGroups || _loadingMediaObjects; }
    platform::Ref<platform::Operation> childGroupsLoadOperation() const { return _childGroupsLoadOperation; }
    platform::Ref<platform::Operation> mediaObjectsLoadOperation() const { return _mediaObjectsLoadOperation; }

    /// The sub-folders; the first asking starts their listing, none until it ends.
    const std::optional<KWCMediaGroupArray>& childGroups() override;
    /// The files; the first asking starts their listing. With roll-up: the group's own files
    /// followed, sub-folder by sub-folder, by theirs.
    const std::optional<KWCMediaObjectArray>& mediaObjects() override;
    bool containsMediaObject(const KWCMediaObject& object) const override;
    const MediaObjectsByURL& mediaObjectsMappedByURL() const noexcept { return _mediaObjectsByURL; }

    /// Brings the group up to date with the entry `itemURL` of its folder: a new folder
    /// becomes a child group, a new file of an allowed type is added (once), a gone one is
    /// removed. Entries deeper down, of other types, or met while a listing runs change
    /// nothing.
    void presentedSubitemDidChangeAtURL(const platform::URL& itemURL);

    /// The folder queue: listings, five at a time.
    static platform::Ref<platform::OperationQueue> queue();
    /// `folderURL` without a closing "/", the form groups are made and found with.
    static platform::URL normalizedFolderURL(const platform::URL& folderURL);

private:
    std::string folderPath() const { return _folderURL.path(); }
    static bool isAllowedFile(const platform::FolderListing::Entry& entry, const std::set<std::string>& allowed);
    platform::Ref<KWCFileSystemFolderGroup> makeChildGroup(const std::string& path);
    platform::Ref<KWCFileSystemMediaObject> makeMediaObject(const std::string& path);
    void applyChildGroups(const std::vector<std::string>& folders);
    void applyMediaObjects(const std::vector<std::string>& files);
    void enter(const platform::Ref<KWCFileSystemMediaObject>& object);
    void removeEntry(const platform::URL& itemURL);
    void mediaGroupMediaObjectsDidChange(const platform::Notification& notification);
    void setLoadingMediaGroups(bool loading);
    void setLoadingMediaObjects(bool loading);

    platform::URL _folderURL;
    std::string _rootPath;
    /// The identities of the root folder down to this one, its own last.
    std::vector<platform::FolderListing::Identity> _ancestors;
    platform::Weak<KWCFileSystemSource> _fileSystemSource;
    std::set<std::string> _allowedContentTypes;
    bool _rollup = false;
    MediaObjectsByURL _mediaObjectsByURL;
    platform::Ref<platform::Operation> _childGroupsLoadOperation;
    platform::Ref<platform::Operation> _mediaObjectsLoadOperation;
    bool _loadingMediaGroups = false;
    bool _loadingMediaObjects = false;
    mutable std::optional<std::string> _displayName;
    std::optional<KWCMediaObjectArray> _rolledUpMediaObjects;
    std::unique_ptr<platform::FolderEntriesWatcher> _watcher;
    platform::NotificationCenter::Token _groupChanges;
};
