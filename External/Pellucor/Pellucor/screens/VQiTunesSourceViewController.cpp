/*
 * Runs the My Music source: seven tabs, the library search, and a cover that hides the tabs while
 * the music folder cannot be read. loadView() lets the base build the view, attaches the search,
 * selects Songs and makes the first access check. checkPellucorAuthorization() shows the cover and
 * schedules itself again until access is granted, then fades the cover out. The flag
 * _authorizationShown says whether the cover is wanted, not whether its view is still on screen,
 * and the fade's completion relies on that difference.
 */
#include "Pellucor/screens/VQiTunesSourceViewController.h"

#include "Pellucor/screens/VQDocumentsViewController.h"
#include "Pellucor/screens/VQMediaAlbumsViewController.h"
#include "Pellucor/screens/VQMediaArtistsViewController.h"
#include "Pellucor/screens/VQMediaGenresViewController.h"
#include "Pellucor/screens/VQMediaItemsViewController.h"
#include "Pellucor/screens/VQMediaPlaylistsViewController.h"
#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"
#include "Pellucor/screens/VQMediaSearchViewController.h"
#include "Pellucor/screens/VQMediaSongsViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTiTunesLibraryAuthorizationViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/AutoresizingMask.h"

#include <mutex>

using platform::Ref;

const platform::ClassInfo& VQiTunesSourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQiTunesSourceViewController>("VQiTunesSourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQiTunesSourceViewController);

VQiTunesSourceViewController::VQiTunesSourceViewController()
{
    // Every run starts the songs lists in the library's own order.
    static std::once_flag once;
    // Once per process, not per container: the first one made resets the sort, and a container
    // made later keeps what the user has chosen since.
    std::call_once(once, [] {
        platform::Defaults& defaults = platform::Defaults::standard();
        defaults.setIntegerForKey(VQMediaItemsViewController::kSortReset, VQMediaItemsViewController::kSortOptionKey);
        defaults.setBoolForKey(true, VQMediaItemsViewController::kSortDirectionKey);
    });
}

VQiTunesSourceViewController::~VQiTunesSourceViewController()
{
    // The timer is null if no check has found the folder unreadable. One still pending is stopped,
    // as its callback works on this container.
    if (_authorizationCheckTimer) _authorizationCheckTimer->invalidate();
}

std::vector<VQMediaSourceViewController::Tab> VQiTunesSourceViewController::makeTabs()
{
    // The lists are made with the tabs: a songs list applies its sort when it is made, which
    // ends a preview playing then.
    _playlists = platform::make<VQMediaPlaylistsViewController>();
    _artists = platform::make<VQMediaArtistsViewController>();
    _songs = platform::make<VQMediaSongsViewController>();
    _albums = platform::make<VQMediaAlbumsViewController>();
    _genres = platform::make<VQMediaGenresViewController>();
    _queue = platform::make<VQMediaQueueViewController>();
    _documents = platform::make<VQDocumentsViewController>();
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewController* const owner = library.get();
    // These five need just the two links, so one loop serves them; the queue and the documents
    // follow separately because each also takes a data source.
    for (VQMediaSectionViewController* list : {static_cast<VQMediaSectionViewController*>(_playlists.get()), static_cast<VQMediaSectionViewController*>(_artists.get()),
                                               static_cast<VQMediaSectionViewController*>(_songs.get()), static_cast<VQMediaSectionViewController*>(_albums.get()),
                                               static_cast<VQMediaSectionViewController*>(_genres.get())}) {
        list->setLibraryViewController(owner);
        list->setSourceViewController(this);
    }
    _queue->setLibraryViewController(owner);
    _queue->setSourceViewController(this);
    // The data sources belong to the library, so without one the queue and the documents are given
    // null.
    _queue->setDataSource(library ? library->queueDataSource() : nullptr);
    _documents->setLibraryViewController(owner);
    _documents->setSourceViewController(this);
    _documents->setDataSource(library ? library->documentsDataSource() : nullptr);
    // The default order: Playlists, Songs, Artists, Queue, Albums, Genres, My Files.
    return {{kPlaylistsTag, "Playlists", _playlists, "playlists", "playlists-active"},
            {kSongsTag, "Songs", _songs, "songs", "songs-active"},
            {kArtistsTag, "Artists", _artists, "artists", "artists-active"},
            {kQueueTag, "Queue", _queue, "queue", "queue"},
            {kAlbumsTag, "Albums", _albums, "albums", "albums-active"},
            {kGenresTag, "Genres", _genres, "genres", "genres-active"},
            {kDocumentsTag, "My Files", _documents, "files", "files-active"}};
}

Ref<platform::NavigationController> VQiTunesSourceViewController::navigationControllerForTag(std::int64_t tag) const
{
    // Goes by tag because the position of a tab is not fixed. The result is null for an unknown
    // tag or before the tabs are made, and loadView() tests for that.
    for (const Ref<platform::NavigationController>& tab : tabNavigationControllers())
        if (tab->tabBarItem()->tag() == tag) return tab;
    return nullptr;
}

void VQiTunesSourceViewController::loadView()
{
    VQMediaSourceViewController::loadView();
    // The library's search: a display that stands in for the current tab while it runs, and
    // the screen that searches and lists what it found.
    auto display = platform::make<VQMediaSearchDisplayViewController>();
    auto results = platform::make<VQMediaSearchViewController>();
    // One results screen plays two parts, the delegate of the display and the screen it shows, so
    // it is wired up before the display is handed over.
    results->setSourceViewController(this);
    results->setLibraryViewController(libraryViewController().get());
    display->setDelegate(results.get());
    display->setSearchViewController(results);
    // The display is moved away here and must not be used below this line.
    setSearchController(std::move(display));
    // The first build of the tabs shows Songs; a saved selection is restored after this.
    if (const Ref<platform::NavigationController> songs = navigationControllerForTag(kSongsTag)) tabController()->setSelectedViewController(songs);
    // Has to come after the base's loadView(), because showAuthorizationView() does nothing while
    // there is no view.
    checkPellucorAuthorization();
}

void VQiTunesSourceViewController::viewDidLoad()
{
    VQMediaSourceViewController::viewDidLoad();
    VQMediaSectionViewController* shown = nullptr;
    // Only the list of the selected tab is told to restore its state. With the queue or My Files
    // selected, shown stays null and no list is told.
    switch (selectedTabTag()) {
    case kPlaylistsTag: shown = _playlists.get(); break;
    case kArtistsTag: shown = _artists.get(); break;
    case kSongsTag: shown = _songs.get(); break;
    case kAlbumsTag: shown = _albums.get(); break;
    case kGenresTag: shown = _genres.get(); break;
    default: break;
    }
    if (shown) shown->setDoRestoreStateAfterInitialisation(true);
}

void VQiTunesSourceViewController::viewDidAppear(bool animated)
{
    VQMediaSourceViewController::viewDidAppear(animated);
    // Access may have changed while the screen was away, so it is checked again each time it
    // appears.
    checkPellucorAuthorization();
}

void VQiTunesSourceViewController::setDisplayMode(std::int32_t mode)
{
    if (mode == displayMode()) return;
    VQMediaSourceViewController::setDisplayMode(mode);
    // The cover's screen is null until it is first shown. Setting the mode here serves one that
    // exists; showAuthorizationView() passes the current mode again on each new show.
    if (_authorization) _authorization->setDisplayMode(mode);
    // Cancel and the display-mode switch of the lists' bars follow the mode.
    for (VQMediaEntitiesViewController* list : {static_cast<VQMediaEntitiesViewController*>(_playlists.get()), static_cast<VQMediaEntitiesViewController*>(_artists.get()),
                                                static_cast<VQMediaEntitiesViewController*>(_songs.get()), static_cast<VQMediaEntitiesViewController*>(_albums.get()),
                                                static_cast<VQMediaEntitiesViewController*>(_genres.get())})
        if (list && list->isViewLoaded()) list->updateNavigationButtons();
}

void VQiTunesSourceViewController::checkPellucorAuthorization()
{
    // Every status other than authorized counts as unreadable and brings up the cover.
    if (platform::MediaLibrary::authorizationStatus() == platform::MediaLibrary::AuthorizationStatus::authorized) {
        showAuthorizationView(false, true);
        return;
    }
    // Shown without a fade, so that the tabs are covered at once; on later rounds the cover is
    // already up and is just brought to the front.
    showAuthorizationView(true, false);
    // The timer fires once, and its callback runs the whole check again. The polling therefore
    // goes on while access is missing and ends with the check that finds it granted.
    _authorizationCheckTimer = platform::Timer::schedule<VQiTunesSourceViewController>(
        *this, kAuthorizationCheckInterval, platform::Repeats::no,
        [](VQiTunesSourceViewController& container, platform::Timer&) { container.checkPellucorAuthorization(); });
}

void VQiTunesSourceViewController::showAuthorizationView(bool show, bool animate)
{
    if (!isViewLoaded()) return;
    const Ref<platform::View> root = view();
    const Ref<platform::View> tabs = tabController()->view();
    if (show) {
        // A repeated check must not add the child controller a second time, so a cover already
        // shown is only raised above its sibling views.
        if (_authorizationShown) {
            root->bringSubviewToFront(*_authorizationNav->view());
            return;
        }
        _authorizationShown = true;
        // The screen and its navigation controller are built on the first show and kept for later
        // ones.
        if (!_authorization) {
            _authorization = platform::make<VQTiTunesLibraryAuthorizationViewController>();
            _authorization->setSourceViewController(this);
            _authorization->setLibraryViewController(libraryViewController().get());
            _authorizationNav = platform::make<platform::NavigationController>(_authorization);
            _authorizationNav->setNavigationBar(barInSourceStyle());
            // Called after _authorizationNav is set, so that coveringNavigationControllers()
            // already returns the new controller.
            applyTheme();
        }
        _authorization->setDisplayMode(displayMode());
        const Ref<platform::View> cover = _authorizationNav->view();
        // Set on every show, because a cover taken out of the view tree does not follow the root's
        // size. Once it is in, the mask below keeps it filling the root.
        cover->setFrame(root->bounds());
        cover->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
        addChildViewController(_authorizationNav);
        root->addSubview(cover);
        if (animate) {
            tabs->setAlpha(1.0);
            cover->setAlpha(0.0);
            platform::View::animate(kAuthorizationFadeSeconds, [cover, tabs] {
                cover->setAlpha(1.0);
                tabs->setAlpha(0.0);
            });
        } else {
            // An earlier fade-out leaves the reused cover at alpha 0, so without this line a
            // second show would be invisible.
            cover->setAlpha(1.0);
        }
        return;
    }
    // A check that finds access granted with no cover up ends here, so repeated checks start no
    // fade.
    if (!_authorizationShown) return;
    // Cleared before the fade begins, so that a show arriving during it sets the flag again and
    // the completion can tell.
    _authorizationShown = false;
    if (!animate) {
        removeAuthorizationView();
        tabs->setAlpha(1.0);
        return;
    }
    const Ref<platform::View> cover = _authorizationNav->view();
    // The tabs start from 0 so that they fade in while the cover fades out. The lambdas hold both
    // views by Ref, which keeps them alive for the animation.
    tabs->setAlpha(0.0);
    platform::View::animate(kAuthorizationFadeSeconds, [cover, tabs] {
        cover->setAlpha(0.0);
        tabs->setAlpha(1.0);
    }, [self = platform::Weak<VQiTunesSourceViewController>(this)](bool finished) {
        // The container may be gone before the fade ends; the weak link then locks to null and
        // nothing is removed.
        const Ref<VQiTunesSourceViewController> container = self.lock();
        // A show that came during the fade keeps the screen.
        if (finished && container && !container->_authorizationShown) container->removeAuthorizationView();
    });
}

std::vector<Ref<platform::NavigationController>> VQiTunesSourceViewController::coveringNavigationControllers() const
{
    // Empty until the cover is first built; from then on the controller is returned even while it
    // is hidden.
    if (!_authorizationNav) return {};
    return {_authorizationNav};
}

void VQiTunesSourceViewController::removeAuthorizationView()
{
    if (!_authorizationNav) return;
    // Takes the cover out of the view tree and the controller out of its parent, but keeps both
    // objects so that the next show can add them again.
    _authorizationNav->view()->removeFromSuperview();
    _authorizationNav->removeFromParentViewController();
}
