#pragma once
#include "Pellucor/model/KWCMutableMediaGroup.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Media/PhotoAsset.h"
#include "Platform/Media/PhotoLibraryChange.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class PhotoLibrary;
}

/// The error domain of the photo library; code 1001: access is not granted.
inline constexpr std::string_view KWTPhotosErrorDomain = "com.apple.photos";
inline constexpr std::int64_t KWTPhotosErrorAuthorizationDenied = 1001;

/// The assets of one photo-library collection as media objects (KWTPhotosMediaObject): loaded
/// on first demand on the class queue (one load at a time) once access is granted, else
/// failing with the access error; after its first load it follows the library's changes, each
/// compared with the list the last one left and applied as removals and insertions. Main
/// thread.
class KWTPhotosAssetCollectionGroup : public KWCMutableMediaGroup {
    QB_OBJECT(KWTPhotosAssetCollectionGroup)
public:
    KWTPhotosAssetCollectionGroup() = default;
    KWTPhotosAssetCollectionGroup(std::int64_t type, std::int64_t subType, const platform::Ref<KWCMediaSource>& source);
    /// Stops following the library.
    ~KWTPhotosAssetCollectionGroup() override;

    std::int64_t type() const noexcept { return _type; }
    std::int64_t subType() const noexcept { return _subType; }
    /// The library the group shows; the process's one unless set (null goes back to it). The
    /// old library's changes are followed no more; the next load reads and follows the new one.
    void setPhotoLibrary(platform::Ref<platform::PhotoLibrary> library);

    /// None until the first load has finished; asking starts it.
    const std::optional<KWCMediaObjectArray>& mediaObjects() override;
    /// Asks for access, then loads the collection on the class queue in place of a load in
    /// flight (which still finishes its task).
    void loadMediaObjects();
    /// Fetches the collection again on the class queue and applies what changed.
    void photoLibraryDidChange();
    /// Brings the list from `change.before` to `change.after`: removals, then insertions; a
    /// change without incremental details, or one that does not start from the list held,
    /// reloads instead; one that changes nothing changes nothing.
    void applyChange(const platform::PhotoLibraryChange& change);

    /// The assets the list shows now.
    const std::vector<platform::PhotoAsset>& fetchResult() const noexcept { return _fetchResult; }
    platform::Ref<platform::Operation> loadOperation() const { return _loadOperation; }
    bool hasRegisteredChangeObserver() const noexcept { return _hasRegisteredChangeObserver; }

    /// The queue of every photo group's loads, one at a time.
    static platform::Ref<platform::OperationQueue> queue();

private:
    using Fetched = std::function<void(KWTPhotosAssetCollectionGroup& group, std::vector<platform::PhotoAsset> assets)>;
    platform::Ref<platform::PhotoLibrary> library();
    /// Reads the collection on the queue and runs `fetched` with its assets on the main thread,
    /// unless the operation was cancelled; `task` is finished in any case.
    platform::Ref<platform::Operation> fetch(const std::string& task, Fetched fetched);
    KWCMediaObjectArray mediaObjectsFor(const std::vector<platform::PhotoAsset>& assets) const;
    KWCMediaObjectArray mediaObjectsAt(const std::vector<platform::PhotoAsset>& assets, const std::vector<std::size_t>& indexes) const;

    std::int64_t _type = 0;
    std::int64_t _subType = 0;
    platform::Ref<platform::PhotoLibrary> _library;
    std::vector<platform::PhotoAsset> _fetchResult;
    platform::Ref<platform::Operation> _loadOperation;
    bool _hasRegisteredChangeObserver = false;
    platform::NotificationCenter::Token _changes;
};
