/*
 * Keeps the chosen root folders as child groups of one root group, a map from file URL to file
 * object, and the search last started. Changes to the roots copy the child list, find folders in
 * it by normalized identifier through findRoot(), and set the edited list back whole. Registered
 * file objects are found again by mediaObjectForIdentifier(). A search runs on the source's queue
 * and reports on the main thread, and starting another one cancels it first.
 */
#include "Pellucor/sources/KWCFileSystemSource.h"

#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"
#include "Pellucor/sources/KWCFileSystemFolderGroup.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Media/MediaLibrary.h"

#include <algorithm>

using platform::Ref;
using platform::URL;

const platform::ClassInfo& KWCFileSystemSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCFileSystemSource>("KWCFileSystemSource", KWCMediaSource::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWCFileSystemSource);

KWCFileSystemSource::KWCFileSystemSource() : KWCFileSystemSource({}, false) {}

KWCFileSystemSource::KWCFileSystemSource(std::set<std::string> allowedContentTypes, bool rollupMediaObjectsIntoParentGroups)
    : _allowedContentTypes(std::move(allowedContentTypes)), _rollup(rollupMediaObjectsIntoParentGroups)
{
    // Stored references name files "file:": the source answers it, so they stay file ones.
    setIdentifier(std::string(KWCMediaSourceFileSystemIdentifier));
    _rootMediaGroup = platform::make<KWCMutableMediaGroup>(platform::retained<KWCMediaSource>(this));
    _rootMediaGroup->setTypeIdentifier(std::string(KWCFileSystemGroupTypeIdentifier));
    _rootMediaGroup->setPresentationClass(&KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
    setGroups({{std::string(KWCFileSystemGroupTypeIdentifier), _rootMediaGroup}});
}

KWCFileSystemSource::~KWCFileSystemSource()
{
    // The cancelled search may still finish, but its completion block then reports nothing.
    if (_searchOperation) _searchOperation->cancel();
}

void KWCFileSystemSource::setMediaLibrary(Ref<platform::MediaLibrary> library) { _mediaLibrary = std::move(library); }

void KWCFileSystemSource::searchMediaObjects(const std::string& query, SearchProgressBlock progressBlock)
{
    // The earlier search may already have its report waiting on the main queue; the isCancelled()
    // check there drops it, so results of an old query do not arrive after a new one has begun.
    if (_searchOperation) _searchOperation->cancel();
    // The search gets the root folders as they are now; folders added later are covered by the
    // next search.
    const auto search = platform::make<KWCFileSystemFileSearchOperation>(rootFolderURLs(), _allowedContentTypes, query, platform::retained(this));
    search->setMediaLibrary(_mediaLibrary);
    // Weak, because the search owns the completion block. _searchOperation keeps the search alive
    // until its report, and if another search has taken its place by then there may be nothing
    // left to lock.
    const platform::Weak<KWCFileSystemFileSearchOperation> weak(search);
    search->setCompletionBlock([weak, query, progressBlock = std::move(progressBlock)] {
        // The check for cancelling is made on the main thread, where searches are also cancelled,
        // so no cancel can fall between it and the call of the block.
        platform::mainQueue().async([weak, query, progressBlock] {
            const Ref<KWCFileSystemFileSearchOperation> done = weak.lock();
            if (!done || done->isCancelled() || !progressBlock) return;
            progressBlock(query, true, done->error(), done->searchResults());
        });
    });
    _searchOperation = search;
    queue()->addOperation(search);
}

Ref<platform::OperationQueue> KWCFileSystemSource::queue()
{
    static const Ref<platform::OperationQueue> sourceQueue =
        platform::OperationQueue::named(std::string(KWCMediaSourceFileSystemIdentifier), platform::OperationQueue::kDefaultMaxConcurrentOperationCount);
    return sourceQueue;
}

namespace {

/// The position of the root group of `folderURL` in `groups`, or its end.
KWCMediaGroupArray::iterator findRoot(KWCMediaGroupArray& groups, const URL& folderURL)
{
    const std::string identifier = KWCFileSystemFolderGroup::normalizedFolderURL(folderURL).absoluteString();
    return std::find_if(groups.begin(), groups.end(), [&](const Ref<KWCMediaGroup>& group) { return group->identifier() == identifier; });
}

}  // namespace

Ref<KWCFileSystemFolderGroup> KWCFileSystemSource::addRootFolderURL(const URL& folderURL)
{
    KWCMediaGroupArray groups = _rootMediaGroup->childGroups().value_or(KWCMediaGroupArray{});
    const auto group = platform::make<KWCFileSystemFolderGroup>(folderURL, nullptr, platform::retained(this));
    // Assigning in place keeps the folder's position among the roots when it is added again.
    if (const auto existing = findRoot(groups, folderURL); existing != groups.end()) *existing = group;
    else groups.push_back(group);
    _rootMediaGroup->setChildGroups(std::move(groups));
    return group;
}

void KWCFileSystemSource::removeRootFolderURL(const URL& folderURL)
{
    KWCMediaGroupArray groups = _rootMediaGroup->childGroups().value_or(KWCMediaGroupArray{});
    const auto existing = findRoot(groups, folderURL);
    // An unknown folder leaves before setChildGroups(), so the child list is not set again for
    // nothing.
    if (existing == groups.end()) return;
    groups.erase(existing);
    _rootMediaGroup->setChildGroups(std::move(groups));
}

void KWCFileSystemSource::removeAllRootFolderURLs()
{
    _rootMediaGroup->removeAllChildGroups();
    // Also drops objects whose groups are still held elsewhere; when such a group unregisters them
    // later, it finds no entry and changes nothing.
    _mediaObjectsByURL.clear();
}

void KWCFileSystemSource::moveRootFolderURLs(const std::vector<URL>& folderURLs, std::ptrdiff_t index)
{
    KWCMediaGroupArray groups = _rootMediaGroup->childGroups().value_or(KWCMediaGroupArray{});
    KWCMediaGroupArray moved;
    // Each group is taken out as soon as it is found, so a folder named twice is moved once and
    // the index counts only the groups that stay. With roots A, B, C, D, moving D and A to index 1
    // leaves B, C and gives B, D, A, C.
    for (const URL& folderURL : folderURLs) {
        const auto existing = findRoot(groups, folderURL);
        if (existing == groups.end()) continue;
        moved.push_back(*existing);
        groups.erase(existing);
    }
    if (!moved.empty()) {
        // An index equal to the size is allowed and means the end. The position is worked out only
        // now because the erasing above invalidates earlier iterators.
        const bool fits = index >= 0 && static_cast<std::size_t>(index) <= groups.size();
        groups.insert(fits ? groups.begin() + index : groups.end(), moved.begin(), moved.end());
    }
    _rootMediaGroup->setChildGroups(std::move(groups));
}

std::vector<URL> KWCFileSystemSource::rootFolderURLs() const
{
    std::vector<URL> folders;
    if (const auto& groups = _rootMediaGroup->childGroups())
        for (const Ref<KWCMediaGroup>& group : *groups)
            if (const auto* folder = dynamic_cast<const KWCFileSystemFolderGroup*>(group.get())) folders.push_back(folder->folderURL());
    return folders;
}

Ref<KWCMediaObject> KWCFileSystemSource::mediaObjectForIdentifier(const std::string& identifier)
{
    // The library hands over the whole media-model URI, "file:" followed by the file's URL.
    const std::string prefix = std::string(KWCMediaSourceFileSystemIdentifier) + ":";
    std::string_view text = identifier;
    if (text.starts_with(prefix) && text.substr(prefix.size()).starts_with(prefix)) text.remove_prefix(prefix.size());
    const URL url = URL::fromString(text);
    if (!url.isValid()) return nullptr;
    const auto found = _mediaObjectsByURL.find(url);
    return found == _mediaObjectsByURL.end() ? nullptr : Ref<KWCMediaObject>(found->second);
}

void KWCFileSystemSource::registerMediaObject(const Ref<KWCFileSystemMediaObject>& object)
{
    // A second object for the same URL takes the place of the first.
    if (object) _mediaObjectsByURL[object->URL()] = object;
}

void KWCFileSystemSource::unregisterMediaObject(const KWCFileSystemMediaObject& object)
{
    const auto found = _mediaObjectsByURL.find(object.URL());
    // The identity check protects a newer object: when a folder's group is replaced, the old group
    // may go after the new one has registered its own object under the same URL.
    if (found != _mediaObjectsByURL.end() && found->second.get() == &object) _mediaObjectsByURL.erase(found);
}
