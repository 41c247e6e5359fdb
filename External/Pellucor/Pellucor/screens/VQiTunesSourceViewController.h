#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

/// My Music: the device's music library and the files handed over, with the play queue as a tab. Main thread.
class VQiTunesSourceViewController : public VQMediaSourceViewController {
    QB_OBJECT(VQiTunesSourceViewController)
public:
    static inline const std::string kTabOrderKey = "VQPellucorTabBarItemOrder";
    static inline const std::string kSelectedSectionKey = "VQiTunesSourceSelectedSection";

protected:
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
    std::optional<std::int64_t> queueTabTag() const override { return 3; }

private:
    /// The list screen of a tab, none where the tab has no list yet.
    platform::Ref<platform::ViewController> listFor(std::int64_t tag) const;
};
