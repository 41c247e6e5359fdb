#pragma once
#include "Pellucor/screens/VQMediaNavigationBar.h"
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaViewController.h"
#include "Pellucor/screens/VQPellucorExternalControl.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AppearanceRelay.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationController.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class VQMediaSearchDisplayViewController;
class VQPellucorViewController;

/// The container the library shows for one source: the source's own tab bar controller with
/// its More list, the tab order the user chose (kept in the user defaults) and the selected tab
/// and queue-drawer wish in its saved state. Each tab is a navigation controller whose root is
/// the list the source gives for it. A hardware controller's browsing commands go on to the
/// screen on show. Subclasses name their tabs and keys. Main thread.
class VQMediaSourceViewController : public VQMediaViewController,
                                    public VQMediaTabBarControllerDelegate,
                                    public VQPellucorExternalControl {
    QB_OBJECT(VQMediaSourceViewController)
public:
    static inline const std::string kQueueDrawOpenKey = "VQMediaSourceQueueDrawOpen";
    static constexpr double kDrawerShowSeconds = 0.25;
    static constexpr double kDrawerHideSeconds = 0.3;

    /// One tab a source offers.
    struct Tab {
        std::int64_t tag;
        std::string titleKey;  ///< looked up in the main bundle
        platform::Ref<platform::ViewController> root;
        /// The names of its pictures at rest and selected, drawn as templates the bar tints.
        std::string image{};
        std::string selectedImage{};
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
    /// The queue's tab, shown in the drawer on a tablet in the regular width class in landscape;
    /// none for a source without a queue.
    const platform::Ref<platform::NavigationController>& queueNavController() const noexcept { return _queueNavController; }
    /// The drawer's toggle in the tab bar, made with the view.
    const platform::Ref<platform::Button>& queueButton() const noexcept { return _queueButton; }
    /// The drawer at the right edge, made when first shown.
    const platform::Ref<platform::View>& queueContainerView() const noexcept { return _queueContainer; }
    /// The source's search, for a source that offers one: tinted like the container, its popover
    /// closed while the container is off screen and opened again when it comes back, and given
    /// the display mode.
    const platform::Ref<VQMediaSearchDisplayViewController>& searchController() const noexcept { return _searchController; }
    void setSearchController(platform::Ref<VQMediaSearchDisplayViewController> search);
    /// Whether the search stood in its popover when the container last left the screen.
    bool showSearchPopoverOnNextDidAppear() const noexcept { return _showSearchPopoverOnNextDidAppear; }
    /// The drawer's width: 300 points beside a main screen wider than 1024 points, else 250.
    static double queueDrawerWidth();
    /// Whether the queue lives in the drawer now: full screen, a tablet, landscape, regular width.
    bool queueLivesInDrawer();
    void showQueue(bool animated);
    void hideQueue(bool animated);
    /// The queue button's action: opens or closes the drawer and remembers the wish.
    void toggleQueue();
    /// Places the queue button in the tab bar where the drawer may show, else closes the drawer.
    void updateFullScreenOptionButtons(bool animated);
    /// Appearing and disappearing reach the screens of the selected tab through the tabs.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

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

    /// The tag of the selected tab, -1 before the tabs are made.
    std::int64_t selectedTabTag() const;
    /// Where browsing commands go: the More list while it is on screen in the compact width
    /// class, else the root screen of the selected tab; none when that screen does not take
    /// them.
    VQPellucorExternalControl* externalControlTarget();
    void externalControlDown() override;
    void externalControlUp() override;
    void externalControlBack() override;
    void externalControlSelect() override;
    void externalControlTogglePreview() override;
    /// The tab bar's next and previous tab.
    void externalControlNextTab() override;
    void externalControlPreviousTab() override;
    /// Opens the chooser of sources over the source button of the screen on show, at the next
    /// turn of the main loop: the root of the selected tab (in a panel, the screen chosen in the
    /// More list when the More tab is selected); nothing for a screen without one.
    void showSourceSwitcher();
    static constexpr std::string_view kSwitchSourceAction = "switchSource:";

protected:
    /// The source's tabs, asked once when the view loads.
    virtual std::vector<Tab> makeTabs() { return {}; }
    /// A tab that has no list screen yet: its title and the text its placeholder shows, both
    /// looked up in the main bundle.
    struct PlaceholderTab {
        std::int64_t tag;
        const char* titleKey;
        const char* textKey;
        const char* image;
        const char* selectedImage;
    };
    /// The placeholder screen of such a tab, in the source's own placeholder style.
    platform::Ref<platform::ViewController> placeholderFor(const PlaceholderTab& tab);
    /// Tabs whose screens are all placeholders.
    std::vector<Tab> placeholderTabs(std::span<const PlaceholderTab> tabs);
    /// The user-defaults key of the tab order and the archive key of the selected tab.
    virtual std::string tabOrderKey() const { return {}; }
    virtual std::string selectedSectionKey() const { return {}; }
    /// The tag of the tab that shows the queue; none without one.
    virtual std::optional<std::int64_t> queueTabTag() const { return std::nullopt; }
    /// The tags of the tabs a source leaves off the bar on a tablet in the regular width class
    /// in landscape; none by default.
    virtual std::vector<std::int64_t> tagsLeftOffInWideLandscape() const { return {}; }
    /// A tablet in the regular width class whose window is wider than high.
    bool isWideLandscape();
    /// A bar for one of the source's stacks: the library's, in the source's bar set (its line).
    platform::Ref<VQMediaNavigationBar> barInSourceStyle();
    /// The stacks the source lays over its tabs (none by default), whose bars are the tabs'.
    virtual std::vector<platform::Ref<platform::NavigationController>> coveringNavigationControllers() const { return {}; }
    /// The ground, the bars and the tint of the current theme; run again on each new theme.
    void applyTheme();

private:
    void themeDidChange();
    /// The queue's stack while it stands in the drawer (then it appears and disappears with
    /// the container), else null.
    platform::ViewController* queueInDrawer() const;

    platform::Ref<VQMediaSourceItem> _sourceItem;
    platform::Weak<VQPellucorViewController> _library;
    platform::Ref<VQMediaTabBarController> _tabController;
    platform::AppearanceRelay _tabsAppearance;
    platform::AppearanceRelay _drawerAppearance;
    std::vector<platform::Ref<platform::NavigationController>> _tabs;
    bool _queueDrawOpen = false;
    platform::Ref<platform::NavigationController> _queueNavController;
    platform::Ref<platform::Button> _queueButton;
    platform::Ref<platform::View> _queueContainer;
    platform::Ref<platform::LayoutConstraint> _tabsTrailing;
    platform::LayoutConstraints _queueButtonConstraints;
    platform::NotificationCenter::Token _themeChanges;
    platform::Ref<VQMediaSearchDisplayViewController> _searchController;
    bool _showSearchPopoverOnNextDidAppear = false;
};
