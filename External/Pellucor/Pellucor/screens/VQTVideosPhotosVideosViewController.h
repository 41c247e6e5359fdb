#pragma once
#include "Pellucor/screens/VQTVideosMediaGroupViewController.h"

/// My Videos of the Videos source: the user's own videos (the photo library's videos, from the
/// pictures and videos folders), newest first, as rows or as tiles with their durations. When
/// the folders may not be read, the list gives way to a notice that says so, with "Try Again",
/// which asks for the videos anew. A desktop has no camera that records into the library, so
/// the screen offers no recording. Main thread.
class VQTVideosPhotosVideosViewController : public VQTVideosMediaGroupViewController {
    QB_OBJECT(VQTVideosPhotosVideosViewController)
public:
    static constexpr std::string_view kPersistenceKey = "videosMyVideos";
    static constexpr platform::Size kRegularTileSize{321.0, 187.0};
    /// The notice's texts when the videos may not be read.
    static constexpr std::string_view kDeniedTitleKey = "PhotosLibraryAuthorizationDenied";
    static constexpr std::string_view kDeniedMessageKey = "PhotosLibraryAuthorizationDeniedMessage";

    VQTVideosPhotosVideosViewController();

    /// Whether a camera that records videos is there: never on a desktop.
    bool isCameraAvailable() const noexcept { return _cameraAvailable; }
    void setCameraAvailable(bool available) { _cameraAvailable = available; }

    /// 321 x 187 on a tablet and in a regular width, 265 x 199 otherwise.
    platform::Size tileSize() override;
    /// The access notice while the videos may not be read, else the lists' own placeholder.
    void updatePlaceholderState() override;
    /// Asks the group for its videos again.
    void reloadVideos(platform::Control& sender);

    void loadView() override;
    /// The library's own tiles, with their queue and history marks.
    platform::Ref<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;

private:
    bool isAccessDenied() const;

    bool _cameraAvailable = false;
};
