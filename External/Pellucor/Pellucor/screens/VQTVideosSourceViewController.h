#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

class VQMediaQueueViewController;
class VQTVideosFeaturedVideosViewController;
class VQTVideosPhotosVideosViewController;
class VQTVideosiTunesVideosViewController;

/// Videos: featured videos, the music videos of the music folder, the user's own videos, the
/// play queue and the music store, one tab each, in the order the user gave them. On a tablet
/// in the regular width class in landscape the bar holds the three video tabs; the queue lives
/// in the drawer there, and the store, while none is installed, nowhere. Main thread.
class VQTVideosSourceViewController : public VQMediaSourceViewController {
    QB_OBJECT(VQTVideosSourceViewController)
public:
    static inline const std::string kTabOrderKey = "VQVideosTabBarItemOrder";
    static inline const std::string kSelectedSectionKey = "VQVideosSourceSelectedSection";
    /// The tab tags.
    static constexpr std::int64_t kFeaturedTag = 20;
    static constexpr std::int64_t kMusicVideosTag = 21;
    static constexpr std::int64_t kMyVideosTag = 22;
    static constexpr std::int64_t kQueueTag = 23;
    static constexpr std::int64_t kStoreTag = 25;

    VQTVideosSourceViewController();
    ~VQTVideosSourceViewController() override;

    const platform::Ref<VQMediaQueueViewController>& queueViewController() const noexcept { return _queue; }
    /// The three video lists, made with the tabs.
    const platform::Ref<VQTVideosFeaturedVideosViewController>& featuredVideosController() const noexcept { return _featured; }
    const platform::Ref<VQTVideosiTunesVideosViewController>& itunesVideosViewController() const noexcept { return _musicVideos; }
    const platform::Ref<VQTVideosPhotosVideosViewController>& photosVideosViewController() const noexcept { return _myVideos; }
    /// The base step, then the three lists rebuild their bars for the mode.
    void setDisplayMode(std::int32_t mode) override;
    /// The tab of `tag`; null before the tabs are made or for a tag of no tab.
    platform::Ref<platform::NavigationController> navigationControllerForTag(std::int64_t tag) const;

protected:
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
    std::optional<std::int64_t> queueTabTag() const override { return kQueueTag; }
    std::vector<std::int64_t> tagsLeftOffInWideLandscape() const override { return {kStoreTag}; }

private:
    platform::Ref<VQTVideosFeaturedVideosViewController> _featured;
    platform::Ref<VQTVideosiTunesVideosViewController> _musicVideos;
    platform::Ref<VQTVideosPhotosVideosViewController> _myVideos;
    platform::Ref<VQMediaQueueViewController> _queue;
};
