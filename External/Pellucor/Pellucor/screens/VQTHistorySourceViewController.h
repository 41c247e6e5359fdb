#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

/// History: the sets played, one session a row. Main thread.
class VQTHistorySourceViewController : public VQMediaSourceViewController {
    QB_OBJECT(VQTHistorySourceViewController)
public:
    static inline const std::string kTabOrderKey = "VQHistoryTabBarItemOrder";
    static inline const std::string kSelectedSectionKey = "VQHistorySourceSelectedSection";

protected:
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
};
