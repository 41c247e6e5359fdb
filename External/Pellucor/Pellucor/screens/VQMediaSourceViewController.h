#pragma once
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/NavigationController.h"

#include <cstdint>
#include <string>
#include <vector>

class VQPellucorViewController;

/// The container the library shows for one source: the source's own tab bar controller with
/// its More list, the tab order the user chose (kept in the user defaults) and the selected tab
/// and queue-drawer wish in its saved state. Each tab is a navigation controller whose root is
/// the list the source gives for it. Subclasses name their tabs and keys. Main thread.
class VQMediaSourceViewController : public VQMediaViewController, public VQMediaTabBarControllerDelegate {
    QB_OBJECT(VQMediaSourceViewController)
public:
    static inline const std::string kQueueDrawOpenKey = "VQMediaSourceQueueDrawOpen";

    /// One tab a source offers.
    struct Tab {
        std::int64_t tag;
        std::string titleKey;  ///< looked up in the main bundle
        platform::Ref<platform::ViewController> root;
    };

    VQMediaSourceViewController();
    ~VQMediaSourceViewController() override;

    const platform::Ref<VQMediaSourceItem>& sourceItem();
    void setSourceItem(platform::Ref<VQMediaSourceItem> item) { _sourceItem = std::move(item); }
    platform::Ref<VQPellucorViewController> libraryViewController() const;
    void setLibraryViewController(VQPellucorViewController* library);

    /// Made with the view.
    const platform::Ref<VQMediaTabBarController>& tabController() const noexcept { return _tabController; }
    /// The tab navigation controllers, in the source's own order.
    const std::vector<platform::Ref<platform::NavigationController>>& tabNavigationControllers() const noexcept { return _tabs; }
    bool isQueueDrawOpen() const noexcept { return _queueDrawOpen; }
    void setQueueDrawOpen(bool open) { _queueDrawOpen = open; }

    /// Sets the tab bar controller's places (10 on a tablet in the regular width class, else 5)
    /// and its tabs: with 5 places in the order stored under `tabOrderKey`, tags of no tab left
    /// out and tabs missing from it added at the end. Assigns only what changed.
    void updateTabBar();
    void setDisplayMode(std::int32_t mode) override;
    bool saveState(platform::StateArchive& archive) override;
    void restoreState(const platform::StateArchive& archive) override;

    void loadView() override;
    void viewDidLoad() override;
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    void tabBarControllerDidReOrderTabBarItems(VQMediaTabBarController& controller) override;

protected:
    /// The source's tabs, asked once when the view loads.
    virtual std::vector<Tab> makeTabs() { return {}; }
    /// The user-defaults key of the tab order and the archive key of the selected tab.
    virtual std::string tabOrderKey() const { return {}; }
    virtual std::string selectedSectionKey() const { return {}; }

private:
    void themeDidChange();
    /// The ground, the bars and the tint of the current theme.
    void applyTheme();

    platform::Ref<VQMediaSourceItem> _sourceItem;
    platform::Weak<VQPellucorViewController> _library;
    platform::Ref<VQMediaTabBarController> _tabController;
    std::vector<platform::Ref<platform::NavigationController>> _tabs;
    bool _queueDrawOpen = false;
    platform::NotificationCenter::Token _themeChanges;
};
