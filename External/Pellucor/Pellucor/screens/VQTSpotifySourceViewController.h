#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

/// The streaming service: its tabs show the signed-out state until a session is valid. Main thread.
class VQTSpotifySourceViewController : public VQMediaSourceViewController {
    QB_OBJECT(VQTSpotifySourceViewController)
public:
    static inline const std::string kTabOrderKey = "VQSpotifyTabBarItemOrder";
    static inline const std::string kSelectedSectionKey = "VQSpotifySourceSelectedSection";

protected:
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
    std::optional<std::int64_t> queueTabTag() const override { return 24; }
};
