#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Media/PhotoAsset.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderTreeWatcher;

/// The photo library of a Linux desktop: the videos under the user's pictures and videos
/// folders (the XDG ones), which make its videos smart album, newest first by creation time;
/// each video's moment is the folder that holds it. Access is granted when every folder that
/// exists can be read. While anybody observes it, it follows the folders through inotify and
/// posts `kDidChangeNotification` (the library as object) on the main thread after changes;
/// observers fetch again and compare (PhotoLibraryChange). Counted; any thread but the render
/// thread; fetches block on the file system.
class PLATFORM_API PhotoLibrary final : public Object {
    QB_OBJECT(PhotoLibrary)
public:
    enum class AuthorizationStatus : std::int32_t { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };
    static constexpr std::string_view kDidChangeNotification = "PhotoLibraryDidChangeNotification";
    /// The collection type and subtype of the videos smart album.
    static constexpr std::int64_t kAssetCollectionTypeSmartAlbum = 2;
    static constexpr std::int64_t kAssetCollectionSubtypeSmartAlbumVideos = 202;

    PhotoLibrary() = default;
    explicit PhotoLibrary(std::vector<std::string> folders);
    ~PhotoLibrary() override;

    /// The user's pictures and videos folders (once each when they are the same), read now.
    static std::vector<std::string> defaultFolders();
    /// The process's library, made on first use from the default folders.
    static Ref<PhotoLibrary> sharedPhotoLibrary();
    /// Replaces the process's library (tests); null makes the next use build a default one.
    static void setSharedPhotoLibrary(Ref<PhotoLibrary> library);

    const std::vector<std::string>& folders() const noexcept { return _folders; }
    AuthorizationStatus authorizationStatus() const;
    /// Answers the status on a worker thread; nobody is asked on a desktop.
    void requestAuthorization(std::function<void(AuthorizationStatus status)> handler) const;
    /// The assets of the collection of that type and subtype: the videos for the videos smart
    /// album, newest first (undated ones last, ties by path); none for any other collection.
    std::vector<PhotoAsset> fetchAssets(std::int64_t type, std::int64_t subtype) const;

    /// Counts an observer; the first starts following the folders. Main thread.
    void registerChangeObserver();
    /// The last one stops it. Main thread.
    void unregisterChangeObserver();

private:
    std::vector<PhotoAsset> fetchVideos() const;
    /// Adds the videos below `folder`.
    void collect(const std::string& folder, std::vector<PhotoAsset>& assets) const;

    std::vector<std::string> _folders;
    int _observers = 0;  // main thread
    std::vector<std::unique_ptr<FolderTreeWatcher>> _watchers;  // main thread

    /// Durations by path, size and modification time, so that a fetch after a change reads
    /// only the videos that are new.
    struct Known {
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        double duration = 0.0;
    };
    mutable std::mutex _lock;  // guards _durations
    mutable std::map<std::string, Known> _durations;
};

}  // namespace platform
