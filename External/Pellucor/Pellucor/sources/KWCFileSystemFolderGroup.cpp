/*
 * Presents a folder on disk as a media group, with its subfolders as child groups and its files of
 * allowed types as media objects. Each of the two lists is read on a shared background queue and
 * applied on the main thread, where the group's state is kept. Reading starts when a list is first
 * asked for, or at construction when files are rolled up into parent groups. After that a folder
 * watcher reports single entries, which are added or removed without listing the folder again.
 * Files entered here are also registered with the source, and the registration is undone when they
 * leave or the group is destroyed.
 */
#include "Pellucor/sources/KWCFileSystemFolderGroup.h"

#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/sources/KWCFileSystemSource.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/FolderEntriesWatcher.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/UniformType.h"

#include <cerrno>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <utility>

using platform::FolderListing;
using platform::Ref;
using platform::URL;
using platform::Weak;

namespace {

constexpr int kFolderQueueWidth = 5;
constexpr std::string_view kLocalizedSuffix = ".localized";

bool isHidden(const std::string& path) { return platform::paths::lastComponent(path).starts_with('.'); }

bool isRegularFile(const std::string& path)
{
    // The overload with an error code returns false for a missing or unreadable file where the
    // other one would throw.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

/// Queues `work` on the folder queue in place of the listing in `current` (cancelled) and
/// hands what it found to `apply` on the main thread, unless the operation was cancelled or a
/// newer listing of the same kind replaced it.
template <class Found>
void queueListing(KWCFileSystemFolderGroup& group, Ref<platform::Operation> KWCFileSystemFolderGroup::*current,
                  std::function<Found()> work,
                  void (*apply)(KWCFileSystemFolderGroup& group, const Found& found))
{
    // Shared by the operation, which fills it on the queue, and the main-thread block, which reads
    // it after the operation has completed.
    auto found = std::make_shared<Found>();
    const auto listing = platform::make<platform::BlockOperation>([work = std::move(work), found](const platform::Operation& self) {
        if (!self.isCancelled()) *found = work();
    });
    // A queued listing must not keep its group alive. The operation is held weakly too, since its
    // own completion block refers to it and a strong reference would form a cycle; the slot in the
    // group is what keeps it alive until the result is applied.
    const Weak<KWCFileSystemFolderGroup> weak(&group);
    const Weak<platform::Operation> listingWeak(listing);
    listing->setCompletionBlock([weak, listingWeak, found, current, apply] {
        platform::mainQueue().async([weak, listingWeak, found, current, apply] {
            const Ref<KWCFileSystemFolderGroup> owner = weak.lock();
            const Ref<platform::Operation> done = listingWeak.lock();
            // Checked on the main thread, right before applying, because a newer listing may have
            // taken the slot after this one completed.
            if (!owner || !done || done->isCancelled() || (*owner).*current != done) return;
            apply(*owner, *found);
        });
    });
    // The new listing is in the slot before the old one is cancelled, so a late result of the old
    // one no longer matches the slot.
    if (const Ref<platform::Operation> previous = std::exchange(group.*current, listing)) previous->cancel();
    KWCFileSystemFolderGroup::queue()->addOperation(listing);
}

}  // namespace

const platform::ClassInfo& KWCFileSystemFolderGroup::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCFileSystemFolderGroup>("KWCFileSystemFolderGroup",
                                                                                     KWCMutableMediaGroup::staticClassInfo())
                                 .readOnly(kLoadingMediaGroups, &KWCFileSystemFolderGroup::isLoadingMediaGroups)
                                 .readOnly(kLoadingMediaObjects, &KWCFileSystemFolderGroup::isLoadingMediaObjects);
    return info;
}

QB_REGISTER_CLASS(KWCFileSystemFolderGroup);

// Takes the allowed types and the roll-up setting from the source once, at construction. Without a
// source the group has neither, and a folder that does not exist still gives a group, marked as
// not available.
KWCFileSystemFolderGroup::KWCFileSystemFolderGroup(const URL& folderURL, const Ref<KWCFileSystemFolderGroup>& parent,
                                                   const Ref<KWCFileSystemSource>& source)
    : KWCMutableMediaGroup(source), _folderURL(normalizedFolderURL(folderURL)), _fileSystemSource(source)
{
    setParent(parent);
    if (source) {
        _allowedContentTypes = source->allowedContentTypes();
        _rollup = source->rollupMediaObjectsIntoParentGroups();
    }
    const std::string folder = folderPath();
    // Every group below the top one inherits its root: with a top group at /m, the groups of /m/a
    // and /m/a/b both have /m here.
    _rootPath = parent ? parent->_rootPath : folder;
    if (parent) _ancestors = parent->_ancestors;
    // The chain runs from the top folder down to this one, itself included, and is passed to
    // FolderListing with the root. A folder whose identity cannot be read adds nothing to it.
    if (const auto identity = FolderListing::identityOf(folder)) _ancestors.push_back(*identity);
    setAvailable(platform::FileManager::isFolder(folder));
    setTypeIdentifier(std::string(KWCFileSystemFolderGroupTypeIdentifier));
    // Changes on disk are matched to child groups by comparing this string with the entry's URL,
    // which is why the folder URL is normalized first.
    setIdentifier(_folderURL.absoluteString());

    // The watcher and the notification center call back through this weak reference, so neither
    // keeps the group alive.
    const Weak<KWCFileSystemFolderGroup> weak(this);
    auto watcher = platform::FolderEntriesWatcher::watch(folder, [weak](const std::string& entry) {
        if (const auto group = weak.lock()) group->presentedSubitemDidChangeAtURL(URL::fileURL(entry));
    });
    if (watcher) {
        _watcher = std::move(*watcher);
    } else if (watcher.error().code() == ENOSPC) {
        // Shared by all folder groups, so the warning is logged once per process, for the first
        // folder refused. A group without a watcher still lists its folder on request.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            platform::log("Warning: the system allows no more folder watches; %@ and later folders show changes when listed again", folder);
    }

    // A rolled-up list needs the files of all levels, so nothing waits for the first request. The
    // child groups made from the listing run this constructor too, which carries the loading down
    // the whole tree.
    if (_rollup) {
        loadMediaGroups();
        // No sender is given, so changes of unrelated groups arrive as well; the handler sorts
        // them out.
        _groupChanges = platform::NotificationCenter::defaultCenter().addObserver(
            KWCMediaGroupMediaObjectsDidChangeNotification, nullptr, [weak](const platform::Notification& notification) {
                if (const auto group = weak.lock()) group->mediaGroupMediaObjectsDidChange(notification);
            });
        loadMediaObjects();
    }
}

KWCFileSystemFolderGroup::~KWCFileSystemFolderGroup()
{
    _watcher.reset();
    // Cancelling spares the queue a listing that has not begun; a finished one would find the
    // group gone anyway.
    if (_childGroupsLoadOperation) _childGroupsLoadOperation->cancel();
    if (_mediaObjectsLoadOperation) _mediaObjectsLoadOperation->cancel();
    // The source may outlive the group, so the files this group registered are taken out of it.
    if (const Ref<KWCFileSystemSource> source = _fileSystemSource.lock(); source && _mediaObjects)
        for (const auto& object : *_mediaObjects)
            if (const auto* file = dynamic_cast<const KWCFileSystemMediaObject*>(object.get())) source->unregisterMediaObject(*file);
}

// Drops trailing slashes, so "/music/rock//" becomes "/music/rock". "/" stays as it is, and a URL
// with an empty path is returned unchanged.
URL KWCFileSystemFolderGroup::normalizedFolderURL(const URL& folderURL)
{
    std::string path = folderURL.path();
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    return path.empty() ? folderURL : URL::fileURL(path);
}

Ref<KWCFileSystemSource> KWCFileSystemFolderGroup::fileSystemSource() const { return _fileSystemSource.lock(); }

// A name that was set wins; otherwise one is worked out from the folder's last path component on
// the first call and kept.
std::string KWCFileSystemFolderGroup::name() const
{
    if (!_name.empty()) return _name;
    if (!_displayName) {
        const std::string last = platform::paths::lastComponent(folderPath());
        std::string shown = last;
        if (last.ends_with(kLocalizedSuffix)) {
            const std::string looked = platform::LocalizedStrings::main().localizedString(last);
            // A lookup without a translation gives the key back, suffix included. "Rock.localized"
            // is then shown as "Rock".
            shown = looked.ends_with(kLocalizedSuffix) ? last.substr(0, last.size() - kLocalizedSuffix.size()) : looked;
        }
        // A folder called just ".localized" would be cut down to nothing, so it keeps its full
        // name.
        _displayName = shown.empty() ? last : shown;
    }
    return *_displayName;
}

// One queue for the folder groups of the process, made on first use, with room for five listings
// at a time.
Ref<platform::OperationQueue> KWCFileSystemFolderGroup::queue()
{
    static const Ref<platform::OperationQueue> folderQueue = platform::OperationQueue::named({}, kFolderQueueWidth);
    return folderQueue;
}

// MARK: listings

void KWCFileSystemFolderGroup::loadMediaGroups()
{
    // Set before the listing is queued; it also keeps childGroups() from queuing a second one
    // meanwhile.
    setLoadingMediaGroups(true);
    // Everything the work needs is copied into it, so it never touches the group from the
    // background queue.
    std::function<std::vector<std::string>()> work = [folder = folderPath(), root = _rootPath, ancestors = _ancestors] {
        std::vector<std::string> folders;
        // A folder that cannot be listed gives an empty list, which is applied like that of an
        // empty folder.
        if (const auto entries = FolderListing::list(folder, root, ancestors))
            for (const FolderListing::Entry& entry : *entries)
                if (entry.isFolder) folders.push_back(entry.path);
        return folders;
    };
    queueListing<std::vector<std::string>>(
        *this, &KWCFileSystemFolderGroup::_childGroupsLoadOperation, std::move(work),
        [](KWCFileSystemFolderGroup& group, const std::vector<std::string>& folders) { group.applyChildGroups(folders); });
}

void KWCFileSystemFolderGroup::loadMediaObjects()
{
    setLoadingMediaObjects(true);
    std::function<std::vector<std::string>()> work = [folder = folderPath(), root = _rootPath, ancestors = _ancestors,
                                                      allowed = _allowedContentTypes] {
        std::vector<std::string> files;
        if (const auto entries = FolderListing::list(folder, root, ancestors))
            for (const FolderListing::Entry& entry : *entries)
                if (isAllowedFile(entry, allowed)) files.push_back(entry.path);
        return files;
    };
    queueListing<std::vector<std::string>>(
        *this, &KWCFileSystemFolderGroup::_mediaObjectsLoadOperation, std::move(work),
        [](KWCFileSystemFolderGroup& group, const std::vector<std::string>& files) { group.applyMediaObjects(files); });
}

bool KWCFileSystemFolderGroup::isAllowedFile(const FolderListing::Entry& entry, const std::set<std::string>& allowed)
{
    // File kind and type are both judged by the resolved path: an entry that resolves to a name
    // ending in ".mp3" counts as that type whatever it is called itself. An empty set of types
    // lets no file through.
    if (entry.isFolder || !isRegularFile(entry.resolvedPath)) return false;
    return allowed.contains(platform::UniformType::forFileExtension(platform::paths::extension(entry.resolvedPath)));
}

void KWCFileSystemFolderGroup::applyChildGroups(const std::vector<std::string>& folders)
{
    KWCMediaGroupArray groups;
    groups.reserve(folders.size());
    for (const std::string& folder : folders) groups.push_back(makeChildGroup(folder));
    setChildGroups(std::move(groups));
    // Cleared after the list is in place, so whoever hears that loading has ended finds the new
    // groups.
    setLoadingMediaGroups(false);
}

// Replaces the whole list with new objects. The old ones are unregistered first, and the URL map
// is complete before setMediaObjects() makes the new list known.
void KWCFileSystemFolderGroup::applyMediaObjects(const std::vector<std::string>& files)
{
    const Ref<KWCFileSystemSource> source = fileSystemSource();
    if (source)
        for (const auto& [url, object] : _mediaObjectsByURL) source->unregisterMediaObject(*object);
    _mediaObjectsByURL.clear();
    KWCMediaObjectArray objects;
    objects.reserve(files.size());
    for (const std::string& file : files) {
        const Ref<KWCFileSystemMediaObject> object = makeMediaObject(file);
        objects.push_back(object);
        enter(object);
    }
    setMediaObjects(std::move(objects));
    setLoadingMediaObjects(false);
}

Ref<KWCFileSystemFolderGroup> KWCFileSystemFolderGroup::makeChildGroup(const std::string& path)
{
    return platform::make<KWCFileSystemFolderGroup>(URL::fileURL(path), platform::retained(this), fileSystemSource());
}

Ref<KWCFileSystemMediaObject> KWCFileSystemFolderGroup::makeMediaObject(const std::string& path)
{
    return platform::make<KWCFileSystemMediaObject>(URL::fileURL(path), fileSystemSource());
}

// The URL map and the source's registration are filled together here; removeEntry() and
// applyMediaObjects() undo both together.
void KWCFileSystemFolderGroup::enter(const Ref<KWCFileSystemMediaObject>& object)
{
    _mediaObjectsByURL[object->URL()] = object;
    if (const Ref<KWCFileSystemSource> source = fileSystemSource()) source->registerMediaObject(object);
}

void KWCFileSystemFolderGroup::setLoadingMediaGroups(bool loading)
{
    if (_loadingMediaGroups == loading) return;
    // Both notices live to the end of the function and so span the assignment. The general loading
    // state is announced along with this flag, and setting the same value again announces nothing.
    const platform::ChangeNotice state(*this, kLoading);
    const platform::ChangeNotice notice(*this, kLoadingMediaGroups);
    _loadingMediaGroups = loading;
}

void KWCFileSystemFolderGroup::setLoadingMediaObjects(bool loading)
{
    if (_loadingMediaObjects == loading) return;
    const platform::ChangeNotice state(*this, kLoading);
    const platform::ChangeNotice notice(*this, kLoadingMediaObjects);
    _loadingMediaObjects = loading;
}

// MARK: lists

const std::optional<KWCMediaGroupArray>& KWCFileSystemFolderGroup::childGroups()
{
    // The first request starts the listing and returns no value; the list arrives later through
    // applyChildGroups(). An empty list counts as loaded and is not read again.
    if (!_childGroups && !_loadingMediaGroups) loadMediaGroups();
    return _childGroups;
}

const std::optional<KWCMediaObjectArray>& KWCFileSystemFolderGroup::mediaObjects()
{
    if (!_mediaObjects && !_loadingMediaObjects) loadMediaObjects();
    // With roll-up, nothing is returned until the folder's own files are listed, even if child
    // groups already have theirs.
    if (!_rollup || !_mediaObjects) return _mediaObjects;
    KWCMediaObjectArray all = *_mediaObjects;
    // Children roll up in turn: with 2 files here, 3 in a child and 4 in a grandchild, the child
    // returns 7 and this group 9. Children still loading are left out for now. The loop walks a
    // copy because asking a child for its files can start work that touches the list.
    if (const auto& children = childGroups())
        for (const Ref<KWCMediaGroup>& child : KWCMediaGroupArray(*children))
            if (const auto& theirs = child->mediaObjects()) all.insert(all.end(), theirs->begin(), theirs->end());
    // The combined list is rebuilt on each call, so a reference returned earlier shows the new
    // contents afterwards.
    _rolledUpMediaObjects = std::move(all);
    return _rolledUpMediaObjects;
}

bool KWCFileSystemFolderGroup::containsMediaObject(const KWCMediaObject& object) const
{
    if (KWCMutableMediaGroup::containsMediaObject(object)) return true;
    // Reads the field and not childGroups(), so a mere question never starts a listing; child
    // groups not loaded yet count as not containing the object.
    if (!_rollup || !_childGroups) return false;
    for (const Ref<KWCMediaGroup>& child : *_childGroups)
        if (child->containsMediaObject(object)) return true;
    return false;
}

void KWCFileSystemFolderGroup::mediaGroupMediaObjectsDidChange(const platform::Notification& notification)
{
    // Groups of other threads (a search's results being filled) are never below a folder.
    if (!platform::isMainThread()) return;
    const auto* group = dynamic_cast<const KWCMediaGroup*>(notification.object.get());
    // Descendants of any depth count, so each rolled-up group above a change hears of it directly
    // and no level has to pass it on.
    if (!group || group == this || !group->isDescendantOf(*this)) return;
    // Nothing is changed under this notice: it tells observers to ask again, and mediaObjects()
    // then gathers the new list.
    const platform::ChangeNotice notice(*this, kMediaObjects);
}

// MARK: changes on disk

void KWCFileSystemFolderGroup::presentedSubitemDidChangeAtURL(const URL& itemURL)
{
    const std::string path = itemURL.path();
    if (platform::paths::deletingLastComponent(path) != folderPath() || isHidden(path)) return;
    const std::optional<FolderListing::Entry> entry = FolderListing::entry(path, _rootPath, _ancestors);
    // No entry means that the path no longer belongs in the lists, so whatever was kept for it
    // goes.
    if (!entry) {
        removeEntry(itemURL);
        return;
    }
    if (entry->isFolder) {
        // A list nobody has asked for yet is left alone, as its first listing will read the folder
        // from disk.
        if (!_childGroups || _loadingMediaGroups) return;
        for (const Ref<KWCMediaGroup>& child : *_childGroups)
            if (child->identifier() == itemURL.absoluteString()) return;
        addChildGroup(makeChildGroup(path));
        return;
    }
    // A file already entered keeps its object, so a further report about it changes nothing here.
    if (!isAllowedFile(*entry, _allowedContentTypes) || !_mediaObjects || _loadingMediaObjects || _mediaObjectsByURL.contains(itemURL)) return;
    const Ref<KWCFileSystemMediaObject> object = makeMediaObject(path);
    addMediaObject(object);
    enter(object);
}

// The entry can no longer be asked whether it was a file or a folder, so the files are searched
// first and then the child groups. An unknown URL does nothing.
void KWCFileSystemFolderGroup::removeEntry(const URL& itemURL)
{
    if (const auto found = _mediaObjectsByURL.find(itemURL); found != _mediaObjectsByURL.end()) {
        // Keeps the object alive past the erase, as it is still needed for the two removals below.
        const Ref<KWCFileSystemMediaObject> object = found->second;
        _mediaObjectsByURL.erase(found);
        removeMediaObject(object);
        if (const Ref<KWCFileSystemSource> source = fileSystemSource()) source->unregisterMediaObject(*object);
        return;
    }
    if (!_childGroups) return;
    // Walks a copy, since removeChildGroup() changes the list during the loop.
    for (const Ref<KWCMediaGroup>& child : KWCMediaGroupArray(*_childGroups)) {
        if (child->identifier() != itemURL.absoluteString()) continue;
        if (_rollup) {
            // Losing a child also takes its files out of the rolled-up list, so that change is
            // announced around the removal.
            const platform::ChangeNotice notice(*this, kMediaObjects);
            removeChildGroup(*child);
        } else {
            removeChildGroup(*child);
        }
    }
}
