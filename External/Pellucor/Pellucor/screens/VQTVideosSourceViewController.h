#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

class VQMediaQueueViewController;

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

    const platform::Ref<VQMediaQueueViewController>& queueViewController() const noexcept { return _queue; }

protected:
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
    std::optional<std::int64_t> queueTabTag() const override { return kQueueTag; }
    std::vector<std::int64_t> tagsLeftOffInWideLandscape() const override { return {kStoreTag}; }

private:
    platform::Ref<VQMediaQueueViewController> _queue;
};
