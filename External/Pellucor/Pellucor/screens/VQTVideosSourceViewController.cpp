#include "Pellucor/screens/VQTVideosSourceViewController.h"

#include "Pellucor/screens/VQMediaQueueViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

const platform::ClassInfo& VQTVideosSourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTVideosSourceViewController>("VQTVideosSourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosSourceViewController);

std::vector<VQMediaSourceViewController::Tab> VQTVideosSourceViewController::makeTabs()
{
    const platform::Ref<VQPellucorViewController> library = libraryViewController();
    _queue = platform::make<VQMediaQueueViewController>();
    _queue->setLibraryViewController(library.get());
    _queue->setSourceViewController(this);
    _queue->setDataSource(library ? library->queueDataSource() : nullptr);
    // The video lists and the store have no screens yet.
    static constexpr PlaceholderTab kFeatured{kFeaturedTag, "Featured", "No featured videos yet"};
    static constexpr PlaceholderTab kMusicVideos{kMusicVideosTag, "Music Videos", "No music videos yet"};
    static constexpr PlaceholderTab kMyVideos{kMyVideosTag, "My Videos", "No videos yet"};
    static constexpr PlaceholderTab kStore{kStoreTag, "Store", "No music store is installed"};
    return {{kFeaturedTag, kFeatured.titleKey, placeholderFor(kFeatured)},
            {kMusicVideosTag, kMusicVideos.titleKey, placeholderFor(kMusicVideos)},
            {kMyVideosTag, kMyVideos.titleKey, placeholderFor(kMyVideos)},
            {kQueueTag, "Queue", _queue},
            {kStoreTag, kStore.titleKey, placeholderFor(kStore)}};
}
