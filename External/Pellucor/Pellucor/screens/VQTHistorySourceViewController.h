#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"

class VQTHistoryViewController;
class VQMediaQueueViewController;

/// History: the sets played (Sessions, tag 40) and the play queue (Queue, tag 41), in the
/// order the user gave them. Main thread.
class VQTHistorySourceViewController : public VQMediaSourceViewController {
    QB_OBJECT(VQTHistorySourceViewController)
public:
    static inline const std::string kTabOrderKey = "VQHistoryTabBarItemOrder";
    static inline const std::string kSelectedSectionKey = "VQHistorySourceSelectedSection";
    static constexpr std::int64_t kSessionsTag = 40;
    static constexpr std::int64_t kQueueTag = 41;

    VQTHistorySourceViewController();
    ~VQTHistorySourceViewController() override;

    const platform::Ref<VQTHistoryViewController>& historyViewController() const noexcept { return _historyViewController; }
    const platform::Ref<VQMediaQueueViewController>& queueViewController() const noexcept { return _queueViewController; }
    void setDisplayMode(std::int32_t mode) override;
    /// The container's state and the Sessions list's opened set.
    bool saveState(platform::StateArchive& archive) override;
    void restoreState(const platform::StateArchive& archive) override;

protected:
    std::vector<Tab> makeTabs() override;
    std::string tabOrderKey() const override { return kTabOrderKey; }
    std::string selectedSectionKey() const override { return kSelectedSectionKey; }
    std::optional<std::int64_t> queueTabTag() const override { return kQueueTag; }

private:
    platform::Ref<VQTHistoryViewController> _historyViewController;
    platform::Ref<VQMediaQueueViewController> _queueViewController;
};
