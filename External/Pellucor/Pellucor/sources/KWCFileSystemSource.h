#pragma once
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Pellucor/sources/KWCFileSystemFileSearchOperation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Media/MediaLibrary.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class KWCFileSystemFolderGroup;
class KWCFileSystemMediaObject;

/// The type identifier of the file-system source's root group.
inline constexpr std::string_view KWCFileSystemGroupTypeIdentifier = "com.corvandine.FileSystem";

/// Folders of audio and video files as a media source, "file": the chosen root folders are
/// the child groups of its one root group; each folder group lists its sub-folders and the
/// files whose type identifier is one of the allowed ones (exactly, not by conformance), and
/// with roll-up every folder also answers the files of all folders below it. It keeps the
/// file objects its groups hold by URL, so a stored file reference finds its object again,
/// and searches below its root folders (KWCFileSystemFileSearchOperation). The source owns
/// the tree: its groups and searches refer back to it weakly. Main thread.
class KWCFileSystemSource : public KWCMediaSource {
    QB_OBJECT(KWCFileSystemSource)
public:
    using MediaObjectsByURL = std::map<platform::URL, platform::Ref<KWCFileSystemMediaObject>>;

    KWCFileSystemSource();
    KWCFileSystemSource(std::set<std::string> allowedContentTypes, bool rollupMediaObjectsIntoParentGroups);
    /// Cancels the search in flight.
    ~KWCFileSystemSource() override;

    const std::set<std::string>& allowedContentTypes() const noexcept { return _allowedContentTypes; }
    bool rollupMediaObjectsIntoParentGroups() const noexcept { return _rollup; }
    const platform::Ref<KWCMutableMediaGroup>& rootMediaGroup() const noexcept { return _rootMediaGroup; }

    /// Puts a new group for `folderURL` in place of one already there, else at the end, and
    /// answers it.
    platform::Ref<KWCFileSystemFolderGroup> addRootFolderURL(const platform::URL& folderURL);
    void removeRootFolderURL(const platform::URL& folderURL);
    /// Removes every root folder and forgets every file object.
    void removeAllRootFolderURLs();
    /// Moves the groups of `folderURLs`, in that order, to `index` of the remaining ones; an
    /// index below 0 or past them appends them. Unknown folders are ignored.
    void moveRootFolderURLs(const std::vector<platform::URL>& folderURLs, std::ptrdiff_t index);
    /// The root folders' URLs in order.
    std::vector<platform::URL> rootFolderURLs() const;

    /// The registered object of that file URL; the source's own "file:" prefix of a
    /// media-model URI is taken off first. Null when nothing is registered under it.
    platform::Ref<KWCMediaObject> mediaObjectForIdentifier(const std::string& identifier) override;
    void registerMediaObject(const platform::Ref<KWCFileSystemMediaObject>& object);
    /// Forgets the entry of the object's URL when it is that object.
    void unregisterMediaObject(const KWCFileSystemMediaObject& object);
    const MediaObjectsByURL& mediaObjectsMappedByURL() const noexcept { return _mediaObjectsByURL; }

    /// Cancels the search in flight and starts one below the root folders; unless it is
    /// cancelled, `progressBlock` gets the term, yes, the index's error if it failed, and the
    /// results group (none without root folders), on the main thread.
    void searchMediaObjects(const std::string& query, SearchProgressBlock progressBlock) override;
    /// The last search started.
    const platform::Ref<KWCFileSystemFileSearchOperation>& searchOperation() const noexcept { return _searchOperation; }
    /// The library whose index searches look in; the process's one when none is set.
    void setMediaLibrary(platform::Ref<platform::MediaLibrary> library);

    /// The source's queue, "file", which runs the searches.
    static platform::Ref<platform::OperationQueue> queue();

private:
    std::set<std::string> _allowedContentTypes;
    bool _rollup = false;
    platform::Ref<KWCMutableMediaGroup> _rootMediaGroup;
    MediaObjectsByURL _mediaObjectsByURL;
    platform::Ref<KWCFileSystemFileSearchOperation> _searchOperation;
    platform::Ref<platform::MediaLibrary> _mediaLibrary;
};
