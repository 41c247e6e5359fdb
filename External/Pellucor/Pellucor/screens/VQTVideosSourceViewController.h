#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

/// Videos: the music videos of the device, with the play queue as a tab. Main thread.
class VQTVideosSourceViewController : public VQMediaSourceViewController {
    QB_OBJECT(VQTVideosSourceViewController)
public:
    static inline const std::string kTabOrderKey = "VQVideosTabBarItemOrder";
    static inline const std::string kSelectedSectionKey = "VQVideosSourceSelectedSection";

protected:
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
    std::optional<std::int64_t> queueTabTag() const override { return 31; }
};
