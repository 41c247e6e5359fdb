/*
 * Lists the photo library's assets of one type and subtype as media objects and keeps the list in
 * step with the library. The first request for the list starts a load: access is asked for, the
 * assets are fetched on a serial queue, and the result is applied on the main queue. After a
 * successful load the group follows change notifications; each one fetches again and applies the
 * difference, or reloads when that cannot be done.
 */
#include "Pellucor/sources/KWTPhotosAssetCollectionGroup.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/sources/KWTPhotosMediaObject.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/PhotoLibrary.h"

using platform::PhotoAsset;
using platform::PhotoLibrary;
using platform::Ref;
using platform::Weak;

const platform::ClassInfo& KWTPhotosAssetCollectionGroup::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTPhotosAssetCollectionGroup>("KWTPhotosAssetCollectionGroup",
                                                                                          KWCMutableMediaGroup::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTPhotosAssetCollectionGroup);

KWTPhotosAssetCollectionGroup::KWTPhotosAssetCollectionGroup(std::int64_t type, std::int64_t subType, const Ref<KWCMediaSource>& source)
    : KWCMutableMediaGroup(source), _type(type), _subType(subType)
{
}

KWTPhotosAssetCollectionGroup::~KWTPhotosAssetCollectionGroup()
{
    // The completion holds the group weakly, so a fetch that ends later finds no group and applies
    // nothing.
    if (_loadOperation) _loadOperation->cancel();
    if (_hasRegisteredChangeObserver) _library->unregisterChangeObserver();
}

void KWTPhotosAssetCollectionGroup::setPhotoLibrary(Ref<PhotoLibrary> library)
{
    if (library == _library) return;
    // The old library is followed no more; the next load follows the new one.
    if (_hasRegisteredChangeObserver) {
        _changes.reset();
        _library->unregisterChangeObserver();
        _hasRegisteredChangeObserver = false;
    }
    _library = std::move(library);
}

Ref<PhotoLibrary> KWTPhotosAssetCollectionGroup::library()
{
    if (!_library) _library = PhotoLibrary::sharedPhotoLibrary();
    return _library;
}

Ref<platform::OperationQueue> KWTPhotosAssetCollectionGroup::queue()
{
    static const Ref<platform::OperationQueue> photosQueue = platform::OperationQueue::named("KWTPhotosAssetCollectionGroup", 1);
    return photosQueue;
}

const std::optional<KWCMediaObjectArray>& KWTPhotosAssetCollectionGroup::mediaObjects()
{
    // The call that starts the load still returns none, since the result arrives later through the
    // main queue. If the list is still none after a refusal, the next call asks again.
    if (!_mediaObjects && !isLoading()) loadMediaObjects();
    return _mediaObjects;
}

void KWTPhotosAssetCollectionGroup::loadMediaObjects()
{
    // Loading from the request on, so that asking again while access is looked at starts nothing.
    const std::string task = startTask();
    const Weak<KWTPhotosAssetCollectionGroup> weak(this);
    library()->requestAuthorization([weak, task](PhotoLibrary::AuthorizationStatus status) {
        platform::mainQueue().async([weak, task, status] {
            const Ref<KWTPhotosAssetCollectionGroup> group = weak.lock();
            if (!group) return;
            if (group->_loadOperation) group->_loadOperation->cancel();
            group->setLoaded(false);
            group->setError(std::nullopt);
            if (status == PhotoLibrary::AuthorizationStatus::restricted || status == PhotoLibrary::AuthorizationStatus::denied) {
                group->setError(platform::Error(std::string(KWTPhotosErrorDomain), KWTPhotosErrorAuthorizationDenied,
                                                platform::LocalizedStrings::main().localizedString("Authorization Denied")));
                // Ends the task started above; without this isLoading() would stay true and
                // mediaObjects() would not try again.
                group->finishTask(task);
                return;
            }
            group->_loadOperation = group->fetch(task, [](KWTPhotosAssetCollectionGroup& loaded, std::vector<PhotoAsset> assets) {
                // The objects are made before the assets are moved away. From here entry i of the
                // list stands for entry i of _fetchResult, which applyChange relies on.
                loaded.setMediaObjects(loaded.mediaObjectsFor(assets));
                loaded._fetchResult = std::move(assets);
                loaded.setLoaded(true);
                // Later loads stop here: one registration lasts until setPhotoLibrary or the
                // destructor ends it.
                if (loaded._hasRegisteredChangeObserver) return;
                loaded._hasRegisteredChangeObserver = true;
                loaded._library->registerChangeObserver();
                const Weak<KWTPhotosAssetCollectionGroup> observer(&loaded);
                loaded._changes = platform::NotificationCenter::defaultCenter().addObserver(
                    PhotoLibrary::kDidChangeNotification, loaded._library.get(), [observer](const platform::Notification&) {
                        if (const auto group = observer.lock()) group->photoLibraryDidChange();
                    });
            });
        });
    });
}

void KWTPhotosAssetCollectionGroup::photoLibraryDidChange()
{
    // Not counted as loading: the list stays usable while the library is read again.
    fetch({}, [](KWTPhotosAssetCollectionGroup& group, std::vector<PhotoAsset> assets) {
        // Compared with _fetchResult as it is now, not as it was when the fetch began, so of two
        // quick changes the second is measured against the first one's outcome.
        group.applyChange(platform::PhotoLibraryChange::between(group._fetchResult, std::move(assets)));
    });
}

void KWTPhotosAssetCollectionGroup::applyChange(const platform::PhotoLibraryChange& change)
{
    if (!_mediaObjects || !change.hasChanges()) return;
    // A change read against another list than the one shown says nothing about this one.
    if (!change.hasIncrementalChanges || change.before != _fetchResult || _mediaObjects->size() != _fetchResult.size()) {
        // The size test catches a list edited apart from the library, whose indexes would no
        // longer line up with the assets.
        loadMediaObjects();
        return;
    }
    // Removals come first because the inserted indexes count in the finished list. From A B C D to
    // A C X D, removing 1 leaves A C D and inserting X at 2 completes it; inserting first would
    // end as A X C D.
    removeMediaObjectsAtIndexes(change.removedIndexes);
    if (const platform::VoidResult inserted =
            insertMediaObjectsAtIndexes(mediaObjectsAt(change.after, change.insertedIndexes), change.insertedIndexes);
        !inserted) {
        platform::log("Failed to update photos mediaObjects: %@", inserted.error().description());
        // The removals are already done, so the list is half changed until this reload replaces
        // it.
        loadMediaObjects();
        return;
    }
    // Moves on only after both steps succeeded, so the next difference starts from what the list
    // shows.
    _fetchResult = change.after;
}

Ref<platform::Operation> KWTPhotosAssetCollectionGroup::fetch(const std::string& task, Fetched fetched)
{
    auto assets = std::make_shared<std::vector<PhotoAsset>>();
    // The library and both types are captured here, so the queue's thread touches no field of the
    // group; the shared vector carries the assets to the completion.
    const auto operation = platform::make<platform::BlockOperation>(
        [library = library(), type = _type, subType = _subType, assets](const platform::Operation& self) {
            if (!self.isCancelled()) *assets = library->fetchAssets(type, subType);
        });
    // A plain pointer, because a Ref captured by the operation's own completion block would make
    // the operation own itself.
    const platform::Operation* running = operation.get();
    operation->setCompletionBlock([weak = Weak<KWTPhotosAssetCollectionGroup>(this), running, assets, task, fetched = std::move(fetched)] {
        // Read while the operation finishes, so it is there; a cancelled one applies nothing
        // but still finishes its task, or the group would stay loading.
        const bool cancelled = running->isCancelled();
        platform::mainQueue().async([weak, cancelled, assets, task, fetched] {
            const Ref<KWTPhotosAssetCollectionGroup> group = weak.lock();
            if (!group) return;
            if (!cancelled) fetched(*group, std::move(*assets));
            // The task ends last, so whoever sees the loading stop finds the result in place.
            group->finishTask(task);
        });
    });
    queue()->addOperation(operation);
    return operation;
}

KWCMediaObjectArray KWTPhotosAssetCollectionGroup::mediaObjectsFor(const std::vector<PhotoAsset>& assets) const
{
    const Ref<KWCMediaSource> owner = source();
    KWCMediaObjectArray objects;
    objects.reserve(assets.size());
    for (const PhotoAsset& asset : assets) objects.push_back(platform::make<KWTPhotosMediaObject>(asset, owner));
    return objects;
}

KWCMediaObjectArray KWTPhotosAssetCollectionGroup::mediaObjectsAt(const std::vector<PhotoAsset>& assets,
                                                                  const std::vector<std::size_t>& indexes) const
{
    const Ref<KWCMediaSource> owner = source();
    KWCMediaObjectArray objects;
    objects.reserve(indexes.size());
    // at() throws for an index beyond the assets instead of reading past their end.
    for (const std::size_t index : indexes) objects.push_back(platform::make<KWTPhotosMediaObject>(assets.at(index), owner));
    return objects;
}
