/*
 * Builds the five tabs of the Videos source and keeps its lists in step with the display mode.
 * makeTabs() creates three video lists and the queue, ties each to the library and to this
 * container, and returns them with a placeholder for the store. The lists stay in members, which
 * setDisplayMode() later uses to rebuild their bars, while navigationControllerForTag() finds a
 * tab by its tag rather than its position.
 */
#include "Pellucor/screens/VQTVideosSourceViewController.h"

#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTVideosFeaturedVideosViewController.h"
#include "Pellucor/screens/VQTVideosPhotosVideosViewController.h"
#include "Pellucor/screens/VQTVideosiTunesVideosViewController.h"

const platform::ClassInfo& VQTVideosSourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTVideosSourceViewController>("VQTVideosSourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosSourceViewController);

VQTVideosSourceViewController::VQTVideosSourceViewController() = default;

// Defined here, where the includes make the types of the Ref members complete; the header only
// declares them.
VQTVideosSourceViewController::~VQTVideosSourceViewController() = default;

std::vector<VQMediaSourceViewController::Tab> VQTVideosSourceViewController::makeTabs()
{
    const platform::Ref<VQPellucorViewController> library = libraryViewController();
    _featured = platform::make<VQTVideosFeaturedVideosViewController>();
    _musicVideos = platform::make<VQTVideosiTunesVideosViewController>();
    _myVideos = platform::make<VQTVideosPhotosVideosViewController>();
    // The casts to the shared base let one loop wire three different classes. The library may be
    // null here, and the lists are then given null.
    for (VQTVideosMediaGroupViewController* list : {static_cast<VQTVideosMediaGroupViewController*>(_featured.get()),
                                                    static_cast<VQTVideosMediaGroupViewController*>(_musicVideos.get()),
                                                    static_cast<VQTVideosMediaGroupViewController*>(_myVideos.get())}) {
        list->setLibraryViewController(library.get());
        list->setSourceViewController(this);
    }
    _queue = platform::make<VQMediaQueueViewController>();
    _queue->setLibraryViewController(library.get());
    _queue->setSourceViewController(this);
    // The queue needs a data source besides the two links, and gets null when there is no library.
    _queue->setDataSource(library ? library->queueDataSource() : nullptr);
    // No music store is installed: its tab says so.
    static constexpr PlaceholderTab kStore{kStoreTag, "Store", "No music store is installed", "store", "store-active"};
    return {{kFeaturedTag, "Featured", _featured, "featured", "featured-active"},
            {kMusicVideosTag, "Music Videos", _musicVideos, "music-videos", "music-videos-active"},
            {kMyVideosTag, "My Videos", _myVideos, "videos", "videos-active"},
            {kQueueTag, "Queue", _queue, "queue", "queue"},
            {kStoreTag, kStore.titleKey, placeholderFor(kStore), kStore.image, kStore.selectedImage}};
}

void VQTVideosSourceViewController::setDisplayMode(std::int32_t mode)
{
    // Setting the mode already in force leaves the bars as they are.
    if (mode == displayMode()) return;
    VQMediaSourceViewController::setDisplayMode(mode);
    // The members are null until makeTabs() has run, and a list without a view is skipped so that
    // a mode change does not touch its bar early.
    for (VQTVideosMediaGroupViewController* list : {static_cast<VQTVideosMediaGroupViewController*>(_featured.get()),
                                                    static_cast<VQTVideosMediaGroupViewController*>(_musicVideos.get()),
                                                    static_cast<VQTVideosMediaGroupViewController*>(_myVideos.get())})
        if (list && list->isViewLoaded()) list->updateNavigationButtons();
}

platform::Ref<platform::NavigationController> VQTVideosSourceViewController::navigationControllerForTag(std::int64_t tag) const
{
    // Tags are compared because the user can reorder the tabs, so an index would not name a fixed
    // tab.
    for (const platform::Ref<platform::NavigationController>& tab : tabNavigationControllers())
        if (tab->tabBarItem()->tag() == tag) return tab;
    return nullptr;
}
