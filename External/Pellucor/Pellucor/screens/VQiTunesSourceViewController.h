#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

#include "Platform/Foundation/Timer.h"

#include <chrono>
#include <memory>

class VQDocumentsViewController;
class VQMediaAlbumsViewController;
class VQMediaArtistsViewController;
class VQMediaGenresViewController;
class VQMediaPlaylistsViewController;
class VQMediaQueueViewController;
class VQMediaSectionViewController;
class VQMediaSongsViewController;
class VQTiTunesLibraryAuthorizationViewController;

/// My Music: the music library by playlists, artists, songs, albums and genres, the play queue
/// and the files handed over ("My Files"), one tab each, Songs chosen on the first start. While
/// the music folder cannot be read the permission screen lies over the tabs, and the folder is
/// looked at again every 2 s until it can, when the screen fades away. Main thread.
class VQiTunesSourceViewController : public VQMediaSourceViewController {
    QB_OBJECT(VQiTunesSourceViewController)
public:
    static inline const std::string kTabOrderKey = "VQPellucorTabBarItemOrder";
    static inline const std::string kSelectedSectionKey = "VQiTunesSourceSelectedSection";
    /// The tab tags.
    static constexpr std::int64_t kPlaylistsTag = 0;
    static constexpr std::int64_t kArtistsTag = 1;
    static constexpr std::int64_t kSongsTag = 2;
    static constexpr std::int64_t kQueueTag = 3;
    static constexpr std::int64_t kAlbumsTag = 4;
    static constexpr std::int64_t kGenresTag = 5;
    static constexpr std::int64_t kDocumentsTag = 9;
    /// How often a missing permission is looked at again.
    static constexpr std::chrono::milliseconds kAuthorizationCheckInterval{2000};
    /// How long the permission screen fades.
    static constexpr double kAuthorizationFadeSeconds = 0.4;

    /// The first one made in a process starts the songs lists unsorted, ascending. The screens
    /// of the tabs are made with its view.
    VQiTunesSourceViewController();
    ~VQiTunesSourceViewController() override;

    const platform::Ref<VQMediaPlaylistsViewController>& playlistsViewController() const noexcept { return _playlists; }
    const platform::Ref<VQMediaArtistsViewController>& artistsViewController() const noexcept { return _artists; }
    const platform::Ref<VQMediaSongsViewController>& songsViewController() const noexcept { return _songs; }
    const platform::Ref<VQMediaAlbumsViewController>& albumsViewController() const noexcept { return _albums; }
    const platform::Ref<VQMediaGenresViewController>& genresViewController() const noexcept { return _genres; }
    const platform::Ref<VQMediaQueueViewController>& queueViewController() const noexcept { return _queue; }
    const platform::Ref<VQDocumentsViewController>& documentsViewController() const noexcept { return _documents; }
    /// The navigation controller of the tab of `tag`, none before the view is loaded.
    platform::Ref<platform::NavigationController> navigationControllerForTag(std::int64_t tag) const;

    const platform::Ref<VQTiTunesLibraryAuthorizationViewController>& authorizationViewController() const noexcept { return _authorization; }
    const platform::Ref<platform::NavigationController>& authorizationNavController() const noexcept { return _authorizationNav; }
    bool isAuthorizationViewShown() const noexcept { return _authorizationShown; }
    /// The last re-check scheduled.
    const std::shared_ptr<platform::Timer>& authorizationCheckTimer() const noexcept { return _authorizationCheckTimer; }
    /// Shows the permission screen while the music folder cannot be read (and looks again in
    /// 2 s), hides it once it can.
    void checkPellucorAuthorization();
    /// Lays the permission screen over the tabs, or takes it away (fading in both cases when
    /// animated).
    void showAuthorizationView(bool show, bool animate);

    void loadView() override;
    /// After the saved tab is restored, the list screen it shows restores its own saved state
    /// once its list has loaded (the queue, My Files and the More list keep none).
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void setDisplayMode(std::int32_t mode) override;

protected:
    /// The permission screen's stack, once made.
    std::vector<platform::Ref<platform::NavigationController>> coveringNavigationControllers() const override;
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
    std::optional<std::int64_t> queueTabTag() const override { return kQueueTag; }

private:
    void removeAuthorizationView();

    platform::Ref<VQMediaPlaylistsViewController> _playlists;
    platform::Ref<VQMediaArtistsViewController> _artists;
    platform::Ref<VQMediaSongsViewController> _songs;
    platform::Ref<VQMediaAlbumsViewController> _albums;
    platform::Ref<VQMediaGenresViewController> _genres;
    platform::Ref<VQMediaQueueViewController> _queue;
    platform::Ref<VQDocumentsViewController> _documents;
    platform::Ref<VQTiTunesLibraryAuthorizationViewController> _authorization;
    platform::Ref<platform::NavigationController> _authorizationNav;
    bool _authorizationShown = false;
    std::shared_ptr<platform::Timer> _authorizationCheckTimer;
};
