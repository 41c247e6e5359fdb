/*
 * Builds a list of videos from the files below a set of folders and reports when those folders
 * change. A fetch passes from fetchAssets through fetchVideos to collect, once per folder; the
 * merged result is then freed of duplicates and sorted. Durations are cached across fetches under
 * _lock, because reading them means opening the media file. Watchers exist only while the observer
 * count is above zero, and their notification carries no list, so an observer has to fetch again.
 */
#include "Platform/Media/PhotoLibrary.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/FolderListing.h"
#include "Platform/Foundation/FolderTreeWatcher.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MediaFileInfo.h"

#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>

namespace platform {
namespace {

// Guards the slot that sharedLibrary() returns; hold it for as long as that reference is used.
std::mutex sharedLock;

Ref<PhotoLibrary>& sharedLibrary()
{
    static Ref<PhotoLibrary> library;
    return library;
}

// Judged by the file extension alone; the file is not opened.
bool isVideoFile(const std::string& path)
{
    return UniformType::conformsTo(UniformType::forFileExtension(paths::extension(path)), UniformType::kMovie);
}

}  // namespace

const ClassInfo& PhotoLibrary::staticClassInfo()
{
    static const auto info = ClassInfo::describe<PhotoLibrary>("PhotoLibrary", Object::staticClassInfo());
    return info;
}

PhotoLibrary::PhotoLibrary(std::vector<std::string> folders) : _folders(std::move(folders)) {}

PhotoLibrary::~PhotoLibrary() = default;

std::vector<std::string> PhotoLibrary::defaultFolders()
{
    std::vector<std::string> folders;
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation}) {
        const std::string folder = QStandardPaths::writableLocation(location).toStdString();
        // An empty location is left out, and the search keeps a folder that serves as both
        // locations from being listed twice.
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

Ref<PhotoLibrary> PhotoLibrary::sharedPhotoLibrary()
{
    const std::lock_guard held(sharedLock);
    Ref<PhotoLibrary>& library = sharedLibrary();
    if (!library) library = make<PhotoLibrary>(defaultFolders());
    return library;
}

void PhotoLibrary::setSharedPhotoLibrary(Ref<PhotoLibrary> library)
{
    // Locals are destroyed in reverse order, so declaring this before the guard lets the mutex go
    // first. A library whose last reference ends here is then destroyed without holding up
    // sharedPhotoLibrary().
    Ref<PhotoLibrary> previous;  // released outside the lock
    const std::lock_guard held(sharedLock);
    previous = std::exchange(sharedLibrary(), std::move(library));
}

// Listing a folder needs read permission and reaching its entries needs search permission, hence
// both bits. One existing folder that lacks either denies the whole library; with no folders at
// all the answer is authorized.
PhotoLibrary::AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    // A folder the user has not made shows nothing; one that cannot be read shuts the door.
    for (const std::string& folder : _folders)
        if (FileManager::exists(folder) && ::access(folder.c_str(), R_OK | X_OK) != 0) return AuthorizationStatus::denied;
    return AuthorizationStatus::authorized;
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler) const
{
    // The retained reference keeps the library alive until the job has run. The status is worked
    // out on the worker, so it reflects the folders at that time and not at the call.
    globalQueue().async([self = retained(const_cast<PhotoLibrary*>(this)), handler = std::move(handler)] {
        if (handler) handler(self->authorizationStatus());
    });
}

std::vector<PhotoAsset> PhotoLibrary::fetchAssets(std::int64_t type, std::int64_t subtype) const
{
    if (type != kAssetCollectionTypeSmartAlbum || subtype != kAssetCollectionSubtypeSmartAlbumVideos) return {};
    return fetchVideos();
}

std::vector<PhotoAsset> PhotoLibrary::fetchVideos() const
{
    std::vector<PhotoAsset> assets;
    for (const std::string& folder : _folders) collect(folder, assets);
    // Pictures and videos may be one folder or hold each other: every file once.
    std::sort(assets.begin(), assets.end(), [](const PhotoAsset& a, const PhotoAsset& b) { return a.path < b.path; });
    // Drops only neighbours with equal paths, so the sort by path has to come first. That order
    // also settles ties below, since the second sort is stable.
    assets.erase(std::unique(assets.begin(), assets.end(), [](const PhotoAsset& a, const PhotoAsset& b) { return a.path == b.path; }),
                 assets.end());
    std::stable_sort(assets.begin(), assets.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
        if (a.creationDate && b.creationDate) return *a.creationDate > *b.creationDate;
        return a.creationDate.has_value() && !b.creationDate.has_value();
    });
    return assets;
}

void PhotoLibrary::collect(const std::string& folder, std::vector<PhotoAsset>& assets) const
{
    for (const FolderListing::Entry& entry : FolderListing::filesBelow(folder)) {
        if (!isVideoFile(entry.path)) continue;
        const Result<FileManager::Attributes> facts = FileManager::attributes(entry.path);
        // A file that went between the listing and this call is left out, and the rest go on.
        if (!facts) continue;
        PhotoAsset asset;
        asset.path = entry.path;
        asset.localIdentifier = PhotoAsset::localIdentifierFor(entry.path);
        asset.creationDate = facts->creationDate.value_or(facts->modificationDate);
        // For /videos/Trip/a.mp4 this is "Trip".
        asset.momentTitle = paths::lastComponent(paths::deletingLastComponent(entry.path));
        // Whole microseconds, so the cache compares integers: 1.5 s becomes 1500000.
        const auto modified = static_cast<std::int64_t>(facts->modificationDate.timeIntervalSince1970() * 1e6);
        {
            // Held for the lookup only, so that reading a media file does not block other fetches.
            // Two fetches may therefore both read the same new file; the later store replaces the
            // earlier one.
            const std::lock_guard held(_lock);
            const auto known = _durations.find(entry.path);
            if (known != _durations.end() && known->second.size == facts->sizeInBytes && known->second.modified == modified) {
                asset.duration = known->second.duration;
                assets.push_back(std::move(asset));
                continue;
            }
        }
        // A failed read leaves the duration at 0, and that is cached too: the file is not tried
        // again until its size or modification time changes.
        if (const Result<MediaFileInfo> info = MediaFileInfo::read(entry.path)) asset.duration = info->durationSeconds;
        {
            const std::lock_guard held(_lock);
            _durations[entry.path] = {facts->sizeInBytes, modified, asset.duration};
        }
        assets.push_back(std::move(asset));
    }
}

void PhotoLibrary::registerChangeObserver()
{
    // Only the step from 0 to 1 gets past this; later observers share the same watchers.
    if (_observers++ > 0) return;
    // The library owns the watchers, so a strong reference in their callback would form a cycle
    // and keep it alive for good.
    const Weak<PhotoLibrary> weak(this);
    for (const std::string& folder : _folders) {
        Result<std::unique_ptr<FolderTreeWatcher>> watcher = FolderTreeWatcher::watch(folder, [weak] {
            if (const Ref<PhotoLibrary> library = weak.lock()) NotificationCenter::defaultCenter().post(kDidChangeNotification, library.get());
        });
        // A folder that cannot be watched is passed over while the others are still followed.
        if (watcher) _watchers.push_back(std::move(*watcher));
    }
}

void PhotoLibrary::unregisterChangeObserver()
{
    // A surplus call at zero changes nothing. With two observers, the first call leaves 1 and
    // returns; the second reaches 0 and drops the watchers.
    if (_observers == 0 || --_observers > 0) return;
    _watchers.clear();
}

}  // namespace platform
